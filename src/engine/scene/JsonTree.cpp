// Parsing into the flat tree through nlohmann's SAX reader: its lexer, limits and error messages,
// without a DOM.
#include "engine/scene/JsonTree.h"

#include <algorithm>
#include <stdexcept>

namespace kh {

// Values are appended as they are read; a container's members are gathered on a stack of
// scratch runs and copied to members_ in one piece when it closes, so each run is contiguous.
class JsonTree::Builder {
public:
    using json = nlohmann::json;
    Builder(JsonTree& tree, size_t maxDepth) : tree_(tree), maxDepth_(maxDepth) {}

    bool null() { return Add(Kind::Null); }
    bool boolean(bool v) {
        Add(Kind::Bool);
        // Add must come first, because it appends the item and points last_ at it. The value is
        // then written into that slot.
        tree_.items_[last_].boolean = v;
        return true;
    }
    bool number_integer(json::number_integer_t v) {
        Add(Kind::Integer);
        tree_.items_[last_].i = v;
        return true;
    }
    bool number_unsigned(json::number_unsigned_t v) {
        Add(Kind::Unsigned);
        tree_.items_[last_].u = v;
        return true;
    }
    bool number_float(json::number_float_t v, const json::string_t&) {
        Add(Kind::Float);
        tree_.items_[last_].d = v;
        return true;
    }
    bool string(json::string_t& v) {
        Add(Kind::String);
        tree_.items_[last_].span = Keep(v);
        return true;
    }
    bool binary(json::binary_t&) { return Add(Kind::Null); }  // JSON text has none
    bool start_object(size_t) { return Open(Kind::Object); }
    // The key waits in key_ until the next Add takes it. For a nested container, Open calls Add
    // before any inner key arrives, so overwriting key_ later does no harm.
    bool key(json::string_t& k) {
        key_ = Keep(k);
        return true;
    }
    bool end_object() { return Close(); }
    bool start_array(size_t) { return Open(Kind::Array); }
    bool end_array() { return Close(); }
    template <class Exception>
    bool parse_error(size_t, const std::string&, const Exception& e) {
        throw e;  // as nlohmann::json::parse throws it
    }

private:
    struct Container {
        // An index, since items_ may move its elements as it grows.
        uint32_t item;
        size_t first;  // where its members start in scratch_
    };

    Span Keep(const std::string& s) {
        const Span span{static_cast<uint32_t>(tree_.chars_.size()), static_cast<uint32_t>(s.size())};
        tree_.chars_ += s;
        return span;
    }
    // Appends a bare item and links it to the innermost open container through scratch_. With
    // nothing open, the item is the document's root.
    bool Add(Kind kind) {
        last_ = static_cast<uint32_t>(tree_.items_.size());
        Item& item = tree_.items_.emplace_back();
        item.kind = kind;
        if (open_.empty()) {
            tree_.root_ = last_;
        } else {
            if (tree_.items_[open_.back().item].kind == Kind::Object) item.key = key_;
            scratch_.push_back(last_);
        }
        return true;
    }
    bool Open(Kind kind) {
        // Only containers count towards the depth: with a limit of 2, "[[1]]" passes and the third
        // bracket of "[[[" stops the parse. A limit of 0 accepts a lone scalar.
        if (open_.size() >= maxDepth_) return false;  // ends the parse
        Add(kind);
        // Pushed after Add, so that the container is listed among its parent's members and its own
        // run starts just past that entry.
        open_.push_back({last_, scratch_.size()});
        return true;
    }
    // For {"a":[1,2]} the items are 0 object, 1 array, 2 and 3 numbers, and scratch_ holds 1,2,3.
    // Closing the array moves 2,3 to members_ with span {0,2} and leaves 1 in scratch_. Closing
    // the object then appends 1 with span {2,1}.
    bool Close() {
        const Container open = open_.back();
        open_.pop_back();
        auto first = scratch_.begin() + static_cast<ptrdiff_t>(open.first);
        auto last = scratch_.end();
        if (tree_.items_[open.item].kind == Kind::Object) last = SortMembers(first, last);
        tree_.items_[open.item].span = {static_cast<uint32_t>(tree_.members_.size()),
                                        static_cast<uint32_t>(last - first)};
        tree_.members_.insert(tree_.members_.end(), first, last);
        // Cuts back to where this container's run began, which also drops any duplicates that
        // SortMembers left behind the new end.
        scratch_.resize(open.first);
        return true;
    }
    // Key order, and of one key written twice only the later value, as nlohmann's std::map keeps them.
    std::vector<uint32_t>::iterator SortMembers(std::vector<uint32_t>::iterator first,
                                                std::vector<uint32_t>::iterator last) {
        const auto keyOf = [&](uint32_t i) { return tree_.Chars(tree_.items_[i].key); };
        const auto before = [&](uint32_t a, uint32_t b) { return keyOf(a) < keyOf(b); };
        // Most objects have a few keys: an insertion sort needs no buffer (stable_sort takes one).
        if (last - first <= 16) {
            // Starts at the second element, or at the end when the run is empty. Only strictly
            // smaller keys move forward, so equal keys stay in reading order, as the pass for
            // duplicates needs.
            for (auto it = first + (first != last); it < last; ++it)
                for (auto at = it; at != first && before(*at, *(at - 1)); --at) std::iter_swap(at, at - 1);
        } else {
            std::stable_sort(first, last, before);
        }
        auto out = first;
        for (auto it = first; it != last; ++it) {
            // Skips an item when the next has the same key, so the last one read survives: a:1,
            // b:2, a:3 sorts to a:1, a:3, b:2 and leaves a:3, b:2. The skipped item stays in
            // items_ with nothing pointing to it.
            if (it + 1 != last && keyOf(*(it + 1)) == keyOf(*it)) continue;
            *out++ = *it;
        }
        return out;
    }

    JsonTree& tree_;
    const size_t maxDepth_;
    std::vector<Container> open_;
    std::vector<uint32_t> scratch_;
    Span key_;
    uint32_t last_ = 0;
};

// Replaces the tree's former content. Malformed text throws, while nesting beyond maxDepth returns
// false; both leave the tree empty.
bool JsonTree::Parse(std::string_view text, size_t maxDepth) {
    // Offsets are 32 bits: far beyond any content file's size limit.
    if (text.size() >= UINT32_MAX) throw std::length_error("JSON text too large for a JsonTree");
    Clear();
    // A rough guess from the text's size spares most regrowing.
    items_.reserve(text.size() / 12);
    members_.reserve(text.size() / 12);
    chars_.reserve(text.size() / 3);
    Builder builder(*this, maxDepth);
    bool parsed = false;
    try {
        parsed = nlohmann::json::sax_parse(text, &builder);
    } catch (...) {
        // Drops the half-built tree, whose open containers have no spans yet, before passing the
        // error on.
        Clear();
        throw;
    }
    if (!parsed) Clear();
    return parsed;
}

void JsonTree::Clear() {
    items_.clear();
    members_.clear();
    chars_.clear();
    root_ = 0;
}

size_t JsonTree::Node::size() const {
    if (!exists()) return 0;
    const Item& it = item();
    return it.kind == Kind::Array || it.kind == Kind::Object ? it.span.length : 0;
}

JsonTree::Node JsonTree::Node::operator[](size_t i) const { return Node(tree_, member(i)); }

// Meaningful for objects only, since Add stores no key for an array's elements.
std::string_view JsonTree::Node::key(size_t i) const { return tree_->Chars(tree_->items_[member(i)].key); }

// Binary search, which relies on Close having left the members sorted and free of duplicates.
// Looking for "d" among a, c, e tries c, then e, then ends with an empty node.
JsonTree::Node JsonTree::Node::find(std::string_view wanted) const {
    if (!is_object()) return Node();
    size_t lo = 0, hi = size();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        const std::string_view k = key(mid);
        if (k == wanted) return (*this)[mid];
        if (k < wanted) lo = mid + 1;
        else hi = mid;
    }
    return Node();
}

// Copies the subtree by recursion, so its depth is bounded by the maxDepth given to Parse. A
// missing node and a JSON null both give null.
nlohmann::json JsonTree::Node::ToJson() const {
    if (!exists()) return nullptr;
    const Item& it = item();
    switch (it.kind) {
        case Kind::Null: return nullptr;
        case Kind::Bool: return it.boolean;
        case Kind::Integer: return it.i;
        case Kind::Unsigned: return it.u;
        case Kind::Float: return it.d;
        case Kind::String: return std::string(str());
        case Kind::Array: {
            nlohmann::json out = nlohmann::json::array();
            out.get_ref<nlohmann::json::array_t&>().reserve(size());
            for (size_t i = 0; i < size(); ++i) out.push_back((*this)[i].ToJson());
            return out;
        }
        case Kind::Object: {
            nlohmann::json out = nlohmann::json::object();
            auto& members = out.get_ref<nlohmann::json::object_t&>();
            // Members are already in the map's key order, so the end is the right hint each time
            // and no search is needed.
            for (size_t i = 0; i < size(); ++i) members.emplace_hint(members.end(), key(i), (*this)[i].ToJson());
            return out;
        }
    }
    return nullptr;
}

}  // namespace kh
