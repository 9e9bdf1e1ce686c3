// Tweens: punch, scale-in and fade curves, and the late-phase system that steps them.
#include "engine/ui/Tween.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/scene/Engine.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

namespace kh {

// Runs small scale and fade animations. Enabling a tween adds it to TweenSystem, which calls Step
// in the late phase; Step counts off the delay, turns elapsed time into progress from 0 to 1, and
// hands it to Apply, which writes the scale or alpha. Play resets this state and Stop ends it. A
// copy takes the authored settings but none of the running state, so it starts out unregistered
// and not playing, with its base scale yet to be read.
Tween::Tween(const Tween& other)
    : Component(other),
      id(other.id),
      kind(other.kind),
      duration(other.duration),
      strength(other.strength),
      delay(other.delay),
      fromAlpha(other.fromAlpha),
      toAlpha(other.toAlpha),
      playOnEnable(other.playOnEnable) {}

Tween::~Tween() {
    if (system_) system_->Remove(*this);
}

void Tween::OnEnable() {
    engine().Service<TweenSystem>().Add(*this);
    if (playOnEnable) Play();
}

void Tween::OnDisable() {
    if (system_) system_->Remove(*this);
}

void Tween::Play() {
    if (!hasBase_) {
        baseScale_ = transform().localScale();
        // An object authored at zero scale (hidden until it scales in) grows to 1.
        if (baseScale_ == Vec3(0, 0, 0)) baseScale_ = Vec3(1, 1, 1);
        hasBase_ = true;
    }
    elapsed_ = 0;
    delayLeft_ = std::max(0.0f, delay);
    playing_ = true;
    if (kind == TweenKind::Fade) {
        fadeGroup_ = Ref<CanvasGroup>(object().GetComponent<CanvasGroup>());
        // A CanvasGroup wins over a graphic. Both refs are assigned on each Play, so a target left
        // from an earlier one is dropped.
        fadeGraphic_ = fadeGroup_ ? Ref<Graphic>() : Ref<Graphic>(object().GetComponent<Graphic>());
        if (!fadeGroup_ && !fadeGraphic_) {
            log().Error("Tween '" + id + "' on '" + object().Path() +
                        "': a fade needs a CanvasGroup, Text or Image on the object");
            playing_ = false;
            return;
        }
        const float current = fadeGroup_ ? fadeGroup_->alpha : fadeGraphic_->color.a;
        startAlpha_ = fromAlpha >= 0 ? fromAlpha : current;
    }
    // Show the first pose at once, so nothing pops during the delay.
    Apply(0);
}

void Tween::Restart(std::string tweenId) {
    if (RestartTweens(object(), tweenId) == 0)
        log().Warning("Tween: no tween '" + tweenId + "' on '" + object().Path() + "' to restart");
}

void Tween::Stop(bool complete) {
    if (playing_ && complete) Apply(1);
    playing_ = false;
}

void Tween::Step(float dt) {
    if (!playing_) return;
    if (delayLeft_ > 0) {
        delayLeft_ -= dt;
        if (delayLeft_ > 0) return;
        // The frame that ends the delay passes its surplus on: with 0.01 s left and a dt of 0.016,
        // the animation starts 0.006 s in.
        dt = -delayLeft_;
        delayLeft_ = 0;
    }
    elapsed_ += dt;
    // A duration of 0 or less finishes on the first step, which also avoids the division.
    const float progress = duration > 0 ? std::min(elapsed_ / duration, 1.0f) : 1.0f;
    Apply(progress);
    if (progress >= 1) playing_ = false;
}

void Tween::Apply(float progress) {
    switch (kind) {
        case TweenKind::PunchScale: {
            // Three half-waves dying away; exactly the base at both ends.
            const float bump = progress >= 1
                                   ? 0
                                   : strength * (1 - progress) * std::sin(3 * std::numbers::pi_v<float> * progress);
            // With strength 0.2, the first peak is near progress 1/6, where the sine is 1 and the
            // bump is 0.2 * 5/6, about 0.17.
            transform().SetLocalScale(baseScale_ * (1 + bump));
            break;
        }
        case TweenKind::ScaleIn: {
            // Ease out with overshoot ("back"): 0 at the start, 1 at the end.
            const float overshoot = std::max(0.0f, strength);
            const float fromEnd = progress - 1;
            // With strength 2, halfway gives 1 - 0.375 + 0.5 = 1.125, already past the full size.
            // The end is returned as a plain 1, free of rounding.
            const float eased = progress >= 1
                                    ? 1
                                    : 1 + (overshoot + 1) * fromEnd * fromEnd * fromEnd + overshoot * fromEnd * fromEnd;
            transform().SetLocalScale(baseScale_ * eased);
            break;
        }
        case TweenKind::Fade: {
            const float alpha = progress >= 1 ? toAlpha : startAlpha_ + (toAlpha - startAlpha_) * progress;
            if (CanvasGroup* group = fadeGroup_.get()) group->alpha = alpha;
            else if (Graphic* graphic = fadeGraphic_.get()) graphic->color.a = alpha;
            else playing_ = false;  // its target went away
            break;
        }
    }
}

void Tween::Reflect(TypeBuilder<Tween>& t) {
    t.field("id", &Tween::id)
        .field("kind", &Tween::kind)
        .field("duration", &Tween::duration)
        .field("strength", &Tween::strength)
        .field("delay", &Tween::delay)
        .field("fromAlpha", &Tween::fromAlpha)
        .field("toAlpha", &Tween::toAlpha)
        .field("playOnEnable", &Tween::playOnEnable)
        .op("Play", &Tween::Play)
        .op("Restart", &Tween::Restart);
}

int RestartTweens(SceneObject& object, std::string_view id) {
    int restarted = 0;
    // Indexing reads the list afresh on each pass, so no iterator is held across Play.
    for (size_t i = 0; i < object.components().size(); ++i)
        if (auto* tween = dynamic_cast<Tween*>(object.components()[i].get());
            tween && tween->alive() && tween->id == id) {
            tween->Play();
            ++restarted;
        }
    return restarted;
}

// ---- The system ------------------------------------------------------------------------------

TweenSystem::TweenSystem(Engine& engine) {
    // The callback captures this, so the system has to stay alive for as long as the engine runs
    // its late phase.
    engine.AddSystem(Phase::Late, [this](Engine& e) { StepAll(e.time().deltaTime); });
}

void TweenSystem::Add(Tween& t) {
    if (t.system_) return;
    t.system_ = this;
    tweens_.Add(t);
}

void TweenSystem::Remove(Tween& t) {
    // Both OnDisable and the destructor may ask for removal; clearing system_ below makes a second
    // request do nothing.
    if (t.system_ != this) return;
    tweens_.Remove(t);
    t.system_ = nullptr;
}

void TweenSystem::StepAll(float dt) {
    // Stepping runs no game code, so the list cannot change under the loop.
    for (Tween* t : tweens_) t->Step(dt);
}

}  // namespace kh
