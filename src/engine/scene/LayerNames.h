// The names of the 32 layers, from content/layers.json: scene data writes layers by these names.
#pragma once
#include <array>
#include <string>

#include "engine/reflect/LayerMask.h"

namespace kh {

class Engine;

class LayerNames {
public:
    LayerNames() = default;
    // The engine's table: read from <content>/layers.json on first use, then kept.
    explicit LayerNames(Engine& engine);

    // {"layers": {"0": "Default", "9": "Ground", ...}}: numbers 0 to 31, each name once. On failure
    // the table is empty and `error` starts with the path.
    bool LoadFile(const std::string& path, std::string& error);
    bool Parse(const std::string& path, const std::string& text, std::string& error);

    // The layer's number, or -1 when no layer has that name.
    int Find(const std::string& name);
    // "" for an unnamed layer or a number outside 0 to 31.
    const std::string& NameOf(int layer);
    // Why the names could not be read ("" when they were).
    const std::string& error();

private:
    void EnsureLoaded();
    Engine* engine_ = nullptr;
    bool loaded_ = false;
    std::string error_;
    std::array<std::string, kLayerCount> names_;
};

}  // namespace kh
