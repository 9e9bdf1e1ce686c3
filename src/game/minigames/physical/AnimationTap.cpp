// Tap-to-progress chores: the start (spot, camera, HUD, animation), taps, the sliding bar and the end.
#include "game/minigames/physical/AnimationTap.h"

#include <algorithm>

#include "engine/base/Math.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/activities/UIManager.h"
#include "game/core/Fading.h"
#include "game/core/GameManager.h"

namespace kh {

void AnimationTap::Reflect(TypeBuilder<AnimationTap>& t) {
    t.field("ActionToPerform", &AnimationTap::ActionToPerform)
        .field("PosForAction", &AnimationTap::PosForAction)
        .field("TaskSprite", &AnimationTap::TaskSprite)
        .field("spriteType", &AnimationTap::spriteType)
        .field("ProgressValue", &AnimationTap::ProgressValue)
        .field("SlowDownTime", &AnimationTap::SlowDownTime)
        .field("cameraFocus", &AnimationTap::cameraFocus)
        .field("progress", &AnimationTap::progress)
        .field("Human", &AnimationTap::Human)
        .field("m_Anim", &AnimationTap::m_Anim)
        .field("TaskSlider", &AnimationTap::TaskSlider)
        .field("Performing", &AnimationTap::Performing)
        .field("OnComplete", &AnimationTap::OnComplete)
        .op("StartTask", &AnimationTap::StartTask)
        .op("GetReferences", &AnimationTap::GetReferences)
        .op("GetInitialized", &AnimationTap::GetInitialized)
        .op("SetAction", &AnimationTap::SetAction)
        .op("Tap", &AnimationTap::Tap)
        .op("CheckTask", &AnimationTap::CheckTask)
        .op("TaskEnd", &AnimationTap::TaskEnd);
}

UIManager* AnimationTap::Hud() {
    UIManager* ui = UIManager::Instance(engine());
    if (!ui) log().Error("AnimationTap '" + object().Path() + "': no UIManager in the scene");
    return ui;
}

void AnimationTap::StartTask() {
    // A second start while the chore runs would bind the button twice and restart the bar under the player.
    if (stage_ != Stage::Idle) {
        log().Warning("AnimationTap '" + object().Path() + "': already running; StartTask ignored");
        return;
    }
    GetReferences();
    if (!TaskSlider) return;  // no bar to fill: the chore could never end
    GetInitialized();
    SetAction();
    // A bar already at 0 reported no change above; one with no room is full at once.
    CheckTask();
}

// Switched off mid-chore (its place unloading, a skip): the HUD and the father are given back, and the
// chore does not count as done.
void AnimationTap::OnDisable() {
    if (stage_ == Stage::Idle) return;
    TaskEnd();
    if (Animator* anim = m_Anim.get()) anim->speed = 1;
}

void AnimationTap::GetReferences() {
    GameManager* gm = GameManager::Instance(engine());
    m_Anim = gm ? gm->Player : Ref<Animator>();
    if (Animator* anim = m_Anim.get()) {
        Human = Ref<HumanoidBehavior>(anim->object().GetComponent<HumanoidBehavior>());
        if (!Human) log().Error("AnimationTap '" + object().Path() + "': the player has no HumanoidBehavior");
    } else {
        log().Error("AnimationTap '" + object().Path() + "': no player animator (GameManager Player)");
    }
    UIManager* ui = Hud();
    if (!ui) return;
    TaskSlider = ui->ProgressSlider;
    if (!TaskSlider) log().Error("AnimationTap '" + object().Path() + "': the HUD has no ProgressSlider");
    if (Image* image = ui->TaskImage.get()) image->sprite = TaskSprite;
}

void AnimationTap::GetInitialized() {
    UIManager* ui = Hud();
    if (Slider* bar = TaskSlider.get()) {
        bar->object().SetActive(true);
        ListenToBar(*bar);
        stage_ = Stage::Running;
        // Every run starts from an empty bar and an empty target: taps of an earlier run do not count.
        progress = 0;
        bar->SetValue(0);
    }
    if (!ui) return;
    if (Image* image = ui->TaskImage.get()) image->object().SetActive(true);
    Button* tap = ui->TapButton.get();
    if (!tap) {
        log().Error("AnimationTap '" + object().Path() + "': the HUD has no TapButton");
        return;
    }
    tap->object().SetActive(true);
    tap->onClick.RemoveAllListeners();
    Ref<AnimationTap> self(this);
    tap->onClick.AddListener([self] {
        if (AnimationTap* chore = self.get()) chore->Tap();
    });
    if (spriteType == ButtonSpriteType::None) return;
    const auto index = static_cast<size_t>(static_cast<int32_t>(spriteType));
    if (index >= ui->ActionButtonSprite.size()) {
        log().Error("AnimationTap '" + object().Path() + "': the HUD has no button icon " + std::to_string(index));
        return;
    }
    if (Image* image = tap->object().GetComponent<Image>()) image->sprite = ui->ActionButtonSprite[index];
}

void AnimationTap::SetAction() {
    if (CameraFocus* focus = cameraFocus.get()) focus->Focus();
    else log().Error("AnimationTap '" + object().Path() + "': no cameraFocus set");
    if (SceneObject* spot = PosForAction.get())
        if (HumanoidBehavior* human = Human.get())
            human->object().transform().SetPositionAndRotation(spot->transform().position(),
                                                               spot->transform().rotation());
    FadeScreen();
    if (Animator* anim = m_Anim.get()) {
        anim->CrossFadeInFixedTime(ActionToPerform, 0.1f);
        anim->SetBool(actionParam_, true);
    }
    Performing = true;
    StartRoutine(SlowDown());
}

void AnimationTap::Tap() {
    // Taps before the start or once the bar is full do nothing.
    if (stage_ != Stage::Running) return;
    if (Animator* anim = m_Anim.get()) anim->speed = 1;
    SetProgress(progress + ProgressValue);
}

// One slide follows the target as it grows: restarting it on every tap would step the bar twice in a
// tap's frame (a routine's first step runs at once), so fast tapping would outrun one unit a second.
void AnimationTap::SetProgress(float value) {
    progress = value;
    if (!engine().routines().IsRunning(slide_)) slide_ = StartRoutine(ChangeSliderValue());
}

void AnimationTap::CheckTask() {
    if (stage_ != Stage::Running) return;
    Slider* bar = TaskSlider.get();
    if (!bar || !Approximately(bar->value, bar->maxValue)) return;
    stage_ = Stage::Ending;
    StopAllRoutines();
    slide_ = {};
    StartRoutine(CheckTaskIenumerator(kEndDelay));
}

void AnimationTap::TaskEnd() {
    if (CameraFocus* focus = cameraFocus.get()) focus->FocusEnd();
    Performing = false;
    stage_ = Stage::Idle;
    StopListeningToBar();
    if (Slider* bar = TaskSlider.get()) bar->object().SetActive(false);
    // Quietly: a HUD that is missing was reported at the start, and at a scene's unload it may be gone first.
    if (UIManager* ui = UIManager::Instance(engine())) {
        if (Button* tap = ui->TapButton.get()) {
            tap->object().SetActive(false);
            tap->onClick.RemoveAllListeners();
        }
        if (Image* image = ui->TaskImage.get()) image->object().SetActive(false);
    }
    if (Animator* anim = m_Anim.get()) anim->SetBool(actionParam_, false);
}

// Ticks at a fixed cadence; a tap does not reset it, so a tap buys at most SlowDownTime at full speed.
Routine AnimationTap::SlowDown() {
    while (Performing) {
        co_await WaitSeconds{SlowDownTime};
        Animator* anim = m_Anim.get();
        if (anim) anim->speed = kHeldSpeed * engine().time().timeScale;
        if (!Performing) {
            if (anim) anim->speed = 1;
            co_return;
        }
        log().Info("Performing...");
    }
}

// The bar moves one unit a second toward the target, from the frame after the slide starts; it clamps
// to its range and reports each change.
Routine AnimationTap::ChangeSliderValue() {
    for (;;) {
        co_await NextFrame{};
        Slider* bar = TaskSlider.get();
        if (!bar || Approximately(bar->value, progress)) co_return;
        const float step = engine().time().deltaTime;
        const float gap = progress - bar->value;
        bar->SetValue(std::abs(gap) <= step ? progress : bar->value + (gap > 0 ? step : -step));
    }
}

Routine AnimationTap::CheckTaskIenumerator(float time) {
    FadeScreen();
    TaskEnd();
    OnComplete.Invoke();
    co_await WaitSeconds{time};
    // The slow-down routine was stopped with the rest, so it cannot put the speed back itself.
    Animator* anim = m_Anim.get();
    if (anim && anim->speed != 1) {
        co_await NextFrame{};
        if ((anim = m_Anim.get())) anim->speed = 1;
    }
}

void AnimationTap::ListenToBar(Slider& bar) {
    StopListeningToBar();
    listenedBar_ = Ref<Slider>(&bar);
    Ref<AnimationTap> self(this);
    barListener_ = bar.onValueChanged.AddListener([self] {
        if (AnimationTap* chore = self.get()) chore->CheckTask();
    });
}

void AnimationTap::StopListeningToBar() {
    if (Slider* bar = listenedBar_.get()) bar->onValueChanged.RemoveListener(barListener_);
    listenedBar_ = Ref<Slider>();
    barListener_ = 0;
}

void AnimationTap::FadeScreen() {
    if (Fading* fader = Fading::Instance(engine())) fader->DoFading(FadingMode::FadeOut, 1, 1);
    else log().Error("AnimationTap '" + object().Path() + "': no Fading in the scene");
}

}  // namespace kh
