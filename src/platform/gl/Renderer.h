// Draws the engine's world (primitive meshes, lines and particles seen from the main camera) and its UI with OpenGL
// ES 3.0.
#pragma once
#include <string>

#include "engine/input/ScreenViewport.h"
#include "platform/gl/EffectGeometry.h"
#include "platform/gl/FontAtlas.h"
#include "platform/gl/MaterialTextures.h"
#include "platform/gl/ShaderPrograms.h"
#include "platform/gl/ShapeMeshes.h"
#include "platform/gl/SpriteTextures.h"
#include "platform/gl/UIPass.h"
#include "platform/gl/WorldPass.h"

namespace kh {

class Engine;

class Renderer {
public:
    // Needs the GL context current. False with `error` when a shader or the font does not load.
    bool Init(Engine& engine, std::string& error);

    // Draws the frame into the current framebuffer of `width` x `height` pixels, inside `viewport`
    // (the game's screen); the rest of the framebuffer is black.
    void Draw(int width, int height, const ScreenViewport& viewport);

private:
    // The passes draw with the parts above them, so those are made first and go last.
    ShaderPrograms programs_;
    ShapeMeshes shapes_;
    EffectGeometry effects_;
    FontAtlas font_;
    SpriteTextures textures_;
    MaterialTextures materials_;
    WorldPass world_;
    UIPass ui_;
};

}  // namespace kh
