// The world pass: camera, sky, light, meshes, their shadows and the effects over them.
#include "platform/gl/WorldPass.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/render/LineRenderer.h"
#include "engine/render/MeshDetail.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/PrimitiveMesh.h"
#include "engine/render/ViewFrustum.h"
#include "engine/scene/Engine.h"
#include "platform/gl/EffectGeometry.h"
#include "platform/gl/MaterialTextures.h"
#include "platform/gl/ShaderPrograms.h"
#include "platform/gl/ShapeMeshes.h"

namespace kh {

namespace {

// Without a lens on the camera object.
constexpr float kFieldOfView = 60.0f;  // vertical, degrees
constexpr float kNear = 0.1f, kFar = 500.0f;
// Fog starts this far out and is whole at kFogEnd (or just short of the far plane, if nearer), so
// the edge of the ground melts into the horizon.
constexpr float kFogStart = 28.0f, kFogEnd = 130.0f;
// Contact shadows further than this from the camera are too small to see, and fogged.
constexpr float kShadowDistance = 60.0f;
// Meshes with a bounding sphere wider than this (the ground, long hedges) are drawn after the rest.
constexpr float kLargeRadius = 40.0f;

float Luma(const Vec3& c) { return 0.299f * c.x + 0.587f * c.y + 0.114f * c.z; }

// Whether `collider` belongs to `caster` itself or to an object it hangs from (a character's own
// capsule around its limbs, the car around its passengers).
bool IsOwnCollider(const Collider* collider, const SceneObject& caster) {
    if (!collider) return true;
    const SceneObject* owner = &collider->object();
    for (const SceneObject* o = &caster; o; o = o->parent())
        if (o == owner) return true;
    return false;
}

}  // namespace

void WorldPass::Init(Engine& engine, const ShaderPrograms& programs, const ShapeMeshes& shapes, EffectGeometry& effects,
                     MaterialTextures& textures) {
    engine_ = &engine;
    programs_ = &programs;
    shapes_ = &shapes;
    effects_ = &effects;
    textures_ = &textures;
    meshes_ = &engine.Service<PrimitiveMeshRegistry>();
    lines_ = &engine.Service<LineRendererRegistry>();
    particles_ = &engine.Service<ParticleSystemRegistry>();
    translucent_.reserve(256);
    large_.reserve(16);
    groundHits_.reserve(16);
    shadows_.SetGroundProbe([this, physics = &engine.Service<PhysicsWorld>()](
                                const SceneObject& caster, const Vec3& from, float maxDrop, float& y) {
        physics->RaycastAll(from, Vec3(0, -1, 0), maxDrop, groundHits_, kAllLayers, QueryTriggers::Ignore);
        for (const RaycastHit& hit : groundHits_) {
            // A hit where the ray starts is a collider it starts inside: the caster's own, or one it overlaps.
            if (hit.distance < 0.01f || IsOwnCollider(hit.collider.get(), caster)) continue;
            y = hit.point.y;
            return true;
        }
        return false;
    });
}

// Keeps the object it found until the active scene or the number of scenes changes, or the handle
// goes null. With no camera, a search at frame 100 is repeated at frame 130 at the earliest. The
// initial search frame of -1000 lets the first call search at once.
void WorldPass::FindCamera() {
    const bool scenesChanged = engine_->activeScene() != cameraScene_ || engine_->scenes().size() != cameraScenes_;
    const int frame = engine_->time().frameCount;
    if (camera_ && !scenesChanged) return;
    // Without a camera, look again when the scenes change, else twice a second.
    if (!camera_ && !scenesChanged && frame - cameraSearchFrame_ < 30) return;
    cameraScene_ = engine_->activeScene();
    cameraScenes_ = engine_->scenes().size();
    cameraSearchFrame_ = frame;
    SceneObject* found = engine_->FindWithTag("MainCamera");
    camera_ = found ? Ref<SceneObject>(found) : Ref<SceneObject>();
    // A tagged object without a Camera still counts as the camera; lens_ is then null and Draw
    // falls back to its defaults.
    lens_ = Ref<Camera>(found ? found->GetComponent<Camera>() : nullptr);
}

void WorldPass::Draw(int width, int height) {
    if (!engine_) return;
    FindCamera();
    SceneObject* cam = camera_.get();
    const bool haveCamera = cam && cam->activeInHierarchy();
    const Camera* lens = lens_.get();
    Vec3 background(0.08f, 0.09f, 0.12f);
    if (haveCamera && lens)
        background = Vec3(lens->backgroundColor.r, lens->backgroundColor.g, lens->backgroundColor.b);
    else if (haveCamera) background = Vec3(0.53f, 0.71f, 0.88f);
    glClearColor(background.x, background.y, background.z, 1);
    glClearDepthf(1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!haveCamera) return;

    const Transform& ct = cam->transform();
    // The engine looks down +Z; GL looks down -Z, so the view flips z.
    const Mat4 cameraToWorld = glm::translate(Mat4(1), ct.position()) * glm::mat4_cast(ct.rotation());
    const Mat4 view = glm::scale(Mat4(1), Vec3(1, 1, -1)) * glm::inverse(cameraToWorld);
    const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    const float fov = lens ? lens->fieldOfView : kFieldOfView;
    const float nearPlane = lens ? std::max(0.01f, lens->nearClipPlane) : kNear;
    const float farPlane = lens ? std::max(nearPlane + 0.01f, lens->farClipPlane) : kFar;
    const Mat4 projection = glm::perspective(glm::radians(fov), aspect, nearPlane, farPlane);
    const Mat4 viewProj = projection * view;
    const Vec3 eye = ct.position();
    const Vec3 toSun = glm::normalize(Vec3(0.35f, 0.85f, -0.4f));

    // The sky comes from the camera's background, so a scene that sets it keeps its mood: a pale
    // horizon, a deeper and a little more saturated zenith. The horizon is the fog's colour too.
    // A dark background is a night: the sun and the ground's bounce dim with it, and the horizon
    // and the sky's light are paled less, so the world goes dark rather than grey.
    const float daylight = 0.3f + 0.7f * glm::smoothstep(0.08f, 0.45f, Luma(background));
    const Vec3 horizon = glm::mix(background, Vec3(1), 0.4f * daylight);
    const Vec3 zenith = glm::clamp(background * 0.82f + (background - Vec3(Luma(background))) * 0.35f, 0.0f, 1.0f);
    const Vec3 skyLight = glm::mix(glm::mix(horizon, zenith, 0.5f), Vec3(1), 0.35f * daylight);

    const ShaderPrograms::Lit& lit = programs_->lit();
    glUseProgram(lit.program);
    glUniform3f(lit.light, toSun.x, toSun.y, toSun.z);
    glUniform3f(lit.eye, eye.x, eye.y, eye.z);
    glUniform3f(lit.skyLight, skyLight.x, skyLight.y, skyLight.z);
    glUniform1f(lit.daylight, daylight);
    glUniform3f(lit.horizon, horizon.x, horizon.y, horizon.z);
    const float fogEnd = std::min(kFogEnd, 0.95f * farPlane);
    const float fogStart = std::min(kFogStart, 0.5f * fogEnd);
    // The fog's distance is the depth buffer's value made linear again: near * far / (far - z (far - near)).
    glUniform4f(lit.fog, fogStart, 1.0f / std::max(fogEnd - fogStart, 0.01f),
                nearPlane * farPlane / (farPlane - nearPlane), farPlane / (farPlane - nearPlane));
    glUniform1i(lit.tex, 0);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);  // planes and flipped scales show both sides
    glDisable(GL_BLEND);

    const ViewFrustum frustum(viewProj);
    // A length of one metre at one metre from the eye covers this many pixels.
    const float pixelsPerMetre = static_cast<float>(height) / (2.0f * std::tan(glm::radians(fov) * 0.5f));
    translucent_.clear();
    large_.clear();
    for (const PrimitiveMesh* m : meshes_->meshes()) {
        if (!m->object().activeInHierarchy()) continue;
        // Layers can be drawn only so far from the camera (small props, say).
        if (lens && glm::distance(m->object().transform().position(), eye) > lens->CullDistance(m->object().layer))
            continue;
        const ShapeMeshes::Mesh* fine = shapes_->Of(static_cast<int>(m->shape));
        if (!fine) continue;  // a bad shape number from scene data draws nothing
        // Wholly out of view, it would draw no pixel: skip its vertices too.
        const Mat4 model = m->object().transform().localToWorld();
        const float scale = std::max(
            {glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
        const Vec3 centre(model[3]);
        const float radius = fine->boundingRadius * scale;
        if (!frustum.MayShow(centre, radius)) continue;
        const float distance = std::max(glm::distance(centre, eye), nearPlane);
        const ShapeMeshes::Mesh& mesh = *shapes_->Of(static_cast<int>(m->shape),
                                                     MeshDetailFor(radius * pixelsPerMetre / distance));
        if (m->color.a < 0.999f) translucent_.push_back({m, &mesh});
        else if (radius > kLargeRadius) large_.push_back({m, &mesh});
        else DrawMesh(*m, mesh, viewProj);
    }
    // The ground and other huge meshes go last: what stands on them then hides their pixels before
    // they are shaded (the software renderer tests depth first), not after.
    for (const auto& [m, mesh] : large_) DrawMesh(*m, *mesh, viewProj);
    // After the opaque world, so the sky is worked out only where it shows.
    DrawSky(projection, ct.rotation(), horizon, zenith, toSun);
    DrawShadows(viewProj, frustum, eye);
    if (!translucent_.empty()) {
        glUseProgram(lit.program);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        for (const auto& [m, mesh] : translucent_) DrawMesh(*m, *mesh, viewProj);
        glDepthMask(GL_TRUE);
    }
    DrawEffects(viewProj, ct.position(), ct.rotation());
    glBindVertexArray(0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
}

void WorldPass::DrawSky(const Mat4& projection, const Quat& cameraRot, const Vec3& horizon, const Vec3& zenith,
                        const Vec3& toSun) const {
    const ShaderPrograms::Sky& sky = programs_->sky();
    // The camera's turn alone: the screen's corners then map to directions from the eye.
    const Mat4 turn = glm::scale(Mat4(1), Vec3(1, 1, -1)) * glm::mat4_cast(glm::inverse(cameraRot));
    const Mat4 inverse = glm::inverse(projection * turn);
    glUseProgram(sky.program);
    glUniformMatrix4fv(sky.invViewProj, 1, GL_FALSE, glm::value_ptr(inverse));
    glUniform3f(sky.horizon, horizon.x, horizon.y, horizon.z);
    glUniform3f(sky.zenith, zenith.x, zenith.y, zenith.z);
    glUniform3f(sky.light, toSun.x, toSun.y, toSun.z);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    glDrawArrays(GL_TRIANGLES, 0, ShaderPrograms::kSkyVertices);
    glDepthMask(GL_TRUE);
}

void WorldPass::DrawShadows(const Mat4& viewProj, const ViewFrustum& frustum, const Vec3& eye) {
    shadows_.Update(meshes_->meshes(), engine_->time().frameCount, eye, kShadowDistance);
    if (shadows_.blobs().empty()) return;
    effects_->BuildShadows(shadows_.blobs(), frustum);
    if (effects_->empty()) return;
    const ShaderPrograms::Effects& fx = programs_->effects();
    glUseProgram(fx.program);
    glUniformMatrix4fv(fx.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform1i(fx.disc, 2);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glDepthMask(GL_FALSE);
    effects_->Upload();
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(effects_->vertexCount()));
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void WorldPass::DrawMesh(const PrimitiveMesh& m, const ShapeMeshes::Mesh& shape, const Mat4& viewProj) const {
    const ShaderPrograms::Lit& lit = programs_->lit();
    const Mat4 model = m.object().transform().localToWorld();
    const Mat4 mvp = viewProj * model;
    const glm::mat3 normal = glm::inverseTranspose(glm::mat3(model));
    glUniformMatrix4fv(lit.mvp, 1, GL_FALSE, glm::value_ptr(mvp));
    glUniformMatrix4fv(lit.model, 1, GL_FALSE, glm::value_ptr(model));
    glUniformMatrix3fv(lit.normal, 1, GL_FALSE, glm::value_ptr(normal));
    glUniform4f(lit.color, m.color.r, m.color.g, m.color.b, m.color.a);
    glUniform1f(lit.alpha, m.color.a);
    const unsigned texture = m.texture.empty() ? 0 : textures_->For(m);
    glUniform1i(lit.textured, texture ? 1 : 0);
    if (texture) {
        // Laid on in the object's own space at its scale, so a box of any size tiles evenly and the
        // pattern moves with it.
        const Vec3 scale(glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2])));
        const float repeats = m.textureScale > 0.001f ? 1.0f / m.textureScale : 1.0f;
        glUniform4f(lit.texScale, scale.x, scale.y, scale.z, repeats);
        glBindTexture(GL_TEXTURE_2D, texture);
    }
    glBindVertexArray(shape.vao);
    glDrawElements(GL_TRIANGLES, shape.indexCount, GL_UNSIGNED_SHORT, nullptr);
}

void WorldPass::DrawEffects(const Mat4& viewProj, const Vec3& cameraPos, const Quat& cameraRot) {
    // Build comes before the emptiness test and Upload, because both work on this frame's
    // geometry.
    effects_->Build(*lines_, *particles_, cameraPos, cameraRot);
    if (effects_->empty()) return;

    const ShaderPrograms::Effects& fx = programs_->effects();
    glUseProgram(fx.program);
    glUniformMatrix4fv(fx.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glEnable(GL_BLEND);
    // Alpha has its own factors so that blending keeps an opaque target opaque: 0.5 over 1 gives
    // 0.5 + 0.5 = 1, where the colour factors would give 0.25 + 0.5 = 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    effects_->Upload();
    glUniform1i(fx.disc, 0);
    // One call per strip, so the end of one is not joined to the start of the next.
    for (const auto& [first, count] : effects_->strips()) glDrawArrays(GL_TRIANGLE_STRIP, first, count);
    const size_t lineVertices = effects_->lineVertexCount();
    // The vertices after the line strips are separate triangles, drawn with disc set to 1. With 40
    // line vertices out of 100, this draws 60 starting at 40.
    if (effects_->vertexCount() > lineVertices) {
        glUniform1i(fx.disc, 1);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(lineVertices),
                     static_cast<GLsizei>(effects_->vertexCount() - lineVertices));
    }
    glDepthMask(GL_TRUE);
}

}  // namespace kh
