// Strict reading of JSON content files: each failure names the key path ("layers[0].states[2].speed").
#pragma once
#include <cmath>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>

namespace kh::jsonpath {

using json = nlohmann::json;

struct ParseFailure {
    std::string key;
    std::string message;
};

inline std::string Join(const std::string& base, const std::string& key) {
    return base.empty() ? key : base + "." + key;
}
inline std::string Index(const std::string& base, size_t i) { return base + "[" + std::to_string(i) + "]"; }

[[noreturn]] inline void Fail(const std::string& key, const std::string& message) { throw ParseFailure{key, message}; }

// Fails on any key not listed.
inline void OnlyKeys(const json& j, const std::string& at, std::initializer_list<const char*> keys) {
    if (!j.is_object()) Fail(at, "expected an object");
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool known = false;
        for (const char* k : keys) known = known || it.key() == k;
        if (!known) Fail(Join(at, it.key()), "unknown key");
    }
}

inline const json* Opt(const json& j, const char* key) {
    auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
}

inline const json& Need(const json& j, const std::string& at, const char* key) {
    const json* found = Opt(j, key);
    if (!found) Fail(Join(at, key), "missing");
    return *found;
}

// A non-empty string.
inline std::string String(const json& v, const std::string& at) {
    if (!v.is_string()) Fail(at, "expected a string");
    std::string text = v.get<std::string>();
    if (text.empty()) Fail(at, "must not be empty");
    return text;
}

inline float Number(const json& v, const std::string& at) {
    if (!v.is_number()) Fail(at, "expected a number");
    const float number = v.get<float>();
    if (!std::isfinite(number)) Fail(at, "number out of range");
    return number;
}

inline bool Bool(const json& v, const std::string& at) {
    if (!v.is_boolean()) Fail(at, "expected true or false");
    return v.get<bool>();
}

// Parses `text` as JSON and hands the root to `read`, which fails through Fail. False with `error`
// naming `path`, and the key when there is one.
template <class Read>
bool ReadContent(const std::string& path, const std::string& text, std::string& error, Read&& read) {
    json root;
    try {
        root = json::parse(text);
    } catch (const json::exception& e) {  // parse errors, and numbers too large for a double
        error = path + ": not valid JSON: " + e.what();
        return false;
    }
    try {
        read(root);
    } catch (const ParseFailure& failure) {
        error = path + ": " + (failure.key.empty() ? std::string() : failure.key + ": ") + failure.message;
        return false;
    }
    return true;
}

}  // namespace kh::jsonpath
