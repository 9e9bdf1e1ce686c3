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
    for (PrimitiveMesh* m : meshes_) m->registry_ = nullptr;
    meshes_.Clear();
}

void PrimitiveMeshRegistry::Add(PrimitiveMesh& mesh) {
    if (mesh.registry_) return;
    mesh.registry_ = this;
    meshes_.Add(mesh);
}

void PrimitiveMeshRegistry::Remove(PrimitiveMesh& mesh) {
    if (mesh.registry_ == this) meshes_.Remove(mesh);
    mesh.registry_ = nullptr;
    mesh.slot_ = -1;
}

}  // namespace kh
