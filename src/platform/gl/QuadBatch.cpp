// Batching the UI's textured quads.
#include "platform/gl/QuadBatch.h"

#include <GLES3/gl3.h>

#include <cstddef>

namespace kh {

// Collects quads as six vertices each in memory and draws a run that shares a texture and glyph
// switch with one call. Init records the vertex layout, Bind makes it current for a pass, and Add
// flushes when the state changes or the batch is full. The caller has to Flush at the end, with
// the UI program in use, or the last run is not drawn. Quads keep the order they were added in.
QuadBatch::~QuadBatch() {
    glDeleteVertexArrays(1, &vao_);
    glDeleteBuffers(1, &vbo_);
}

void QuadBatch::Init(int glyphsUniform) {
    glyphsUniform_ = glyphsUniform;
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, r)));
    glBindVertexArray(0);
    // The capacity is also the batch limit of 4096 quads: Add flushes before passing it, so the
    // vector does not grow.
    vertices_.reserve(6 * 4096);
}

void QuadBatch::Bind() const {
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
}

void QuadBatch::Add(unsigned texture, bool glyphs, float x0, float y0, float x1, float y1, float u0, float v0, float u1,
                    float v1, const Vec4& c) {
    // Pending quads need the old texture and switch, so this comes before the two assignments.
    if (texture != texture_ || glyphs != glyphs_ || vertices_.size() + 6 > vertices_.capacity()) Flush();
    texture_ = texture;
    glyphs_ = glyphs;
    // The lower edge y0 takes v1, because texture rows run from the top.
    const Vertex a{x0, y0, u0, v1, c.x, c.y, c.z, c.w}, b{x1, y0, u1, v1, c.x, c.y, c.z, c.w};
    const Vertex d{x1, y1, u1, v0, c.x, c.y, c.z, c.w}, e{x0, y1, u0, v0, c.x, c.y, c.z, c.w};
    vertices_.push_back(a);
    vertices_.push_back(b);
    vertices_.push_back(d);
    vertices_.push_back(a);
    vertices_.push_back(d);
    vertices_.push_back(e);
}

void QuadBatch::Flush() {
    if (vertices_.empty()) return;
    glBindTexture(GL_TEXTURE_2D, texture_);
    glUniform1i(glyphsUniform_, glyphs_ ? 1 : 0);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
    vertices_.clear();
}

}  // namespace kh
