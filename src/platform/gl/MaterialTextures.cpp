// Loading the materials' textures once per name.
#include "platform/gl/MaterialTextures.h"

#include <GLES3/gl3.h>

#include <cstdint>

#include "engine/render/PrimitiveMesh.h"
#include "engine/render/Sprite.h"
#include "engine/scene/ContentCache.h"
#include "engine/scene/Engine.h"
#include "platform/gl/GlTexture.h"

namespace kh {

// Turns a mesh's texture name into a GL texture, decoding each distinct name once. For answers
// from the lookup kept on the mesh; only a changed name reaches Load, which tries byName_ before
// reading the PNG. Ids are indexes into textures_, so entries stay in place until the destructor
// frees them together, with the GL context current.
MaterialTextures::~MaterialTextures() {
    if (!textures_.empty()) glDeleteTextures(static_cast<GLsizei>(textures_.size()), textures_.data());
}

unsigned MaterialTextures::For(const PrimitiveMesh& mesh) {
    PrimitiveMesh::TextureLookup& lookup = mesh.textureLookup;
    if (!lookup.done || lookup.name != mesh.texture) {
        lookup.name = mesh.texture;
        lookup.id = mesh.texture.empty() ? -1 : Load(mesh.texture);
        lookup.done = true;
        // The negated test catches NaN as well, and being inside the lookup branch it reports on a
        // name change, not each frame.
        if (lookup.id >= 0 && !(mesh.textureScale > 0.001f))
            engine_->log().Error("window: object '" + CutForLog(mesh.object().name) +
                                 "': textureScale must be above 0; its texture repeats once a metre");
    }
    return lookup.id >= 0 && lookup.id < static_cast<int>(textures_.size()) ? textures_[lookup.id] : 0;
}

int MaterialTextures::Load(const std::string& name) {
    if (auto it = byName_.find(name); it != byName_.end()) return it->second;
    std::string stem = name;
    // Both "wall" and "wall.png" read textures/wall.png.
    if (stem.size() > 4 && stem.compare(stem.size() - 4, 4, ".png") == 0) stem.resize(stem.size() - 4);
    std::string reason;
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    int id = -1;
    if (!IsValidContentName(stem)) {
        reason = "not a texture name (letters, digits, '_', '-' and ' ' only)";
    } else if (DecodePngFile(engine_->contentRoot() + "/textures/" + stem + ".png", rgba, w, h, reason)) {
        id = static_cast<int>(textures_.size());
        textures_.push_back(UploadTexture(GL_RGBA8, GL_RGBA, w, h, rgba.data(), TextureFilter::Tiled));
    }
    if (id < 0)
        engine_->log().Error("window: texture '" + CutForLog(name) + "': " + reason + "; drawn as plain colour");
    // Failures are stored too, so a bad name costs one attempt and one log line.
    byName_.emplace(name, id);
    return id;
}

}  // namespace kh
