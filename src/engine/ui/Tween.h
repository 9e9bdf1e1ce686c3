// Tweens: small UI animations (a punch of scale, a scale-in, a fade) named by an id and restarted by it.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Handle.h"
#include "engine/base/Math.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Component.h"
#include "engine/scene/ComponentList.h"

namespace kh {

class Engine;
class CanvasGroup;
class Graphic;
class TweenSystem;

enum class TweenKind : uint8_t {
    PunchScale,  // the scale swells by `strength` (0.2 = 20%), wobbles and settles back where it was
    ScaleIn,     // the scale grows from 0 to where it was, overshooting by `strength` (0 = none)
    Fade,        // alpha from fromAlpha (or the current one) to toAlpha, of the object's CanvasGroup,
                 // else of its Text or Image colour
};

// Stepped in the late phase, in scaled time. The scale a tween returns to is the object's scale when
// the tween first played, so restarting in the middle never drifts.
class Tween : public Component {
public:
    std::string id;
    TweenKind kind = TweenKind::PunchScale;
    float duration = 0.3f;
    float strength = 0.2f;
    float delay = 0;
    float fromAlpha = -1;  // negative: the alpha when the tween starts
    float toAlpha = 0;
    bool playOnEnable = false;

    Tween() = default;
    Tween(const Tween& other);
    ~Tween() override;

    // Starts this tween from the beginning (after its delay).
    void Play();
    // Restarts every tween on this object with the given id (this one included when it matches).
    void Restart(std::string tweenId);
    // Stops where it is, or jumps to the end first.
    void Stop(bool complete);
    bool playing() const { return playing_; }

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<Tween>& t);

private:
    friend class TweenSystem;
    void Step(float dt);
    void Apply(float progress);

    TweenSystem* system_ = nullptr;
    int32_t slot_ = -1;
    bool playing_ = false;
    bool hasBase_ = false;
    Vec3 baseScale_{1, 1, 1};
    float elapsed_ = 0, delayLeft_ = 0, startAlpha_ = 1;
    Ref<CanvasGroup> fadeGroup_;
    Ref<Graphic> fadeGraphic_;
};

// Restarts every tween with this id on the object; how many there were.
int RestartTweens(SceneObject& object, std::string_view id);

// The engine service that steps enabled tweens in the late phase.
class TweenSystem {
public:
    explicit TweenSystem(Engine& engine);
    TweenSystem(const TweenSystem&) = delete;
    TweenSystem& operator=(const TweenSystem&) = delete;
    void Add(Tween& t);
    void Remove(Tween& t);

private:
    void StepAll(float dt);
    ComponentList<Tween, &Tween::slot_> tweens_{64};
};

}  // namespace kh
