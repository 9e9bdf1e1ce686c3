// Content assets read from JSON files by name, once per engine: animator controllers, timelines.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "engine/base/FileIO.h"
#include "engine/scene/Engine.h"

namespace kh {

// Letters, digits, '_', '-' and ' ' only, not empty: an asset name can never leave its folder.
bool IsValidContentName(std::string_view name);

// Reads a content file of at most `maxBytes` and hands its text to `parse(name, path, text, out,
// error)`. On failure `error` starts with the path.
template <class T, class Parse>
bool LoadContentFile(const std::string& name, const std::string& path, size_t maxBytes, T& out, std::string& error,
                     Parse parse) {
    std::string why;
    auto bytes = ReadFileBytes(path, maxBytes, why);
    if (!bytes) {
        error = path + ": " + why;
        return false;
    }
    return parse(name, path, std::string(bytes->begin(), bytes->end()), out, error);
}

// Loads assets from engine.contentRoot()/<folder>/NAME.json once each. Failures are kept too, so
// many users naming a broken file read it once and each get the same error.
template <class T>
class ContentCache {
public:
    using LoadFn = bool (*)(const std::string& name, const std::string& path, T& out, std::string& error);

    ContentCache(Engine& engine, std::string folder, std::string kind, LoadFn load)
        : engine_(engine), folder_(std::move(folder)), kind_(std::move(kind)), load_(load) {}
    ContentCache(const ContentCache&) = delete;
    ContentCache& operator=(const ContentCache&) = delete;

    // Null with `error` set when the name is not allowed or the file does not load.
    std::shared_ptr<const T> Get(std::string_view name, std::string& error) {
        auto it = entries_.find(std::string(name));
        if (it == entries_.end()) {
            Entry entry;
            if (!IsValidContentName(name)) {
                entry.error = kind_ + " name \"" + CutForLog(name) +
                              "\" is invalid: it may use only letters, digits, '_', '-' and ' '";
            } else {
                auto asset = std::make_shared<T>();
                if (load_(std::string(name), PathOf(name), *asset, entry.error)) entry.asset = std::move(asset);
            }
            it = entries_.emplace(std::string(name), std::move(entry)).first;
        }
        if (!it->second.asset) error = it->second.error;
        return it->second.asset;
    }
    std::string PathOf(std::string_view name) const {
        return ContentRoot() + "/" + folder_ + "/" + std::string(name) + ".json";
    }
    // Forgets everything loaded; users keep what they hold.
    void Clear() { entries_.clear(); }

private:
    struct Entry {
        std::shared_ptr<const T> asset;
        std::string error;
    };
    const std::string& ContentRoot() const { return engine_.contentRoot(); }

    Engine& engine_;
    std::string folder_, kind_;
    LoadFn load_;
    std::unordered_map<std::string, Entry> entries_;
};

}  // namespace kh
