// Filling and binding the per-instance buffer of the lit meshes.
#include "platform/gl/MeshInstances.h"

#include <GLES3/gl3.h>

#include <cstring>
#include <glm/gtc/type_ptr.hpp>

namespace kh {

// Gathers a frame's per-instance records in memory, sends them to GL in one go and aims vertex
// attributes at them. The order is Clear, Add for each object, Upload, then BindFrom before each
// run's draw. Records keep the order of Add, so the objects of one run must be added side by side.
MeshInstances::~MeshInstances() { glDeleteBuffers(1, &vbo_); }

void MeshInstances::Init() {
    glGenBuffers(1, &vbo_);
    instances_.reserve(256);
}

void MeshInstances::Add(const Mat4& mvp, const glm::mat3& normal, const Color& color) {
    Instance& i = instances_.emplace_back();
    std::memcpy(i.mvp, glm::value_ptr(mvp), sizeof i.mvp);
    std::memcpy(i.normal, glm::value_ptr(normal), sizeof i.normal);
    i.color[0] = color.r;
    i.color[1] = color.g;
    i.color[2] = color.b;
    i.color[3] = color.a;
}

void MeshInstances::Upload() {
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // A new store each frame lets the driver keep the old one for draws still reading it.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances_.size() * sizeof(Instance)), instances_.data(),
                 GL_STREAM_DRAW);
}

void MeshInstances::BindFrom(size_t first) const {
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const auto stride = static_cast<GLsizei>(sizeof(Instance));
    // OpenGL ES 3.0 draws take no base instance, so the run's start goes into the pointers: at 116
    // bytes a record, first = 10 starts at byte 1160.
    const size_t base = first * sizeof(Instance);
    auto attribute = [&](unsigned location, int components, size_t offset) {
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(base + offset));
        glVertexAttribDivisor(location, 1);
    };
    // A matrix attribute takes one location a column, hence the loops.
    for (unsigned c = 0; c < 4; ++c) attribute(kFirstLocation + c, 4, offsetof(Instance, mvp) + c * 4 * sizeof(float));
    for (unsigned c = 0; c < 3; ++c)
        attribute(kFirstLocation + 4 + c, 3, offsetof(Instance, normal) + c * 3 * sizeof(float));
    attribute(kFirstLocation + 7, 4, offsetof(Instance, color));
}

}  // namespace kh
