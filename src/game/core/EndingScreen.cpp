// Filling in the ending's figures and leaving it.
#include "game/core/EndingScreen.h"

#include "engine/base/PrefsStore.h"
#include "game/audio/AudioMNGR.h"
#include "game/core/DataManager.h"
#include "game/core/LoadFailureNotice.h"
#include "game/core/StoryProgress.h"

namespace kh {

std::string EndingScreen::CoinsLine(int coins) {
    // Only exactly 1 takes the singular, so an empty purse reads "0 coins".
    return "You finished the story with " + std::to_string(coins) + (coins == 1 ? " coin" : " coins");
}

std::string EndingScreen::HatsLine(int owned, int count) {
    if (owned == 0) return "No hats yet: the hat shop at the mall is waiting";
    return "Hats collected: " + std::to_string(owned) + " of " + std::to_string(count);
}

void EndingScreen::OnStart() {
    // The time scale belongs to the engine, not the scene, so a pause or slowdown left by the
    // previous scene would otherwise carry on here.
    engine().time().timeScale = 1;
    DataManager* dataManager = DataManager::Instance(engine());
    // Without a record the screen still opens: the error is logged and Figures is given null in
    // its place.
    const GameData* data = dataManager ? dataManager->Data.get() : nullptr;
    if (!data) log().Error("EndingScreen: no saved record to read the coins from");
    PrefsStore& prefs = engine().prefs();
    const EndingFigures figures = StoryProgress::Figures(data, prefs, HatCount);
    if (Text* coins = CoinsTxt.get()) coins->text = CoinsLine(figures.coins);
    if (Text* hats = HatsTxt.get()) hats->text = HatsLine(figures.hatsOwned, figures.hatCount);
    // Reaching this screen is finishing the story, whichever way the player came.
    StoryProgress::MarkFinished(prefs);
    log().Info("Ending: " + std::to_string(figures.coins) + " coins, " + std::to_string(figures.hatsOwned) + " of " +
               std::to_string(figures.hatCount) + " hats");
}

void EndingScreen::LoadScene(std::string scene) {
    // Checked before the click sound, so an ignored tap is silent too.
    if (loading_) return;
    loading_ = true;
    if (AudioMNGR* audio = AudioMNGR::Instance(engine())) audio->buttonClick();
    StartRoutine(Load(std::move(scene)));
}

// The scene name is taken by value because the routine outlives the LoadScene call that started
// it; a reference would dangle after the first wait.
Routine EndingScreen::Load(std::string scene) {
    if (SceneObject* cover = Loading.get()) cover->SetActive(true);
    // Held by the routine across its waits, so the load can still be asked for its outcome once it
    // is done.
    std::shared_ptr<AsyncLoad> load = engine().sceneManager().LoadSceneAsync(scene, LoadMode::Single);
    while (!load->isDone()) co_await NextFrame{};
    // When HandBack returns true the flag is cleared, so the player can choose a way on again.
    // Otherwise it stays set and further taps remain ignored.
    if (LoadFailureNotice{Loading.get(), MessagePanel.get(), MessageText.get(), "This screen could not be loaded"}
            .HandBack(log(), "EndingScreen", *load))
        loading_ = false;
}

}  // namespace kh
