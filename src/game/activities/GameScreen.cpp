#include "game/activities/GameScreen.h"

#include "game/activities/UIManager.h"

namespace kh {

void GameScreen::OnEnable() {
    Canvas* canvas = object().GetComponent<Canvas>();
    if (!canvas) {
        log().Error("GameScreen " + object().Path() + ": no Canvas on its object; the HUD is left as it is");
        return;
    }
    // A game opened in a scene without a HUD (a test yard) has nothing to tell.
    UIManager* ui = UIManager::Instance(engine());
    if (!ui) return;
    told_ = Ref<UIManager>(ui);
    ui->GameScreenShown(*canvas, true);
}

void GameScreen::OnDisable() {
    UIManager* ui = told_.get();
    told_.Reset();
    Canvas* canvas = object().GetComponent<Canvas>();
    if (ui && ui->alive() && canvas) ui->GameScreenShown(*canvas, false);
}

}  // namespace kh
