// The first walk's controls hint: a panel naming the stick (or W A S D), Run, Jump and the action button.
// It shows the first time the player walks in a level and goes once the player has used the controls
// (walked, and run, jumped or pressed the action button) or has walked for WalkSecondsToGo with it up.
// Seen once, it never shows again: the preferences store remembers it.
#pragma once
#include "engine/input/Input.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"

namespace kh {

class UIManager;

class ControlsHint : public Script {
public:
    Ref<SceneObject> Panel;      // what shows; a child, so this script keeps running while it is off
    float WalkSecondsToGo = 8;   // seconds of walking with the hint up after which it goes unused
    float WalkThreshold = 0.2f;  // how far the stick or keys must push to count as walking

    enum class Phase : uint8_t { Waiting, Showing, Done };

    void OnStart() override;
    void OnFrame() override;
    Phase phase() const { return phase_; }

    static void Reflect(TypeBuilder<ControlsHint>& t) {
        t.field("Panel", &ControlsHint::Panel)
            .field("WalkSecondsToGo", &ControlsHint::WalkSecondsToGo)
            .field("WalkThreshold", &ControlsHint::WalkThreshold);
    }

private:
    // The player cannot walk now: a cutscene, a dialogue, a mission panel or the pause.
    bool PlayerBusy() const;
    void Finish();

    Phase phase_ = Phase::Waiting;
    float walkedWithHint_ = 0;
    bool walkedWithHintUp_ = false;
    Input* input_ = nullptr;  // an engine service: lives as long as the engine
    InputAxisId horizontal_, vertical_;
    InputButtonId run_, jump_;
    Ref<UIManager> hud_;
};

}  // namespace kh
