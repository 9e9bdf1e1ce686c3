// OpenGL ES 3.0 drawing: the world from the main camera, then the canvases on top.
#include "platform/gl/Renderer.h"

#include <GLES3/gl3.h>

#include "engine/render/FontFile.h"
#include "engine/scene/Engine.h"

namespace kh {

bool Renderer::Init(Engine& engine, std::string& error) {
    FontFile font;  // checked before any GL work; the atlas keeps a copy of its bytes to bake from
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

void Renderer::Draw(int width, int height, const ScreenViewport& viewport) {
    const bool bars = viewport.letterboxed(width, height);
    if (bars) {
        glViewport(0, 0, width, height);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // The world clears what it draws on; the scissor keeps that off the bars.
        glEnable(GL_SCISSOR_TEST);
        glScissor(viewport.x, viewport.y, viewport.width, viewport.height);
    }
    glViewport(viewport.x, viewport.y, viewport.width, viewport.height);
    world_.Draw(viewport.width, viewport.height);
    ui_.Draw(viewport.width, viewport.height);
    if (bars) glDisable(GL_SCISSOR_TEST);
}

}  // namespace kh
