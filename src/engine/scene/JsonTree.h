// A parsed JSON document kept in three flat arrays (values, member lists, characters). A scene of
// thousands of objects is built and dropped in a handful of allocations, where a tree of
// nlohmann::json values costs several per value to build and as many again to free.
#pragma once
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace kh {

class JsonTree {
public:
    enum class Kind : uint8_t { Null, Bool, Integer, Unsigned, Float, String, Array, Object };

private:
    struct Span {
        uint32_t offset = 0, length = 0;
    };
    struct Item {
        Kind kind = Kind::Null;
        bool boolean = false;
        Span key;   // in chars_, when the value is an object's member
        Span span;  // a string's characters, or a list's or object's range of members_
        union {
            int64_t i = 0;
            uint64_t u;
            double d;
        };
    };

public:
    // One value of the tree, or no value at all (a missing key), which answers false to every is_*.
    class Node {
    public:
        Node() = default;

        bool exists() const { return tree_ != nullptr; }
        bool is_null() const { return exists() && item().kind == Kind::Null; }
        bool is_boolean() const { return exists() && item().kind == Kind::Bool; }
        bool is_number_integer() const {
            return exists() && (item().kind == Kind::Integer || item().kind == Kind::Unsigned);
        }
        bool is_number() const {
            return exists() &&
                   (item().kind == Kind::Integer || item().kind == Kind::Unsigned || item().kind == Kind::Float);
        }
        bool is_string() const { return exists() && item().kind == Kind::String; }
        bool is_array() const { return exists() && item().kind == Kind::Array; }
        bool is_object() const { return exists() && item().kind == Kind::Object; }

        bool boolean() const { return item().boolean; }
        // A whole number as nlohmann's get<int64_t>() gives it (a large unsigned one wraps).
        int64_t integer() const { return item().kind == Kind::Unsigned ? static_cast<int64_t>(item().u) : item().i; }
        // A number as nlohmann's get<float>() gives it.
        float number() const {
            switch (item().kind) {
                case Kind::Integer: return static_cast<float>(item().i);
                case Kind::Unsigned: return static_cast<float>(item().u);
                default: return static_cast<float>(item().d);
            }
        }
        std::string_view str() const { return tree_->Chars(item().span); }

        // Elements of a list, members of an object (in key order, as nlohmann keeps them); 0 else.
        size_t size() const;
        Node operator[](size_t i) const;  // element, or member value; i < size()
        std::string_view key(size_t i) const;
        // The member named `key`, or no value.
        Node find(std::string_view key) const;
        Node operator[](std::string_view key) const { return find(key); }
        bool contains(std::string_view key) const { return find(key).exists(); }

        // The value as nlohmann::json, for field readers (one field value at a time).
        nlohmann::json ToJson() const;

        // Iterates elements or members; key() only for members.
        class Iterator;
        Iterator begin() const;
        Iterator end() const;

    private:
        friend class JsonTree;
        Node(const JsonTree* tree, uint32_t index) : tree_(tree), index_(index) {}
        const Item& item() const { return tree_->items_[index_]; }
        uint32_t member(size_t i) const { return tree_->members_[item().span.offset + i]; }

        const JsonTree* tree_ = nullptr;
        uint32_t index_ = 0;
    };

    // Replaces the tree with `text` parsed. Throws nlohmann::json::exception exactly where
    // nlohmann::json::parse would, with the same message; a duplicate key keeps its last value.
    // False, with no tree, when lists and objects nest deeper than `maxDepth` before any error.
    bool Parse(std::string_view text, size_t maxDepth = SIZE_MAX);
    Node root() const { return items_.empty() ? Node() : Node(this, root_); }

private:
    class Builder;
    void Clear();
    std::string_view Chars(Span s) const { return std::string_view(chars_).substr(s.offset, s.length); }

    std::vector<Item> items_;
    std::vector<uint32_t> members_;  // item indices, each container's run contiguous
    std::string chars_;
    uint32_t root_ = 0;
};

class JsonTree::Node::Iterator {
public:
    Iterator(Node n, size_t i) : node_(n), i_(i) {}
    Node value() const { return node_[i_]; }
    Node operator*() const { return value(); }
    std::string_view key() const { return node_.key(i_); }
    Iterator& operator++() {
        ++i_;
        return *this;
    }
    bool operator!=(const Iterator& o) const { return i_ != o.i_; }

private:
    Node node_;
    size_t i_;
};

inline JsonTree::Node::Iterator JsonTree::Node::begin() const { return Iterator(*this, 0); }
inline JsonTree::Node::Iterator JsonTree::Node::end() const { return Iterator(*this, size()); }

}  // namespace kh
