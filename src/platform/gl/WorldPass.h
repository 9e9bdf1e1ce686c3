// Draws the world from the main camera: lit primitive meshes, opaque then translucent, then lines and particles.
// Meshes wholly out of the camera's view are skipped before their vertices are sent.
#pragma once
#include <cstddef>
#include <vector>

#include "engine/base/Handle.h"
#include "engine/camera/Camera.h"

namespace kh {

class Engine;
class SceneObject;
class PrimitiveMesh;
class PrimitiveMeshRegistry;
class LineRendererRegistry;
class ParticleSystemRegistry;
class ShaderPrograms;
class ShapeMeshes;
class EffectGeometry;

class WorldPass {
public:
    // The parts it draws with must outlive it.
    void Init(Engine& engine, const ShaderPrograms& programs, const ShapeMeshes& shapes, EffectGeometry& effects);

    // Clears the frame (to the camera's background) and draws the world into `width` x `height` pixels.
    void Draw(int width, int height);

private:
    void FindCamera();
    void DrawMesh(const PrimitiveMesh& mesh, const Mat4& viewProj) const;
    void DrawEffects(const Mat4& viewProj, const Vec3& cameraPos, const Quat& cameraRot);

    Engine* engine_ = nullptr;
    const ShaderPrograms* programs_ = nullptr;
    const ShapeMeshes* shapes_ = nullptr;
    EffectGeometry* effects_ = nullptr;
    PrimitiveMeshRegistry* meshes_ = nullptr;
    LineRendererRegistry* lines_ = nullptr;
    ParticleSystemRegistry* particles_ = nullptr;

    // The camera, looked up again only when the scenes change or it goes away.
    Ref<SceneObject> camera_;
    Ref<Camera> lens_;  // the camera object's lens, when it has one
    const void* cameraScene_ = nullptr;
    size_t cameraScenes_ = 0;
    int cameraSearchFrame_ = -1000;
    std::vector<const PrimitiveMesh*> translucent_;  // drawn after the opaque ones; kept to avoid allocating
};

}  // namespace kh
