// The HUD's operations and its per-frame fade of the controls.
#include "game/activities/UIManager.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/Audio.h"
#include "engine/base/PrefsStore.h"
#include "engine/input/Input.h"
#include "game/activities/Activity.h"
#include "game/activities/ActivityManager.h"
#include "game/ads/AdsCalls.h"
#include "game/audio/AudioMNGR.h"
#include "game/core/ControllerInputManager.h"
#include "game/core/DataManager.h"
#include "game/core/GameManager.h"
#include "game/core/GameSettings.h"
#include "game/core/LoadFailureNotice.h"

namespace kh {

namespace {
// Moves by at most maxDelta and lands exactly on the target once it is within reach, so a fade
// cannot overshoot or jitter around its end. From 0.95 toward 1 with a step of 0.1 it returns 1;
// from 0.5 it returns 0.6. A step of 0 leaves the value where it is.
float MoveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}
}  // namespace

// A progress of 0.45 gives 0.5, and 0.9 or more gives a full bar.
float LoadingFraction(float progress) { return std::clamp(progress / 0.9f, 0.0f, 1.0f); }

// Rounds to the nearest whole number instead of cutting off: 0.6 gives 66.67 and shows "67%". The
// clamp in LoadingFraction keeps the text between "0%" and "100%".
std::string LoadingPercentText(float progress) {
    return std::to_string(static_cast<int>(std::lround(LoadingFraction(progress) * 100.0f))) + "%";
}

// The strings are separate from the C++ names, so renaming a member must leave its string alone or
// scene data that uses it no longer matches. MissionComplete, BackKey and GameScreenShown are not
// registered here; C++ code calls them directly.
void UIManager::Reflect(TypeBuilder<UIManager>& t) {
    ReflectHub(t)
        .field("ControlsGroup", &UIManager::ControlsGroup)
        .field("PlayerControls", &UIManager::PlayerControls)
        .field("CarControls", &UIManager::CarControls)
        .field("HUDIndicatorGroup", &UIManager::HUDIndicatorGroup)
        .field("PlayerCoinsTxt", &UIManager::PlayerCoinsTxt)
        .field("MissionRewardTxt", &UIManager::MissionRewardTxt)
        .field("MissionCompletePanel", &UIManager::MissionCompletePanel)
        .field("MissionFailedPanel", &UIManager::MissionFailedPanel)
        .field("NextLevel", &UIManager::NextLevel)
        .field("LastLevelBtn", &UIManager::LastLevelBtn)
        .field("TapButton", &UIManager::TapButton)
        .field("ProgressSlider", &UIManager::ProgressSlider)
        .field("TaskImage", &UIManager::TaskImage)
        .field("TaskPanel", &UIManager::TaskPanel)
        .field("TaskPanelBtn", &UIManager::TaskPanelBtn)
        .field("TaskDetails", &UIManager::TaskDetails)
        .field("TaskInfoArea", &UIManager::TaskInfoArea)
        .field("TaskInfoBtn", &UIManager::TaskInfoBtn)
        .field("ActionButton", &UIManager::ActionButton)
        .field("ActionButtonSprite", &UIManager::ActionButtonSprite)
        .field("TapButton1", &UIManager::TapButton1)
        .field("TapButton2", &UIManager::TapButton2)
        .field("CountDownTxt", &UIManager::CountDownTxt)
        .field("TimerTxt", &UIManager::TimerTxt)
        .field("RepCountAnimTxt", &UIManager::RepCountAnimTxt)
        .field("RepCountTxt", &UIManager::RepCountTxt)
        .field("TotalRepTxt", &UIManager::TotalRepTxt)
        .field("ExerciseInfoPanel", &UIManager::ExerciseInfoPanel)
        .field("Loading", &UIManager::Loading)
        .field("LoadingSlider", &UIManager::LoadingSlider)
        .field("LoadingText", &UIManager::LoadingText)
        .field("AlertPanel", &UIManager::AlertPanel)
        .field("AlertTxt", &UIManager::AlertTxt)
        .field("FinishLook", &UIManager::FinishLook)
        .field("FinishMessage", &UIManager::FinishMessage)
        .field("PauseButton", &UIManager::PauseButton)
        .field("PausePanel", &UIManager::PausePanel)
        .field("SettingsWindow", &UIManager::SettingsWindow)
        .field("CutsceneHidden", &UIManager::CutsceneHidden)
        .field("GameScreenHidden", &UIManager::GameScreenHidden)
        .op("Init", &UIManager::Init)
        .op("SetCoins", &UIManager::SetCoins)
        .op("DoubleReward", &UIManager::DoubleReward)
        .op("MissionFailed", &UIManager::MissionFailed)
        .op("NextLevelLoad", &UIManager::NextLevelLoad)
        .op("Restart", &UIManager::Restart)
        .op("SkipLevel", &UIManager::SkipLevel)
        .op("LoadScene", &UIManager::LoadScene)
        .op("LoadingScene", &UIManager::LoadingScene)
        .op("Focus", &UIManager::Focus)
        .op("HudFader", &UIManager::HudFader)
        .op("TickUpdate", &UIManager::TickUpdate)
        .op("ActiveAlertPanel", &UIManager::ActiveAlertPanel)
        .op("ShowFinishButton", &UIManager::ShowFinishButton)
        .op("FinishPressed", &UIManager::FinishPressed)
        .op("Pause", &UIManager::Pause)
        .op("Resume", &UIManager::Resume)
        .op("CutscenePlaying", &UIManager::CutscenePlaying)
        .op("StartCountDown", &UIManager::StartCountDown)
        .op("ExerciseStartInfo", &UIManager::ExerciseStartInfo)
        .op("RepCountAnim", &UIManager::RepCountAnim);
}

void UIManager::Init() {
    gameManager = Ref<GameManager>(GameManager::Instance(engine()));
    // Found once here for StartCountDown, which shows its text without the punch when the label
    // has no tween.
    if (RichText* countdown = CountDownTxt.get()) TweenTimertxt = Ref<Tween>(countdown->object().GetComponent<Tween>());
    SetCoins(0);  // shows the balance, and saves what the last scene changed
    // Starts invisible, so HudFader brings the controls in gradually over the first frames.
    if (CanvasGroup* controls = ControlsGroup.get()) controls->alpha = 0;
}

// The argument is an amount to pay in, not a new balance, which is why Init can pass 0 just to
// refresh the label.
void UIManager::SetCoins(int coins) {
    if (DataManager* dataManager = DataManager::Instance(engine())) dataManager->SetCoins(coins, PlayerCoinsTxt.get());
    else log().Error("UIManager: no DataManager to pay coins into");
}

// The coins are paid in before the advert is asked for, so the reward does not depend on the
// advert layer. On the last level the next button is switched off, since NextLevelLoad would have
// nothing to load.
void UIManager::MissionComplete(int Coins, bool levelLast) {
    if (Button* next = NextLevel.get()) next->object().SetActive(!levelLast);
    if (SceneObject* panel = MissionCompletePanel.get()) panel->SetActive(true);
    if (Text* reward = MissionRewardTxt.get()) reward->text = "X" + std::to_string(Coins);
    SetCoins(Coins);
    Focus(true);
    if (AudioMNGR* audio = AudioMNGR::Instance(engine())) audio->activityWin();
    CallAds(engine(), "No interstitial ads", [](AdsLayer& ads) { ads.ShowInterstitial(); });
}

void UIManager::DoubleReward() {
    // The reward is read from the current activity, so that must still be set when this runs.
    // Without one the method stops before it changes the label, pays coins or calls the game
    // manager.
    ActivityManager* activities = ActivityManager::Instance(engine());
    Activity* current = activities ? activities->currentActivity.get() : nullptr;
    if (!current) {
        log().Error("UIManager: no current activity to double the reward of");
        return;
    }
    const int coins = current->Cash * 2;
    if (Text* reward = MissionRewardTxt.get()) reward->text = "X" + std::to_string(coins);
    if (DataManager* dataManager = DataManager::Instance(engine())) dataManager->SetCoins(coins, PlayerCoinsTxt.get());
    // Granted before the advert, whatever it does.
    if (GameManager* gm = GameManager::Instance(engine())) gm->RewardedAds();
}

// Focus stays on after this, so the controls remain faded out until something calls Focus(false).
void UIManager::MissionFailed() {
    if (SceneObject* panel = MissionFailedPanel.get()) panel->SetActive(true);
    Focus(true);
    if (AudioMNGR* audio = AudioMNGR::Instance(engine())) audio->HealthLose();
    CallAds(engine(), "No interstitial ads", [](AdsLayer& ads) { ads.ShowInterstitial(); });
}

void UIManager::NextLevelLoad() {
    DataManager* dataManager = DataManager::Instance(engine());
    if (!dataManager || !dataManager->Data) return;
    GameData& data = *dataManager->Data;
    // With five levels, Activity 4 gives 5, which is outside the table and refused. The check also
    // protects the table lookup below from a bad saved index.
    const int next = data.Activity + 1;
    // After the last level there is nothing to load: stay on the panel.
    if (next < 0 || next >= static_cast<int>(data.m_LevelsData.size())) {
        log().Error("There is no level after level " + std::to_string(data.Activity));
        return;
    }
    // The index moves before the load starts, so whatever reads the record while the new scene
    // comes up finds the new level. The old index travels with the routine: going from 3 to 4, a
    // failed load puts 3 back.
    const int current = data.Activity;
    data.Activity = next;
    // A next day that does not load leaves the player on this one: Again replays it.
    StartRoutine(LoadingRoutine(data.m_LevelsData[static_cast<size_t>(next)]->LevelSceneName, current));
}

// Reloads the scene of the current level. The index does not change, so it can use LoadingScene,
// which restores nothing on failure.
void UIManager::Restart() {
    DataManager* dataManager = DataManager::Instance(engine());
    if (!dataManager || !dataManager->Data) return;
    const GameData& data = *dataManager->Data;
    if (data.Activity < 0 || data.Activity >= static_cast<int>(data.m_LevelsData.size())) {
        log().Error("Restart: level " + std::to_string(data.Activity) + " is not in the level table");
        return;
    }
    LoadingScene(data.m_LevelsData[static_cast<size_t>(data.Activity)]->LevelSceneName);
}

void UIManager::SkipLevel() {
    if (ActivityManager* activities = ActivityManager::Instance(engine())) activities->CurrentActivityComplete();
}

void UIManager::LoadScene(std::string scene) { LoadingScene(std::move(scene)); }

// The -1 tells the routine that there is no level index to put back.
void UIManager::LoadingScene(std::string scene) { StartRoutine(LoadingRoutine(std::move(scene), -1)); }

// The scene name is taken by value because the routine outlives the call that started it; a
// reference could dangle after the first wait.
Routine UIManager::LoadingRoutine(std::string scene, int levelBefore) {
    // A load can be asked for while the game is paused at time scale 0, and that must not carry
    // over into the loading or the next scene.
    engine().time().timeScale = 1;
    if (SceneObject* cover = Loading.get()) cover->SetActive(true);
    // Kept in a member because PanelOpen and loading() read it: Pause is refused until it is done,
    // even if no cover is set.
    operation = engine().sceneManager().LoadSceneAsync(scene, LoadMode::Single);
    while (!operation->isDone()) {
        const float progress = operation->progress();
        // The slider and label are looked up again on each pass, since either may be destroyed
        // between frames.
        if (Slider* slider = LoadingSlider.get()) slider->SetValue(LoadingFraction(progress));
        if (RichText* label = LoadingText.get()) label->text = LoadingPercentText(progress);
        co_await NextFrame{};
    }
    // Only a true result goes on to restore the level index; otherwise the routine ends here.
    if (!LoadFailureNotice{Loading.get(), AlertPanel.get(), AlertTxt.get()}.HandBack(log(), "UIManager", *operation))
        co_return;
    // Level 0 is a valid index to restore, so only negative values mean none.
    if (levelBefore < 0) co_return;
    if (DataManager* dataManager = DataManager::Instance(engine()); dataManager && dataManager->Data)
        dataManager->Data->Activity = levelBefore;
}

// The game manager is told at once, while the visible fade follows in HudFader over the next
// frames.
void UIManager::Focus(bool focus) {
    isFocus = focus;
    if (GameManager* gm = GameManager::Instance(engine())) gm->SetControlls(!focus);
}

// The step is the frame time itself, so a full fade takes one second: a frame of 0.02 s moves
// alpha from 0.5 to 0.52. Either focus or an open game screen is enough to fade out, and both must
// be gone before the groups return.
void UIManager::HudFader() {
    const float step = engine().time().deltaTime;
    const float target = isFocus || !gameScreens_.empty() ? 0.0f : 1.0f;
    if (CanvasGroup* group = ControlsGroup.get()) group->alpha = MoveTowards(group->alpha, target, step);
    if (CanvasGroup* group = HUDIndicatorGroup.get()) group->alpha = MoveTowards(group->alpha, target, step);
}

void UIManager::ActiveAlertPanel(std::string Msg) {
    if (SceneObject* panel = AlertPanel.get()) panel->SetActive(true);
    if (Text* label = AlertTxt.get()) label->text = std::move(Msg);
}

void UIManager::ShowFinishButton() {
    Button* finish = TaskPanelBtn.get();
    if (!finish) {
        log().Error("UIManager: no TaskPanelBtn to finish the day with");
        return;
    }
    finish->interactable = true;
    // Undoes the half fade that FinishPressed leaves on the button.
    if (CanvasGroup* group = finish->object().GetComponent<CanvasGroup>()) group->alpha = 1;
    if (SceneObject* look = FinishLook.get()) look->SetActive(true);
    // FinishPressed later compares the alert's text with this same message to tell whether the
    // finish alert is still the one showing.
    ActiveAlertPanel(FinishMessage);
    // Stops an earlier pulse first, so calling this twice does not leave two routines playing the
    // same tween.
    StopRoutine(finishPulse_);
    Ref<Tween> pulse(finish->object().GetComponent<Tween>());
    if (pulse) finishPulse_ = StartRoutine(FinishPulse(pulse));
}

// Has no end of its own: it runs until its handle is stopped or the tween is gone, which is
// checked after each wait.
Routine UIManager::FinishPulse(Ref<Tween> pulse) {
    for (;;) {
        Tween* tween = pulse.get();
        if (!tween) co_return;
        tween->Play();
        co_await WaitSeconds{kFinishPulseEvery};
    }
}

void UIManager::FinishPressed() {
    StopRoutine(finishPulse_);
    finishPulse_ = {};
    if (Button* finish = TaskPanelBtn.get()) {
        finish->interactable = false;
        // The finish face covers the button's own image, so the whole button fades to show it is taken.
        if (CanvasGroup* group = finish->object().GetComponent<CanvasGroup>()) group->alpha = 0.5f;
    }
    // The finish alert only told the player to press it; an alert the press itself showed stays.
    Text* label = AlertTxt.get();
    if (SceneObject* alert = AlertPanel.get(); alert && label && label->text == FinishMessage) alert->SetActive(false);
}

// Uses activeInHierarchy, so a panel that is switched on under an inactive parent does not count.
// The pause panel is not in the list, as Pause and Resume track it through paused_.
bool UIManager::PanelOpen() const {
    const SceneObject* panels[] = {MissionCompletePanel.get(), MissionFailedPanel.get(), AlertPanel.get(),
                                   Loading.get()};
    for (const SceneObject* panel : panels)
        if (panel && panel->activeInHierarchy()) return true;
    return operation && !operation->isDone();
}

void UIManager::Pause() {
    // A second call must stop here, or it would save the paused time scale of 0 as the one to
    // return to and Resume would leave the game frozen.
    if (paused_) return;
    if (PanelOpen()) {
        log().Info("Pause refused: another panel is open");
        return;
    }
    paused_ = true;
    timeScaleBefore_ = engine().time().timeScale;
    engine().time().timeScale = 0;
    engine().Service<AudioService>().SetMasterVolume(0);
    GameManager* gm = GameManager::Instance(engine());
    if (ControllerInputManager* controls = gm ? gm->controller() : nullptr) {
        // Remembered instead of assumed true: if something else had already taken the controls
        // away, Resume must not hand them back.
        controlsBefore_ = controls->CanControl;
        controls->CanControl = false;
    }
    if (SceneObject* panel = PausePanel.get()) panel->SetActive(true);
    else log().Error("UIManager: no PausePanel to show");
    if (SceneObject* button = PauseButton.get()) button->SetActive(false);
    log().Info("Game paused");
}

void UIManager::Resume() {
    if (!paused_) return;
    paused_ = false;
    // Returns to the scale saved by Pause, so a game that ran at 0.5 goes on at 0.5, not at 1.
    engine().time().timeScale = timeScaleBefore_;
    // The settings may have changed the sound while paused.
    engine().Service<AudioService>().SetMasterVolume(GameSettings::Load(engine().prefs(), log()).SoundLevel());
    GameManager* gm = GameManager::Instance(engine());
    if (ControllerInputManager* controls = gm ? gm->controller() : nullptr) controls->CanControl = controlsBefore_;
    if (SceneObject* panel = PausePanel.get()) panel->SetActive(false);
    // Closed along with the pause panel, so the settings do not stay over the running game when
    // Resume is called with them open.
    if (SceneObject* settings = SettingsWindow.get()) settings->SetActive(false);
    if (SceneObject* button = PauseButton.get()) button->SetActive(true);
    log().Info("Game resumed");
}

// One key release does one step. With the settings open over the pause panel, the first release
// closes the settings and the second resumes the game.
void UIManager::BackKey() {
    if (!input_) input_ = &engine().Service<Input>();
    if (!input_->GetKeyUp(KeyCode::Escape)) return;
    if (!paused_) Pause();
    else if (SceneObject* settings = SettingsWindow.get(); settings && settings->activeSelf())
        settings->SetActive(false);
    else Resume();
}

void UIManager::CutscenePlaying(bool on) {
    if (on == cutscene_) return;
    cutscene_ = on;
    HideObjects(CutsceneHidden, "CutsceneHidden", kHiddenByCutscene, on);
}

void UIManager::GameScreenShown(Canvas& screen, bool shown) {
    auto it = std::find_if(gameScreens_.begin(), gameScreens_.end(),
                           [&](const Ref<Canvas>& c) { return c.get() == &screen; });
    // Nothing to do when the canvas is already in the wanted state: shown twice, or hidden without
    // having been shown.
    if (shown == (it != gameScreens_.end())) return;
    // Read before the list changes, because the steps below need to know whether this call opens
    // the first screen.
    const bool wasOpen = !gameScreens_.empty();
    if (shown) gameScreens_.emplace_back(&screen);
    else gameScreens_.erase(it);
    // Drops canvases that were destroyed without reporting that they went, so they do not keep the
    // HUD hidden or get dereferenced in the loop below.
    std::erase_if(gameScreens_, [](const Ref<Canvas>& c) { return !c; });
    Canvas* hud = object().GetComponent<Canvas>();
    // Saved only for the first screen. Later the HUD already holds a raised order, and saving that
    // would lose its own.
    if (!wasOpen && hud) hudSortingOrder_ = hud->sortingOrder;
    if (gameScreens_.empty()) {
        if (hud) hud->sortingOrder = hudSortingOrder_;
        HideObjects(GameScreenHidden, "GameScreenHidden", kHiddenByGameScreen, false);
        return;
    }
    if (hud) {
        // Starts from the HUD's own order, so it is never lowered. With an own order of 5 and
        // screens at 3 and 10, the HUD goes to 11; when the screen at 10 closes, it returns to 5.
        int top = hudSortingOrder_;
        for (const Ref<Canvas>& c : gameScreens_) top = std::max(top, c->sortingOrder + 1);
        hud->sortingOrder = top;
    }
    if (!wasOpen) HideObjects(GameScreenHidden, "GameScreenHidden", kHiddenByGameScreen, true);
}

// A group rather than switching objects off: the game may show or hide them meanwhile (a task ticked,
// the pause button back after a pause) and that must neither show them early nor be undone at the end.
void UIManager::HideObjects(const std::vector<Ref<SceneObject>>& objects, const char* listName, HideReason reason,
                            bool hide) {
    // Showing again works from the saved entries and ignores the objects list, so whatever was
    // hidden for this reason is found even if the list has changed since.
    if (!hide) {
        for (HiddenGroup& h : hidden_) {
            if (!(h.reasons & reason)) continue;
            // Clears only this reason's bit. An object hidden by both holds 3: when the cutscene
            // ends, 2 is left and it stays hidden; when the game screen goes too, 0 is left and
            // its saved values return.
            h.reasons &= static_cast<uint8_t>(~reason);
            if (h.reasons != 0) continue;
            if (CanvasGroup* group = h.group.get()) {
                group->alpha = h.alpha;
                group->interactable = h.interactable;
                group->blocksRaycasts = h.blocksRaycasts;
            }
        }
        // Removed after the loop, since erasing inside it would invalidate the iteration. Entries
        // whose group was destroyed go as well.
        std::erase_if(hidden_, [](const HiddenGroup& h) { return h.reasons == 0; });
        return;
    }
    hidden_.reserve(hidden_.size() + objects.size());
    for (size_t i = 0; i < objects.size(); ++i) {
        SceneObject* object = objects[i].get();
        if (!object) {
            log().Error("UIManager: " + std::string(listName) + " entry " + std::to_string(i) +
                        " names no object; left as it is");
            continue;
        }
        CanvasGroup* group = object->GetComponent<CanvasGroup>();
        // The added group stays on the object after it is shown again, and the next hide reuses
        // it.
        if (!group) group = object->AddComponent<CanvasGroup>();
        auto held = std::find_if(hidden_.begin(), hidden_.end(),
                                 [&](const HiddenGroup& h) { return h.group.get() == group; });
        // An object already hidden must only gain a reason. Saving it a second time would record
        // alpha 0 as its normal look, and it would come back invisible.
        if (held != hidden_.end()) {
            held->reasons |= reason;
            continue;
        }
        // The values are saved before the lines below overwrite them.
        hidden_.push_back({Ref<CanvasGroup>(group), group->alpha, group->interactable, group->blocksRaycasts, reason});
        group->alpha = 0;
        group->interactable = false;
        group->blocksRaycasts = false;
    }
}

// The label is switched on before its tweens restart, and nothing here switches it off again.
void UIManager::StartCountDown(std::string text) {
    RichText* label = CountDownTxt.get();
    if (!label) return;
    label->object().SetActive(true);
    label->text = std::move(text);
    if (Tween* tween = TweenTimertxt.get()) RestartTweens(tween->object(), "PunchTxt");
}

// For 10 repetitions the two labels read "0" and "/10".
void UIManager::ExerciseStartInfo(int totalrep) {
    if (RichText* label = RepCountTxt.get()) label->text = "0";
    if (SceneObject* panel = ExerciseInfoPanel.get()) panel->SetActive(true);
    if (RichText* label = TotalRepTxt.get()) label->text = "/" + std::to_string(totalrep);
}

// Shows the new number at once on the animated label, while the running count follows a second
// later through RepCount. The count is updated even when there is no animated label.
void UIManager::RepCountAnim(int rep) {
    if (RichText* label = RepCountAnimTxt.get()) {
        label->object().SetActive(true);
        label->text = std::to_string(rep);
        RestartTweens(label->object(), "Repcount");
    }
    StartRoutine(RepCount(rep));
}

// Each call runs its own wait with its own score, so quick repetitions do not cancel each other
// and each writes its number in turn.
Routine UIManager::RepCount(int score) {
    co_await WaitSeconds{1};
    if (RichText* label = RepCountTxt.get()) label->text = std::to_string(score);
}

float UIManager::BoolFloat(bool Value, float PositiveValue, float NegativeValue) const {
    return Value ? PositiveValue : NegativeValue;
}

// Only closeness to PositiveValue counts and the last parameter is ignored: with 1 and 0 as the
// pair, a value of 0.5 gives false just as 0 does.
bool UIManager::FloatBool(float value, float PositiveValue, float) const { return Approximately(value, PositiveValue); }

}  // namespace kh
