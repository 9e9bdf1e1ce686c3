// GL textures of the UI's sprites, made on first use and kept; a plain white one for images without a sprite.
#pragma once
#include <unordered_map>

#include "engine/render/SpriteStretch.h"

namespace kh {

class Engine;
struct SpriteInfo;

class SpriteTextures {
public:
    struct Texture {
        unsigned texture = 0;
        SpriteStretch stretch = SpriteStretch::Whole;
    };

    SpriteTextures() = default;
    SpriteTextures(const SpriteTextures&) = delete;
    SpriteTextures& operator=(const SpriteTextures&) = delete;
    ~SpriteTextures();

    // Needs the GL context current.
    void Init(Engine& engine);

    // The sprite's texture, loaded the first time it is asked for. The white texture for no sprite,
    // and for one whose pixels do not load (said once in the log).
    const Texture& For(const SpriteInfo* sprite);

private:
    Engine* engine_ = nullptr;
    unsigned white_ = 0;
    Texture plain_;
    std::unordered_map<const SpriteInfo*, Texture> textures_;
};

}  // namespace kh
