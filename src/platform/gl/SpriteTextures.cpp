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
    Texture t{white_, false};
    if (engine_->Service<SpriteCache>().LoadPixels(sprite->name, rgba, w, h, error) && w >= 8 && h >= 8 &&
        rgba.size() >= static_cast<size_t>(w) * static_cast<size_t>(h) * 4) {
        t.texture = UploadTexture(GL_RGBA8, GL_RGBA, w, h, rgba.data(), TextureFilter::Mipmapped);
        // A panel is solid near its corners, an eighth in and a quarter along; a circle or an icon is not.
        // Its very corners are rounded off: a picture that fills its square to the corner is drawn whole.
        auto solid = [&](int x, int y) {
            return rgba[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4 + 3] >= 250;
        };
        const int mx = w / 8, my = h / 8;
        t.sliced = solid(w / 2, h / 2) && !(solid(0, 0) && solid(w - 1, 0) && solid(0, h - 1) && solid(w - 1, h - 1));
        for (int cx : {0, 1})
            for (int cy : {0, 1}) {
                const int x1 = cx ? w - 1 - mx : mx, x2 = cx ? w - 1 - 2 * mx : 2 * mx;
                const int y1 = cy ? h - 1 - my : my, y2 = cy ? h - 1 - 2 * my : 2 * my;
                t.sliced = t.sliced && solid(x1, y2) && solid(x2, y1);
            }
    } else if (w > 0 && h > 0 && rgba.size() >= static_cast<size_t>(w) * static_cast<size_t>(h) * 4) {
        t.texture = UploadTexture(GL_RGBA8, GL_RGBA, w, h, rgba.data(), TextureFilter::Linear);  // too small to slice
    } else {
        engine_->log().Error("window: sprite '" + sprite->name + "' has no pixels: " + error);  // kept: said once
    }
    return textures_.emplace(sprite, t).first->second;
}

}  // namespace kh
