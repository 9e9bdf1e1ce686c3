// The level-selection screen's operations and its loading routine.
#include "game/activities/ActivitySelection.h"

#include <algorithm>

#include "engine/scene/SceneManager.h"
#include "game/ads/AdsCalls.h"
#include "game/audio/AudioMNGR.h"
#include "game/core/DataManager.h"
#include "game/core/LoadFailureNotice.h"

namespace kh {

namespace {

// The level table entry at `index`, or null (with an error line naming `op`).
LevelData* LevelAt(GameData& data, int index, Log& log, const char* op) {
    // The sign is tested before the cast, since -1 as size_t would be a huge number. The entry
    // itself may also be null.
    if (index < 0 || static_cast<size_t>(index) >= data.m_LevelsData.size() ||
        !data.m_LevelsData[static_cast<size_t>(index)]) {
        log.Error(std::string(op) + ": level " + std::to_string(index) + " is not in the level table");
        return nullptr;
    }
    return data.m_LevelsData[static_cast<size_t>(index)].get();
}

// The pointer belongs to DataManager and is valid only until the record is replaced, so callers
// fetch it again after SaveAndLoad.
GameData* Record(Engine& engine, const char* op) {
    DataManager* dataManager = DataManager::Instance(engine);
    if (!dataManager || !dataManager->Data) {
        engine.log().Error(std::string(op) + ": there is no game record");
        return nullptr;
    }
    return dataManager->Data.get();
}

}  // namespace

// The order matters: UnlockLevelsChecker sets which buttons are interactable, MarkLevels draws
// locks and ticks from that, and CheckForLevelUnlock looks for the first button still locked.
void ActivitySelection::OnStart() {
    engine().time().timeScale = 1;
    UnlockLevelsChecker();
    MarkLevels();
    CheckForLevelUnlock();
    ScreenView("Level Selection");
}

// Only switches buttons on, never off, so a locked button must start out non-interactable in the
// scene.
void ActivitySelection::UnlockLevelsChecker() {
    GameData* data = Record(engine(), "UnlockLevelsChecker");
    if (!data) return;
    const int unlocked = data->UnlockActivity;
    log().Info(std::to_string(unlocked) + "Unlocked");
    SceneObject* parent = ActivityParent.get();
    if (!parent) {
        log().Error("UnlockLevelsChecker: ActivityParent is not set");
        return;
    }
    // Every button up to `unlocked` follows the entry there, not its own: the game only ever
    // writes records where that entry is unlocked.
    LevelData* atUnlocked = unlocked >= 0 ? LevelAt(*data, unlocked, log(), "UnlockLevelsChecker") : nullptr;
    // The smaller of the two counts bounds the loop. With 10 buttons, 8 table entries and unlocked
    // at 9, levels 0 to 7 are handled and one error covers 8 to 9.
    const int levels = std::min(parent->childCount(), static_cast<int>(data->m_LevelsData.size()));
    for (int index = 0; index <= unlocked; ++index) {
        if (index >= levels) {
            // One line for the whole range, however large a broken record makes it.
            log().Error("UnlockLevelsChecker: levels " + std::to_string(index) + " to " + std::to_string(unlocked) +
                        " have no button or table entry; skipped");
            break;
        }
        log().Info(std::to_string(index) + "Index");
        if (!atUnlocked || !atUnlocked->Unlock) continue;
        if (Button* button = parent->children()[static_cast<size_t>(index)]->GetComponent<Button>())
            button->interactable = true;
        else log().Error("UnlockLevelsChecker: the button of level " + std::to_string(index) + " has no Button");
    }
}

void ActivitySelection::MarkLevels() {
    SceneObject* parent = ActivityParent.get();
    if (!parent) {
        log().Error("MarkLevels: ActivityParent is not set");
        return;
    }
    const GameData* data = Record(engine(), "MarkLevels");
    // Without a record this is 0, so no level gets a tick.
    const int current = data ? data->UnlockActivity : 0;
    const auto& levels = parent->children();
    for (size_t i = 0; i < levels.size(); ++i) {
        const Button* button = levels[i]->GetComponent<Button>();
        if (!button) continue;  // UnlockLevelsChecker and CheckForLevelUnlock say so
        const bool locked = !button->interactable;
        if (SceneObject* lock = levels[i]->FindChild("Lock")) lock->SetActive(locked);
        // With UnlockActivity at 3 and buttons 0 to 3 interactable, levels 0 to 2 show the tick, 3
        // shows neither mark, and 4 onwards show the lock.
        if (SceneObject* tick = levels[i]->FindChild("Tick")) tick->SetActive(!locked && static_cast<int>(i) < current);
    }
}

// Offers the advert on one level at a time: it returns after the first locked button, so levels
// open in order. When none is locked, nothing is added.
void ActivitySelection::CheckForLevelUnlock() {
    SceneObject* parent = ActivityParent.get();
    if (!parent) {
        log().Error("CheckForLevelUnlock: ActivityParent is not set");
        return;
    }
    const auto& levels = parent->children();
    for (size_t i = 0; i < levels.size(); ++i) {
        Button* level = levels[i]->GetComponent<Button>();
        if (!level) {
            log().Error("CheckForLevelUnlock: the button of level " + std::to_string(i) + " has no Button");
            continue;
        }
        if (level->interactable) continue;
        Button* templ = AdButton.get();
        if (!templ) {
            log().Error("CheckForLevelUnlock: AdButton is not set");
            return;
        }
        SceneObject* clone = engine().Instantiate(templ->object(), &level->object(), true);
        Button* shown = clone->GetComponent<Button>();
        // Remembered so that UnlockPetLevel can remove the copy once its level is open.
        btn1 = Ref<Button>(shown);
        if (!shown) {
            log().Error("CheckForLevelUnlock: the copy of AdButton has no Button");
            return;
        }
        // The clone lives under a level button and may outlast this script.
        const int index = static_cast<int>(i);
        shown->onClick.AddListener([self = Ref<ActivitySelection>(this), index] {
            ActivitySelection* screen = self.get();
            if (!screen) return;
            // A gate that was never set and one that has since gone are told apart: the first
            // unlocks directly, the second refuses, so losing the gate does not bypass the
            // question.
            if (!screen->Gate.table()) {  // a screen without a gate
                screen->UnlockPetLevel(index);
                return;
            }
            if (GrownUpGate* gate = screen->Gate.get()) {
                // The answer may come after this screen is gone, so the callback tests its own
                // reference again.
                gate->AskThen([self, index] {
                    if (ActivitySelection* passed = self.get()) passed->UnlockPetLevel(index);
                });
            } else {
                screen->log().Error("UnlockPetLevel: the grown-ups' gate is gone; the advert is not offered");
            }
        });
        return;
    }
}

void ActivitySelection::UnlockPetLevel(int levelIndex) {
    GameData* data = Record(engine(), "UnlockPetLevel");
    if (!data) return;
    LevelData* level = LevelAt(*data, levelIndex, log(), "UnlockPetLevel");
    if (!level) return;
    // Removed before CheckForLevelUnlock puts a new copy on the next locked level; otherwise the
    // old one would stay on the level just opened.
    if (Button* button = btn1.get()) engine().Destroy(&button->object());
    // Both values must change together, because UnlockLevelsChecker opens buttons only if the
    // entry at UnlockActivity is unlocked. An advert on level 4 sets 4, and the next offer moves
    // to level 5.
    data->UnlockActivity = levelIndex;
    level->Unlock = true;
    if (DataManager* dataManager = DataManager::Instance(engine())) dataManager->SaveAndLoad();  // replaces the record
    // These calls fetch the record again, so they see the reloaded one; data and level are no
    // longer usable here.
    UnlockLevelsChecker();
    MarkLevels();
    CheckForLevelUnlock();
    ScreenView("Press Video Ad Button To Unlock Level");
    // The level is granted before the advert, whatever the advert does.
    CallAds(engine(), "No rewarded ads", [](AdsLayer& ads) { ads.ShowRewardedVideo(); });
}

void ActivitySelection::selectLevel(int levelIndex) {
    GameData* data = Record(engine(), "selectLevel");
    if (!data) return;
    LevelData* level = LevelAt(*data, levelIndex, log(), "selectLevel");
    if (!level) return;
    // Set before loading starts, because ActivityManager reads this value to choose the activity
    // to start.
    data->Activity = levelIndex;
    levelLoadSelection(level->LevelSceneName);
}

void ActivitySelection::levelLoadSelection(std::string sceneName) {
    if (AudioMNGR* audio = AudioMNGR::Instance(engine())) audio->buttonClick();
    StartRoutine(loadLevel(std::move(sceneName)));
}

// The scene name is taken by value so that it lives in the routine across its waits; a reference
// could outlive the caller's string.
Routine ActivitySelection::loadLevel(std::string scene) {
    if (SceneObject* panel = loadingPanel.get()) panel->SetActive(true);
    // Gives the loading panel time on screen before the load begins.
    co_await WaitSeconds{1};
    std::shared_ptr<AsyncLoad> load = engine().sceneManager().LoadSceneAsync(scene, LoadMode::Single);
    // The bar value is progress divided by 0.9, so 0.45 sets 0.5 and 0.9 sets 1.
    while (!load->isDone()) {
        // The screen always scaled it this way; the slider clamps to its own range.
        if (Slider* bar = loadingBar.get()) bar->SetValue(load->progress() / 90 * 100);
        // Hands control back to the engine each frame; without it the loop would block the game
        // while waiting.
        co_await NextFrame{};
    }
    // Runs only after the load reports done, so the notice is given its final result.
    LoadFailureNotice{loadingPanel.get(), MessagePanel.get(), MessageText.get()}.HandBack(log(), "ActivitySelection",
                                                                                          *load);
}

void ActivitySelection::Rating() {
    CallAds(engine(), "Rating", [](AdsLayer& ads) { ads.ShowRatingPage(); });
}

// Screen views go to the log when no analytics sink is present.
void ActivitySelection::ScreenView(const char* name) {
    if (AnalyticsSink* sink = engine().analytics()) sink->ScreenView(name);
    else log().Info(std::string("Screen view: ") + name);
}

}  // namespace kh
