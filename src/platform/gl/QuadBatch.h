// UI quads gathered into one draw call per run of the same texture.
#pragma once
#include <vector>

#include "engine/base/Math.h"

namespace kh {

class QuadBatch {
public:
    QuadBatch() = default;
    QuadBatch(const QuadBatch&) = delete;
    QuadBatch& operator=(const QuadBatch&) = delete;
    ~QuadBatch();

    // Needs the GL context current. `glyphsUniform` is the UI program's switch between sprite
    // colour and font-atlas coverage.
    void Init(int glyphsUniform);

    // Binds the vertex array and buffer the quads stream through; needed before Add.
    void Bind() const;

    // A rectangle in pixels (y up) with texture coordinates and a colour. `glyphs` says the
    // texture is the font atlas. Draws what is pending first when the texture changes or the
    // batch is full.
    void Add(unsigned texture, bool glyphs, float x0, float y0, float x1, float y1, float u0, float v0, float u1,
             float v1, const Vec4& color);
    // Draws what is pending.
    void Flush();

private:
    struct Vertex {
        float x, y, u, v;
        float r, g, b, a;
    };

    unsigned vao_ = 0, vbo_ = 0;
    int glyphsUniform_ = -1;
    std::vector<Vertex> vertices_;
    unsigned texture_ = 0;
    bool glyphs_ = false;
};

}  // namespace kh
