// The renderer's three GL programs, compiled and linked once, with their uniform locations.
#pragma once
#include <string>

namespace kh {

class ShaderPrograms {
public:
    // Lit primitive meshes.
    struct Lit {
        unsigned program = 0;
        int mvp = -1, normal = -1, color = -1, light = -1;
    };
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
    const UI& ui() const { return ui_; }

private:
    Lit lit_;
    Effects effects_;
    UI ui_;
};

}  // namespace kh
