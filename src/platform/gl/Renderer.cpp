// OpenGL ES 3.0 drawing: the world from the main camera, then the canvases on top.
#include "platform/gl/Renderer.h"

#include <GLES3/gl3.h>

#include "engine/render/FontFile.h"
#include "engine/scene/Engine.h"

namespace kh {

bool Renderer::Init(Engine& engine, std::string& error) {
    FontFile font;  // checked before any GL work, and dropped once baked
    if (!font.Load(engine.contentRoot() + "/" + FontFile::kContentPath, error)) return false;
    if (!programs_.Build(error)) return false;
    shapes_.Build();
    effects_.Init();
    textures_.Init(engine);
    materials_.Init(engine);
    world_.Init(engine, programs_, shapes_, effects_, materials_);
    ui_.Init(engine, programs_, font_, textures_);
    return font_.Load(font, error);
}

void Renderer::Draw(int width, int height) {
    glViewport(0, 0, width, height);
    world_.Draw(width, height);
    ui_.Draw(width, height);
}

}  // namespace kh
