// Draws the world from the main camera: the sky, lit primitive meshes (opaque, their contact shadows, then
// translucent), then lines and particles, all fogged into the sky's horizon. Meshes wholly out of the
// camera's view are skipped before their vertices are sent.
#pragma once
#include <cstddef>
#include <utility>
#include <vector>

#include "engine/base/Handle.h"
#include "engine/camera/Camera.h"
#include "engine/physics/Physics.h"
#include "engine/render/ContactShadows.h"
#include "platform/gl/ShapeMeshes.h"

namespace kh {

class Engine;
class SceneObject;
class PrimitiveMesh;
class PrimitiveMeshRegistry;
class LineRendererRegistry;
class ParticleSystemRegistry;
class ShaderPrograms;
class EffectGeometry;
class MaterialTextures;
class ViewFrustum;

class WorldPass {
public:
    // The parts it draws with must outlive it.
    void Init(Engine& engine, const ShaderPrograms& programs, const ShapeMeshes& shapes, EffectGeometry& effects,
              MaterialTextures& textures);

    // Clears the frame (to the camera's background) and draws the world into `width` x `height` pixels.
    void Draw(int width, int height);

private:
    void FindCamera();
    void DrawSky(const Mat4& projection, const Quat& cameraRot, const Vec3& horizon, const Vec3& zenith,
                 const Vec3& toSun) const;
    void DrawMesh(const PrimitiveMesh& mesh, const ShapeMeshes::Mesh& shape, const Mat4& viewProj) const;
    void DrawShadows(const Mat4& viewProj, const ViewFrustum& frustum, const Vec3& eye);
    void DrawEffects(const Mat4& viewProj, const Vec3& cameraPos, const Quat& cameraRot);

    Engine* engine_ = nullptr;
    const ShaderPrograms* programs_ = nullptr;
    const ShapeMeshes* shapes_ = nullptr;
    EffectGeometry* effects_ = nullptr;
    MaterialTextures* textures_ = nullptr;
    PrimitiveMeshRegistry* meshes_ = nullptr;
    LineRendererRegistry* lines_ = nullptr;
    ParticleSystemRegistry* particles_ = nullptr;

    // The camera, looked up again only when the scenes change or it goes away.
    Ref<SceneObject> camera_;
    Ref<Camera> lens_;  // the camera object's lens, when it has one
    const void* cameraScene_ = nullptr;
    size_t cameraScenes_ = 0;
    int cameraSearchFrame_ = -1000;
    // A mesh to draw later and the shape mesh chosen for its size on screen.
    using Deferred = std::pair<const PrimitiveMesh*, const ShapeMeshes::Mesh*>;
    std::vector<Deferred> translucent_;  // drawn after the opaque ones; kept to avoid allocating
    std::vector<Deferred> large_;        // opaque but drawn after the others; likewise
    ContactShadows shadows_;
    std::vector<RaycastHit> groundHits_;  // the shadows' ground probe's, kept to avoid allocating
};

}  // namespace kh
