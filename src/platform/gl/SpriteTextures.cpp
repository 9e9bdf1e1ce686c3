// Uploading sprite pixels, and telling panels (nine-sliced) from icons.
#include "platform/gl/SpriteTextures.h"

#include <GLES3/gl3.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/scene/Engine.h"
#include "platform/gl/GlTexture.h"

namespace kh {

// Turns sprites into GL textures on first request and keeps them by SpriteInfo address. Init must
// run first, as it makes the white texture that stands in for absent or unloadable sprites. Failed
// entries share that texture, so the destructor skips them and deletes it once.
SpriteTextures::~SpriteTextures() {
    for (auto& [sprite, tex] : textures_)
        if (tex.texture != white_) glDeleteTextures(1, &tex.texture);
    glDeleteTextures(1, &white_);
}

void SpriteTextures::Init(Engine& engine) {
    engine_ = &engine;
    const uint8_t white[4] = {255, 255, 255, 255};
    white_ = UploadTexture(GL_RGBA8, GL_RGBA, 1, 1, white, TextureFilter::Nearest);
}

const SpriteTextures::Texture& SpriteTextures::For(const SpriteInfo* sprite) {
    plain_.texture = white_;
    if (!sprite || !engine_) return plain_;
    if (auto it = textures_.find(sprite); it != textures_.end()) return it->second;
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    std::string error;
    Texture t{white_, SpriteStretch::Whole};
    // The size test keeps the upload and StretchOf within the buffer: 8 x 8 needs 256 bytes.
    // Smaller images keep stretch Whole.
    if (engine_->Service<SpriteCache>().LoadPixels(sprite->name, rgba, w, h, error) && w >= 8 && h >= 8 &&
        rgba.size() >= static_cast<size_t>(w) * static_cast<size_t>(h) * 4) {
        t.texture = UploadTexture(GL_RGBA8, GL_RGBA, w, h, rgba.data(), TextureFilter::Mipmapped);
        t.stretch = StretchOf(rgba.data(), w, h);
    } else if (w > 0 && h > 0 && rgba.size() >= static_cast<size_t>(w) * static_cast<size_t>(h) * 4) {
        t.texture = UploadTexture(GL_RGBA8, GL_RGBA, w, h, rgba.data(), TextureFilter::Linear);  // too small to slice
    } else {
        engine_->log().Error("window: sprite '" + sprite->name + "' has no pixels: " + error);  // kept: said once
    }
    // Failures are stored too, so they are not loaded again. Map references survive later
    // insertions.
    return textures_.emplace(sprite, t).first->second;
}

}  // namespace kh
