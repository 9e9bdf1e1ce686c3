// Safe spots are sampled a few times a second with short rays down; falls are checked every step.
#include "game/core/KillPlane.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "game/core/Fading.h"

namespace kh {

namespace {

// Starting above the origin lets a ray meet ground that lies level with the origin or slightly
// over it.
constexpr float kRayStart = 0.5f;   // above the object's origin
constexpr float kRayLength = 1.5f;  // ground up to a metre below the origin counts (a car stands on wheels)
// Compared with the vertical speed in either direction, so a rising object counts as airborne just
// as a falling one does.
constexpr float kMaxFallSpeed = 0.5f;

std::string Where(const Vec3& p) {
    char text[64];
    std::snprintf(text, sizeof text, "(%.3f, %.3f, %.3f)", p.x, p.y, p.z);
    return text;
}

}  // namespace

void KillPlane::OnStart() {
    physics_ = &engine().Service<PhysicsWorld>();
    Watch();
}

// Until they have stood on safe ground, objects go back to where they were first watched.
void KillPlane::Watch() {
    // OnPhysicsStep calls this every step, so the usual case of unchanged length returns at once.
    if (spots_.size() == Targets.size()) return;
    // Spots already recorded keep their values: with 2 spots and 3 targets only index 2 is filled
    // in. When the list has shrunk, the loop does not run.
    const size_t known = std::min(spots_.size(), Targets.size());
    spots_.resize(Targets.size());
    for (size_t i = known; i < Targets.size(); ++i) {
        if (SceneObject* o = Targets[i].get()) {
            spots_[i] = {o->transform().position(), o->transform().rotation(), true,
                         Ref<Rigidbody>(o->GetComponent<Rigidbody>())};
        } else {
            // The spot keeps known false, so PutBack does nothing for this target until a ground
            // check has recorded a place for it.
            log().Warning("KillPlane on '" + object().Path() + "': target " + std::to_string(i) + " is not set");
        }
    }
}

// Casts five rays down, one at the origin and four EdgeMargin away along x and z. A single miss
// rejects the place, which keeps spots away from ledges. With the origin at height 2, each ray
// runs from 2.5 down to 1.
bool KillPlane::OnSafeGround(const SceneObject& o, const Rigidbody* body) {
    if (!physics_) return false;
    if (body && !body->isKinematic() && std::abs(body->velocity().y) > kMaxFallSpeed) return false;  // in the air
    const Vec3 feet = o.transform().position();
    const Vec3 around[5] = {
        {0, 0, 0}, {EdgeMargin, 0, 0}, {-EdgeMargin, 0, 0}, {0, 0, EdgeMargin}, {0, 0, -EdgeMargin}};
    for (const Vec3& offset : around)
        if (!physics_->Raycast(feet + offset + kUp * kRayStart, -kUp, kRayLength, GroundMask, QueryTriggers::Ignore))
            return false;
    return true;
}

void KillPlane::OnPhysicsStep() {
    // Comes first because the loop below indexes spots_ by target number and needs one entry for
    // each target.
    Watch();
    untilCheck_ -= engine().time().fixedDeltaTime;
    // untilCheck_ starts at 0, so the first step checks. With a step of 0.02 s and an interval of
    // 0.25 s, a check then follows every 13th step.
    const bool check = untilCheck_ <= 0;
    if (check) untilCheck_ = CheckInterval;
    for (size_t i = 0; i < Targets.size(); ++i) {
        SceneObject* o = Targets[i].get();
        if (!o || !o->activeInHierarchy()) continue;
        const Transform& t = o->transform();
        // The height test comes before the ground check, so a place below the plane is not
        // recorded as safe even if there is ground under it.
        if (t.position().y < Height) {
            PutBack(static_cast<int>(i));
        } else if (check && OnSafeGround(*o, spots_[i].body.get())) {
            spots_[i].position = t.position();
            spots_[i].rotation = t.rotation();
            spots_[i].known = true;
        }
    }
}

void KillPlane::PutBack(int index) {
    Watch();
    if (index < 0 || static_cast<size_t>(index) >= Targets.size()) {
        log().Error("KillPlane.PutBack: no target " + std::to_string(index) + " (it has " +
                    std::to_string(Targets.size()) + ")");
        return;
    }
    SceneObject* o = Targets[static_cast<size_t>(index)].get();
    SafeSpot& spot = spots_[static_cast<size_t>(index)];
    if (!o || !spot.known) return;
    log().Info("KillPlane: '" + o->Path() + "' fell to " + Where(o->transform().position()) + "; put back at " +
               Where(spot.position));
    o->transform().SetPosition(spot.position);
    o->transform().SetRotation(spot.rotation);
    if (!spot.body) spot.body = Ref<Rigidbody>(o->GetComponent<Rigidbody>());  // given one since
    // Without this the body would keep the speed of its fall and carry it on from the safe spot.
    if (Rigidbody* body = spot.body.get()) {
        body->SetVelocity(Vec3(0));
        body->SetAngularVelocity(Vec3(0));
    }
    ++putBacks_;
    if (FadeSpeed > 0)
        if (Fading* fader = Fading::Instance(engine())) fader->DoFading(FadingMode::FadeOut, FadeSpeed, 0.2f);
}

}  // namespace kh
