// Tap workouts: binding the tap buttons at counting start, full speed on a tap, and counting reps.
#include "game/minigames/physical/TapWorkOut.h"

#include "engine/ui/Button.h"
#include "game/activities/UIManager.h"
#include "game/minigames/physical/RepHandler.h"
#include "game/world/CameraShaker.h"

namespace kh {

void TapWorkOut::Reflect(TypeBuilder<TapWorkOut>& t) {
    t.field("tapType", &TapWorkOut::tapType)
        .field("PlayerRepHandler", &TapWorkOut::PlayerRepHandler)
        .op("Tap", &TapWorkOut::Tap)
        .op("Rep", &TapWorkOut::Rep);
}

void TapWorkOut::ExerciseStart() {
    WorkOut::ExerciseStart();
    Animator* animator = Player.get();
    PlayerRepHandler = Ref<RepHandler>(animator ? animator->object().GetComponent<RepHandler>() : nullptr);
    if (RepHandler* handler = PlayerRepHandler.get()) handler->Detail = Ref<ExerciseDetail>(this);
    else log().Error("TapWorkOut '" + object().Path() + "': the player has no RepHandler; no rep will count");
    kh::UIManager* ui = Hud();
    if (!ui) return;
    Button* first = ui->TapButton1.get();
    Button* second = ui->TapButton2.get();
    if (first) first->object().SetActive(true);
    Ref<TapWorkOut> self(this);
    auto tap = [self] {
        if (TapWorkOut* workout = self.get()) workout->Tap();
    };
    if (tapType == TapType::DoubleTap) {
        if (second) second->object().SetActive(true);
        if (first) {
            first->onClick.RemoveAllListeners();
            first->onClick.AddListener(tap);
        }
        if (second) {
            second->onClick.RemoveAllListeners();
            second->onClick.AddListener(tap);
        }
    } else {
        if (second) second->object().SetActive(false);
        if (first) {
            first->onClick.RemoveAllListeners();
            first->onClick.AddListener(tap);
        }
    }
}

void TapWorkOut::Tap() {
    if (Animator* animator = Player.get()) animator->speed = 1;
}

void TapWorkOut::Rep() {
    // Once the exercise has ended the animation may still cross its rep point while it fades out
    // (or a late tap moves it on); that must not count into the next use of this zone.
    if (!Performing) return;
    ++count;
    if (kh::UIManager* ui = Hud()) ui->RepCountAnim(count);
    ShakeCamera(0.2f);
    RepChecker();
}

}  // namespace kh
