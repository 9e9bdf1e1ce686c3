// The renderer's four GL programs, compiled and linked once, with their uniform locations.
#pragma once
#include <string>

namespace kh {

class ShaderPrograms {
public:
    // Lit primitive meshes, maybe textured, fogged into the horizon. Per mesh: mvp, model, normal,
    // color, alpha, texScale, textured; the rest once a frame.
    struct Lit {
        unsigned program = 0;
        int mvp = -1, model = -1, normal = -1, color = -1, alpha = -1, texScale = -1, textured = -1, tex = -1;
        int light = -1, eye = -1, skyLight = -1, daylight = -1, horizon = -1, fog = -1;
    };
    // The sky behind the world: a gradient over the whole screen, kSkyVertices drawn from no buffer.
    struct Sky {
        unsigned program = 0;
        int invViewProj = -1, horizon = -1, zenith = -1, light = -1;
    };
    static constexpr int kSkyVertices = 8 * 16 * 6;
    // Unlit, vertex-coloured and blended: line ribbons, and particles as soft discs.
    struct Effects {
        unsigned program = 0;
        int viewProj = -1, disc = -1;
    };
    // UI quads in pixels: sprites, and glyphs from the font atlas.
    struct UI {
        unsigned program = 0;
        int proj = -1, tex = -1, glyphs = -1;
    };

    ShaderPrograms() = default;
    ShaderPrograms(const ShaderPrograms&) = delete;
    ShaderPrograms& operator=(const ShaderPrograms&) = delete;
    ~ShaderPrograms();

    // Needs the GL context current. False with `error` when a program does not compile or link.
    bool Build(std::string& error);

    const Lit& lit() const { return lit_; }
    const Effects& effects() const { return effects_; }
    const Sky& sky() const { return sky_; }
    const UI& ui() const { return ui_; }

private:
    Lit lit_;
    Effects effects_;
    Sky sky_;
    UI ui_;
};

}  // namespace kh
