// The world pass: camera, light, meshes and the effects over them.
#include "platform/gl/WorldPass.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/PrimitiveMesh.h"
#include "engine/render/ViewFrustum.h"
#include "engine/scene/Engine.h"
#include "platform/gl/EffectGeometry.h"
#include "platform/gl/ShaderPrograms.h"
#include "platform/gl/ShapeMeshes.h"

namespace kh {

namespace {

// Without a lens on the camera object.
constexpr float kFieldOfView = 60.0f;  // vertical, degrees
constexpr float kNear = 0.1f, kFar = 500.0f;

}  // namespace

void WorldPass::Init(Engine& engine, const ShaderPrograms& programs, const ShapeMeshes& shapes,
                     EffectGeometry& effects) {
    engine_ = &engine;
    programs_ = &programs;
    shapes_ = &shapes;
    effects_ = &effects;
    meshes_ = &engine.Service<PrimitiveMeshRegistry>();
    lines_ = &engine.Service<LineRendererRegistry>();
    particles_ = &engine.Service<ParticleSystemRegistry>();
    translucent_.reserve(256);
}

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
    lens_ = Ref<Camera>(found ? found->GetComponent<Camera>() : nullptr);
}

void WorldPass::Draw(int width, int height) {
    if (!engine_) return;
    FindCamera();
    SceneObject* cam = camera_.get();
    const bool haveCamera = cam && cam->activeInHierarchy();
    const Camera* lens = lens_.get();
    if (haveCamera && lens) glClearColor(lens->backgroundColor.r, lens->backgroundColor.g, lens->backgroundColor.b, 1);
    else if (haveCamera) glClearColor(0.53f, 0.71f, 0.88f, 1);
    else glClearColor(0.08f, 0.09f, 0.12f, 1);
    glClearDepthf(1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!haveCamera) return;
    if (meshes_->meshes().empty() && lines_->lines().empty() && particles_->systems().empty()) return;

    const Transform& ct = cam->transform();
    // The engine looks down +Z; GL looks down -Z, so the view flips z.
    const Mat4 cameraToWorld = glm::translate(Mat4(1), ct.position()) * glm::mat4_cast(ct.rotation());
    const Mat4 view = glm::scale(Mat4(1), Vec3(1, 1, -1)) * glm::inverse(cameraToWorld);
    const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    const float fov = lens ? lens->fieldOfView : kFieldOfView;
    const float nearPlane = lens ? std::max(0.01f, lens->nearClipPlane) : kNear;
    const float farPlane = lens ? std::max(nearPlane + 0.01f, lens->farClipPlane) : kFar;
    const Mat4 viewProj = glm::perspective(glm::radians(fov), aspect, nearPlane, farPlane) * view;
    const Vec3 eye = ct.position();
    const Vec3 toLight = glm::normalize(Vec3(0.35f, 0.85f, -0.4f));

    const ShaderPrograms::Lit& lit = programs_->lit();
    glUseProgram(lit.program);
    glUniform3f(lit.light, toLight.x, toLight.y, toLight.z);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);  // planes and flipped scales show both sides
    glDisable(GL_BLEND);

    const ViewFrustum frustum(viewProj);
    translucent_.clear();
    for (const PrimitiveMesh* m : meshes_->meshes()) {
        if (!m->object().activeInHierarchy()) continue;
        // Layers can be drawn only so far from the camera (small props, say).
        if (lens && glm::distance(m->object().transform().position(), eye) > lens->CullDistance(m->object().layer))
            continue;
        const ShapeMeshes::Mesh* mesh = shapes_->Of(static_cast<int>(m->shape));
        if (!mesh) continue;  // a bad shape number from scene data draws nothing
        // Wholly out of view, it would draw no pixel: skip its vertices too.
        const Mat4 model = m->object().transform().localToWorld();
        const float scale = std::max(
            {glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
        if (!frustum.MayShow(Vec3(model[3]), mesh->boundingRadius * scale)) continue;
        if (m->color.a < 0.999f) translucent_.push_back(m);
        else DrawMesh(*m, viewProj);
    }
    if (!translucent_.empty()) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        for (const PrimitiveMesh* m : translucent_) DrawMesh(*m, viewProj);
        glDepthMask(GL_TRUE);
    }
    DrawEffects(viewProj, ct.position(), ct.rotation());
    glBindVertexArray(0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
}

void WorldPass::DrawMesh(const PrimitiveMesh& m, const Mat4& viewProj) const {
    const ShapeMeshes::Mesh* shape = shapes_->Of(static_cast<int>(m.shape));
    if (!shape) return;  // a bad shape number from scene data draws nothing
    const ShaderPrograms::Lit& lit = programs_->lit();
    const Mat4 model = m.object().transform().localToWorld();
    const Mat4 mvp = viewProj * model;
    const glm::mat3 normal = glm::inverseTranspose(glm::mat3(model));
    glUniformMatrix4fv(lit.mvp, 1, GL_FALSE, glm::value_ptr(mvp));
    glUniformMatrix3fv(lit.normal, 1, GL_FALSE, glm::value_ptr(normal));
    glUniform4f(lit.color, m.color.r, m.color.g, m.color.b, m.color.a);
    glBindVertexArray(shape->vao);
    glDrawElements(GL_TRIANGLES, shape->indexCount, GL_UNSIGNED_SHORT, nullptr);
}

void WorldPass::DrawEffects(const Mat4& viewProj, const Vec3& cameraPos, const Quat& cameraRot) {
    effects_->Build(*lines_, *particles_, cameraPos, cameraRot);
    if (effects_->empty()) return;

    const ShaderPrograms::Effects& fx = programs_->effects();
    glUseProgram(fx.program);
    glUniformMatrix4fv(fx.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    effects_->Upload();
    glUniform1i(fx.disc, 0);
    for (const auto& [first, count] : effects_->strips()) glDrawArrays(GL_TRIANGLE_STRIP, first, count);
    const size_t lineVertices = effects_->lineVertexCount();
    if (effects_->vertexCount() > lineVertices) {
        glUniform1i(fx.disc, 1);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(lineVertices),
                     static_cast<GLsizei>(effects_->vertexCount() - lineVertices));
    }
    glDepthMask(GL_TRUE);
}

}  // namespace kh
