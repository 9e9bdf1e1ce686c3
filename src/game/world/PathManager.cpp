// Showing, fading and chasing the guidance ribbon.
#include "game/world/PathManager.h"

#include <algorithm>

#include "engine/nav/NavMesh.h"
#include "engine/reflect/TypeRegistrar.h"
#include "game/activities/Activity.h"
#include "game/activities/ActivityManager.h"
#include "game/activities/Task.h"

namespace kh {

// Draws a walking route as a ribbon, fades it out and can send a marker along it. `FindPath` picks
// the player and a target, then `ShowRoute` turns the nav mesh answer into `corners` and a new
// ribbon. `ChangePathAlpha` and `FollowObject` then run side by side as routines, sharing
// `pathMaterial`, `corners` and `pathLine`. `canFindPath` holds back further `FindPath` calls
// until a fade ends, and `hidden_` keeps rebuilt ribbons off the screen.
void PathManager::Reflect(TypeBuilder<PathManager>& t) {
    t.field("m_PlayerNode", &PathManager::m_PlayerNode)
        .field("m_TargetNode", &PathManager::m_TargetNode)
        .field("pathOffset", &PathManager::pathOffset)
        .field("pathWidth", &PathManager::pathWidth)
        .field("pathTime", &PathManager::pathTime)
        .field("pathAlpha", &PathManager::pathAlpha)
        .field("followSpeed", &PathManager::followSpeed)
        .field("pathMaterial", &PathManager::pathMaterial)
        .field("textreMode", &PathManager::textreMode)
        .field("hasFollowTrail", &PathManager::hasFollowTrail)
        .field("followObject", &PathManager::followObject)
        .field("corners", &PathManager::corners)
        .op("InitPath", &PathManager::InitPath)
        .op("FindPath", &PathManager::FindPath)
        .op("AssignPath", static_cast<void (PathManager::*)()>(&PathManager::AssignPath))
        .op("DeletePath", &PathManager::DeletePath);
}

void PathManager::OnStart() { InitPath(); }

void PathManager::InitPath() {
    SceneObject* ribbon = engine().CreateObject("PathLine");
    LineRenderer* line = ribbon->AddComponent<LineRenderer>();
    pathLine = Ref<LineRenderer>(line);
    // The fade's current opacity lives in `pathMaterial`, so a ribbon rebuilt halfway through a
    // fade continues at that opacity instead of flashing back.
    pathMaterial.ApplyTo(*line);
    line->textureMode = textreMode;
    // Flat on the ground, facing up, instead of turning toward the camera.
    line->alignment = LineAlignment::TransformZ;
    // Turned 90 degrees about X, the object's Z axis is vertical, which lays a TransformZ-aligned
    // ribbon flat.
    ribbon->transform().SetEulerAngles(Vec3(90, 0, 0));
    // The line renderer casts and receives no shadows.
    if (SceneObject* marker = followObject.get())
        pathTrail = Ref<ParticleSystem>(marker->GetComponentInChildren<ParticleSystem>(true));
}

void PathManager::DeletePath() {
    // The whole ribbon object goes, not just its line component, since `InitPath` creates a new
    // object each time.
    if (LineRenderer* line = pathLine.get()) engine().DestroyImmediate(&line->object());
    pathLine = Ref<LineRenderer>();
}

void PathManager::ShowRoute(const Vec3& from, const Vec3& to) {
    DeletePath();
    if (!pathLine) InitPath();
    if (!nav_) nav_ = &engine().Service<NavMesh>();
    // A failed query keeps the previous corners: the last route is drawn again.
    if (nav_->CalculatePath(from, to, path)) {
        corners.clear();
        // Raised by `pathOffset` on Y only: a corner at height 2 with an offset of 0.1 is drawn at
        // 2.1. The marker follows these raised points too.
        for (const Vec3& c : path.corners) corners.push_back(c + Vec3(0, pathOffset, 0));
    }
    LineRenderer* line = pathLine.get();
    line->startWidth = pathWidth;
    line->endWidth = pathWidth;
    line->positions.assign(corners.begin(), corners.end());
    // `FollowObject` comes through here every frame, so without this check a hidden ribbon would
    // reappear on the next rebuild.
    line->SetEnabled(!hidden_);
}

// The sparkle over a task's zone marks where to go: a ride or a game going on inside that zone must
// not have it fizzing in the view.
void PathManager::HideTaskSparkles(bool hidden) {
    if (!hidden) {
        // Restores from the saved list rather than the day's tasks, because the current activity
        // may have changed while hidden.
        for (const Ref<ParticleSystem>& sparkle : hiddenSparkles_)
            if (ParticleSystem* p = sparkle.get()) p->SetEnabled(true);
        hiddenSparkles_.clear();
        return;
    }
    ActivityManager* activities = ActivityManager::Instance(engine());
    Activity* day = activities ? activities->currentActivity.get() : nullptr;
    if (!day) return;
    for (const Ref<Task>& task : day->Tasks) {
        if (!task) continue;
        found_.clear();
        task->object().GetComponentsInChildren<ParticleSystem>(found_);
        for (ParticleSystem* p : found_) {
            // Sparkles that were already off are not recorded, so showing again does not switch
            // them on.
            if (!p->enabled()) continue;
            p->SetEnabled(false);
            hiddenSparkles_.emplace_back(p);
        }
    }
}

void PathManager::SetHidden(bool hidden) {
    // A repeated hide must stop here: it would find the marker already off and overwrite
    // `markerShown_` with false.
    if (hidden == hidden_) return;
    hidden_ = hidden;
    if (LineRenderer* line = pathLine.get()) line->SetEnabled(!hidden);
    HideTaskSparkles(hidden);
    // Switching the marker off takes its trail's particles with it; only a marker that was out comes back.
    SceneObject* marker = followObject.get();
    if (!marker) return;
    if (hidden) {
        markerShown_ = marker->activeSelf();
        marker->SetActive(false);
    } else if (markerShown_) {
        marker->SetActive(true);
    }
}

void PathManager::AssignPath(SceneObject* source, SceneObject* destination) {
    if (!source || !destination) {
        log().Error("PathManager.AssignPath: the source or the destination is missing");
        return;
    }
    ShowRoute(source->transform().position(), destination->transform().position());
    StartRoutine(ChangePathAlpha());
}

void PathManager::AssignPath() {
    AssignPath(m_PlayerNode.get(), m_TargetNode.get());
    canFindPath = false;
    PlayTrail();
}

void PathManager::FindPath() {
    if (!canFindPath) return;
    SceneObject* player = engine().FindWithTag("Player");
    if (!player) {
        log().Error("No Player TAG Found");
        return;
    }
    // `FollowObject` reads `pathtargets` and `m_PlayerNode` every frame, so both are stored rather
    // than kept local. Only the first target found is used.
    pathtargets.clear();
    for (PathTarget* target : engine().FindObjectsOfType<PathTarget>()) pathtargets.emplace_back(target);
    if (pathtargets.empty()) {
        log().Error("No Path Found");
        return;
    }
    m_PlayerNode = Ref<SceneObject>(player);
    AssignPath(player, &pathtargets.front()->object());
    if (hasFollowTrail && followObject) StartRoutine(FollowObject());
    canFindPath = false;
    PlayTrail();
}

Routine PathManager::ChangePathAlpha() {
    float alpha = pathAlpha;
    pathMaterial.SetFloat("_Alpha", alpha);
    if (LineRenderer* line = pathLine.get()) pathMaterial.ApplyTo(*line);
    co_await WaitSeconds{pathTime};
    // The bound lies one step below zero so that an opacity of about 0 is still written. From 0.5
    // that takes about eleven passes of 0.05 s, a little over half a second.
    while (alpha > -0.05f) {
        co_await WaitSeconds{0.05f};
        pathMaterial.SetFloat("_Alpha", alpha);
        // Fetched anew on each pass, since `ShowRoute` may have replaced the ribbon during the
        // wait.
        if (LineRenderer* line = pathLine.get()) pathMaterial.ApplyTo(*line);
        alpha -= 0.05f;
    }
    canFindPath = true;
}

Routine PathManager::FollowObject() {
    // Corner 0 is where the marker is placed, so corner 1 is its first goal.
    size_t current = 1;
    SceneObject* marker = followObject.get();
    if (marker && corners.size() >= 2) {
        marker->transform().SetPosition(corners.front());
        marker->SetActive(!hidden_);
        markerShown_ = true;  // brought out when the controls come back
        while (current != 0) {
            // Looked up again each frame because any of them may have been destroyed while the
            // routine was suspended.
            marker = followObject.get();
            SceneObject* player = m_PlayerNode.get();
            PathTarget* target = pathtargets.empty() ? nullptr : pathtargets.front().get();
            if (!marker || !player || !target) {
                log().Error("PathManager: the follow marker, the player or the target is gone; the marker stops");
                break;
            }
            // The route is rebuilt every frame from where the player stands, so it can have
            // shrunk below the corner the marker was heading for: that is the end of the route.
            if (current >= corners.size()) break;
            const Vec3 goal = corners[current];
            const Vec3 at = marker->transform().position();
            const Vec3 delta = goal - at;
            const float distance = glm::length(delta);
            const float step = followSpeed * engine().time().deltaTime;
            // Snaps to the corner when one step would reach it. Otherwise, at speed 5 and 0.02 s,
            // the marker moves 0.1 along the line.
            marker->transform().SetPosition(distance <= step || distance <= 0 ? goal : at + delta * (step / distance));
            // Within 1 unit counts as reached. After the last corner the index wraps to 0, which
            // ends the loop: with four corners, (3 + 1) % 4 is 0.
            if (glm::length(goal - marker->transform().position()) < 1.0f) current = (current + 1) % corners.size();
            // Refills `corners`, so `current` indexes a different list on the next pass.
            ShowRoute(player->transform().position(), target->object().transform().position());
            co_await NextFrame{};
        }
    }
    // Reached however the loop ends, and also when the route had fewer than two corners.
    StopTrail();
}

void PathManager::PlayTrail() {
    if (ParticleSystem* trail = pathTrail.get()) trail->Play();
}

void PathManager::StopTrail() {
    if (ParticleSystem* trail = pathTrail.get()) trail->Stop();
}

}  // namespace kh
