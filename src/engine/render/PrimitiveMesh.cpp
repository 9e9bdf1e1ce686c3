// The primitive mesh registry, fed by the meshes' enable and disable.
#include "engine/render/PrimitiveMesh.h"

#include "engine/scene/Engine.h"

namespace kh {

PrimitiveMesh::~PrimitiveMesh() {
    // Engine teardown deletes objects without their hooks; the registry outlives them.
    if (registry_) registry_->Remove(*this);
}

void PrimitiveMesh::OnEnable() { engine().Service<PrimitiveMeshRegistry>().Add(*this); }

void PrimitiveMesh::OnDisable() {
    if (registry_) registry_->Remove(*this);
}

PrimitiveMeshRegistry::~PrimitiveMeshRegistry() {
    for (PrimitiveMesh* m : meshes_) {
        m->registry_ = nullptr;
        m->slot_ = -1;
    }
}

void PrimitiveMeshRegistry::Add(PrimitiveMesh& mesh) {
    if (mesh.registry_) return;
    mesh.registry_ = this;
    mesh.slot_ = static_cast<int32_t>(meshes_.size());
    meshes_.push_back(&mesh);
}

void PrimitiveMeshRegistry::Remove(PrimitiveMesh& mesh) {
    const int32_t slot = mesh.slot_;
    if (mesh.registry_ != this || slot < 0 || static_cast<size_t>(slot) >= meshes_.size() || meshes_[slot] != &mesh) {
        mesh.registry_ = nullptr;
        mesh.slot_ = -1;
        return;
    }
    PrimitiveMesh* last = meshes_.back();
    meshes_[slot] = last;
    last->slot_ = slot;
    meshes_.pop_back();
    mesh.registry_ = nullptr;
    mesh.slot_ = -1;
}

}  // namespace kh
