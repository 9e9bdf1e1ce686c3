// The main menu's buttons and its loading routine.
#include "game/core/MainMenu.h"

#include "engine/base/PrefsStore.h"
#include "engine/scene/Ads.h"
#include "engine/services/UrlOpener.h"
#include "game/activities/UIManager.h"
#include "game/ads/AdsCalls.h"
#include "game/core/LoadFailureNotice.h"

namespace kh {

namespace {
// The menu opens screens rather than days.
constexpr std::string_view kScreenNotLoadedMessage = "This screen could not be loaded";
}  // namespace

void MainMenu::OnStart() {
    engine().time().timeScale = 1;
    LogAnalytic("MainMenu");
}

void MainMenu::LogAnalytic(std::string Msg) {
    log().Info(Msg);
    // Analytics must not stop the menu: a missing sink is skipped, and an exception from it ends
    // here as a log line, so OnStart still completes.
    try {
        if (AnalyticsSink* sink = engine().analytics()) sink->ScreenView(Msg);
    } catch (...) {
        log().Info("Analytic Error");
    }
}

void MainMenu::SceneLoad(std::string scene) {
    // A second tap while a level loads would load it twice over.
    if (operation && !operation->isDone()) {
        log().Warning("MainMenu: '" + operation->sceneName() + "' is already loading; '" + scene + "' ignored");
        return;
    }
    // A finished load passes the guard above even if it failed, so the player can try again.
    StartRoutine(LoadingRoutine(std::move(scene)));
}

void MainMenu::ShowProgress(float progress) {
    // The same display as the HUD's loading panel.
    if (Slider* slider = LoadingSlider.get()) slider->SetValue(LoadingFraction(progress));
    if (RichText* label = LoadingText.get()) label->text = LoadingPercentText(progress);
}

// Takes the name by value, because the routine lives on across frames after the caller's string is
// gone.
Routine MainMenu::LoadingRoutine(std::string scene) {
    Adds();
    if (SceneObject* cover = Loading.get()) cover->SetActive(true);
    // Kept in a member rather than a local so that SceneLoad can refuse a second load and
    // loading() can expose this one.
    operation = engine().sceneManager().LoadSceneAsync(scene, LoadMode::Single);
    while (!operation->isDone()) {
        ShowProgress(operation->progress());
        co_await NextFrame{};
    }
    // HandBack does nothing after a successful load. After a failed one it hides the cover and
    // shows the message, and any of the three objects may be null.
    LoadFailureNotice{Loading.get(), MessagePanel.get(), MessageText.get(), kScreenNotLoadedMessage}.HandBack(
        log(), "MainMenu", *operation);
}

void MainMenu::setPref(int num) { engine().prefs().SetInt("Mode", num); }

void MainMenu::Rating() {
    CallAds(engine(), "Rating", [](AdsLayer& ads) { ads.ShowRatingPage(); });
}

void MainMenu::MoreGames() {
    CallAds(engine(), "More Games", [](AdsLayer& ads) { ads.ShowMoreGames(); });
}

// Runs from its own button operation and also at the start of each LoadingRoutine, before the
// cover is shown.
void MainMenu::Adds() {
    CallAds(engine(), "Ads Error", [](AdsLayer& ads) { ads.ShowInterstitial(); });
}

void MainMenu::Quit() {
    log().Info("MainMenu: leaving the game");
    engine().Quit();
}

void MainMenu::PrivacyPolicy() { engine().Service<UrlOpener>().Open(PrivacyPolicyURL); }

}  // namespace kh
