// Reading the layer names.
#include "engine/scene/LayerNames.h"

#include <cctype>
#include <nlohmann/json.hpp>

#include "engine/base/FileIO.h"
#include "engine/scene/Engine.h"

namespace kh {

namespace {

// Loads a table of layer names from JSON and answers lookups in both directions. With an engine,
// the first lookup reads the file through EnsureLoaded, LoadFile and Parse; without one the table
// stays empty until LoadFile or Parse is called. A load replaces the whole table or leaves it
// empty, and its message is kept for later callers.
constexpr size_t kMaxLayersBytes = 64u << 10;

// Accepts 1 to 64 letters, digits or underscores. The cast matters because isalnum is undefined
// for a negative char.
bool IsLayerName(const std::string& s) {
    if (s.empty() || s.size() > 64) return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}

}  // namespace

LayerNames::LayerNames(Engine& engine) : engine_(&engine) {}

void LayerNames::EnsureLoaded() {
    if (loaded_ || !engine_) return;
    // Set before reading, so a failed load is not repeated on each lookup; LoadFile keeps the
    // reason in error_, so the local copy can be dropped.
    loaded_ = true;
    std::string error;
    LoadFile(engine_->contentRoot() + "/layers.json", error);
}

bool LayerNames::LoadFile(const std::string& path, std::string& error) {
    // Also stops a later lookup from replacing this table with the engine's own file.
    loaded_ = true;
    std::string why;
    auto bytes = ReadFileBytes(path, kMaxLayersBytes, why);
    if (!bytes) {
        names_ = {};
        error = error_ = path + ": " + why;
        return false;
    }
    return Parse(path, std::string(bytes->begin(), bytes->end()), error);
}

bool LayerNames::Parse(const std::string& path, const std::string& text, std::string& error) {
    loaded_ = true;
    names_ = {};
    auto fail = [&](const std::string& message) {
        names_ = {};
        error = error_ = path + ": " + message;
        return false;
    };
    nlohmann::json root;
    try {
        root = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {  // parse errors, and numbers too large for a double
        return fail(e.what());
    }
    if (!root.is_object() || !root.contains("layers") || !root["layers"].is_object())
        return fail("a layers file is {\"layers\": {\"0\": \"Default\", ...}}");
    for (auto it = root.begin(); it != root.end(); ++it)
        if (it.key() != "layers" && it.key() != "comment") return fail("unknown key '" + CutForLog(it.key()) + "'");
    for (auto it = root["layers"].begin(); it != root["layers"].end(); ++it) {
        const std::string& key = it.key();
        int number = -1;
        if (!key.empty() && key.size() <= 2 && key.find_first_not_of("0123456789") == std::string::npos &&
            (key.size() == 1 || key[0] != '0'))
            number = std::stoi(key);
        if (number < 0 || number >= kLayerCount)
            return fail("layers: '" + CutForLog(key) + "' is not a layer number from 0 to 31");
        if (!it.value().is_string() || !IsLayerName(it.value().get<std::string>()))
            return fail("layers." + CutForLog(key) + ": a layer name is letters, digits and '_'");
        const std::string name = it.value().get<std::string>();
        for (int other = 0; other < kLayerCount; ++other)
            if (names_[static_cast<size_t>(other)] == name)
                return fail("layers." + key + ": '" + CutForLog(name) + "' already names layer " +
                            std::to_string(other));
        names_[static_cast<size_t>(number)] = name;
    }
    error_.clear();
    return true;
}

int LayerNames::Find(const std::string& name) {
    EnsureLoaded();
    // Without this, "" would match the first unnamed layer.
    if (name.empty()) return -1;
    for (int i = 0; i < kLayerCount; ++i)
        if (names_[static_cast<size_t>(i)] == name) return i;
    return -1;
}

const std::string& LayerNames::NameOf(int layer) {
    // Static, because the function returns a reference that must outlive the call.
    static const std::string kNone;
    EnsureLoaded();
    if (layer < 0 || layer >= kLayerCount) return kNone;
    return names_[static_cast<size_t>(layer)];
}

const std::string& LayerNames::error() {
    EnsureLoaded();
    return error_;
}

}  // namespace kh
