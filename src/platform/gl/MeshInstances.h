// The per-instance data of the lit meshes drawn in one frame (transform, normal matrix, colour), in
// one GL buffer, so each run of one shape is a single instanced draw however many objects it holds.
#pragma once
#include <cstddef>
#include <vector>

#include "engine/base/Math.h"

namespace kh {

class MeshInstances {
public:
    // The lit program's per-instance attributes start at this location: the transform (4 vec4s), the
    // normal matrix (3 vec3s), then the colour.
    static constexpr unsigned kFirstLocation = 2;

    MeshInstances() = default;
    MeshInstances(const MeshInstances&) = delete;
    MeshInstances& operator=(const MeshInstances&) = delete;
    ~MeshInstances();

    // Needs the GL context current.
    void Init();

    // Starts a frame; keeps the capacity, so a steady frame does not allocate.
    void Clear() { instances_.clear(); }
    void Add(const Mat4& mvp, const glm::mat3& normal, const Color& color);
    size_t size() const { return instances_.size(); }

    // Sends this frame's instances to GL.
    void Upload();
    // Points the bound vertex array's per-instance attributes at the instances from `first` on.
    void BindFrom(size_t first) const;

private:
    struct Instance {
        float mvp[16];
        float normal[9];
        float color[4];
    };
    std::vector<Instance> instances_;
    unsigned vbo_ = 0;
};

}  // namespace kh
