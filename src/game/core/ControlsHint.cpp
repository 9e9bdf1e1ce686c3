// When the controls hint shows, when it goes, and remembering that it was seen.
#include "game/core/ControlsHint.h"

#include <cmath>

#include "engine/base/PrefsStore.h"
#include "engine/ui/Button.h"
#include "game/activities/UIManager.h"
#include "game/core/GameSettings.h"

namespace kh {

void ControlsHint::OnStart() {
    if (SceneObject* panel = Panel.get()) panel->SetActive(false);
    else log().Error("ControlsHint on '" + object().Path() + "': no Panel to show");
    if (GameSettings::Load(engine().prefs(), log()).controlsHintShown || !Panel) {
        phase_ = Phase::Done;
        return;
    }
    input_ = &engine().Service<Input>();
    horizontal_ = input_->AxisId("Horizontal");
    vertical_ = input_->AxisId("Vertical");
    run_ = input_->ButtonId("Run");
    jump_ = input_->ButtonId("Jump");
    hud_ = Ref<UIManager>(UIManager::Instance(engine()));
}

bool ControlsHint::PlayerBusy() const {
    const UIManager* hud = hud_.get();
    if (!hud) return false;
    // The hint is about the walking controls: while they are off (at the wheel, say) it stays away.
    const SceneObject* walkingControls = hud->PlayerControls.get();
    if (walkingControls && !walkingControls->activeInHierarchy()) return true;
    return hud->isFocused() || hud->cutscenePlaying() || hud->isPaused();
}

void ControlsHint::OnFrame() {
    if (phase_ == Phase::Done || !input_) return;
    SceneObject* panel = Panel.get();
    if (!panel) {
        phase_ = Phase::Done;
        return;
    }
    // Out of the way whenever the player is not the one moving; it comes back after.
    if (PlayerBusy()) {
        if (panel->activeSelf()) panel->SetActive(false);
        return;
    }
    const bool walking = std::abs(input_->GetAxis(horizontal_)) >= WalkThreshold ||
                         std::abs(input_->GetAxis(vertical_)) >= WalkThreshold;
    if (phase_ == Phase::Waiting) {
        if (!walking) return;
        phase_ = Phase::Showing;
        log().Info("Controls hint shown");
    }
    if (!panel->activeSelf()) panel->SetActive(true);
    if (walking) {
        walkedWithHintUp_ = true;
        walkedWithHint_ += engine().time().deltaTime;
    }
    const UIManager* hud = hud_.get();
    const Button* action = hud ? hud->ActionButton.get() : nullptr;
    const bool usedButton = input_->GetButtonDown(run_) || input_->GetButtonDown(jump_) ||
                            (action && action->object().activeInHierarchy() && action->pressed());
    if ((walkedWithHintUp_ && usedButton) || walkedWithHint_ >= WalkSecondsToGo) Finish();
}

void ControlsHint::Finish() {
    phase_ = Phase::Done;
    if (SceneObject* panel = Panel.get()) panel->SetActive(false);
    GameSettings::MarkControlsHintShown(engine().prefs());
    log().Info("Controls hint done");
}

}  // namespace kh
