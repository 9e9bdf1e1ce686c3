// The in-game HUD: coins, controls, task list, action and tap buttons, counters, alerts, mission panels, loading.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Tween.h"
#include "engine/ui/UIRect.h"
#include "game/core/HubManager.h"

namespace kh {

class GameManager;
class Input;

class UIManager : public HubManager<UIManager>, public IUpdateOptimizer {
public:
    Ref<CanvasGroup> ControlsGroup;
    Ref<SceneObject> PlayerControls;
    Ref<SceneObject> CarControls;
    Ref<CanvasGroup> HUDIndicatorGroup;
    Ref<Text> PlayerCoinsTxt;
    Ref<Text> MissionRewardTxt;
    Ref<SceneObject> MissionCompletePanel;
    Ref<SceneObject> MissionFailedPanel;
    Ref<Button> NextLevel;
    Ref<Button> LastLevelBtn;
    Ref<Button> TapButton;
    Ref<Slider> ProgressSlider;
    Ref<Image> TaskImage;
    Ref<SceneObject> TaskPanel;
    Ref<Button> TaskPanelBtn;
    Ref<SceneObject> TaskDetails;  // template of one task-list entry
    Ref<SceneObject> TaskInfoArea;
    Ref<Button> TaskInfoBtn;
    Ref<Button> ActionButton;
    std::vector<std::string> ActionButtonSprite;  // sprite names, indexed by ButtonSpriteType
    Ref<Button> TapButton1;
    Ref<Button> TapButton2;
    Ref<RichText> CountDownTxt;
    Ref<RichText> TimerTxt;
    Ref<RichText> RepCountAnimTxt;
    Ref<RichText> RepCountTxt;
    Ref<RichText> TotalRepTxt;
    Ref<SceneObject> ExerciseInfoPanel;
    Ref<SceneObject> Loading;
    Ref<Slider> LoadingSlider;
    Ref<RichText> LoadingText;
    Ref<SceneObject> AlertPanel;
    Ref<Text> AlertTxt;
    Ref<SceneObject> FinishLook;  // inactive child of TaskPanelBtn: the finish button's face
    Ref<SceneObject> PauseButton;
    Ref<SceneObject> PausePanel;
    Ref<SceneObject> SettingsWindow;  // opened over the pause panel; the back key closes it first
    // Hidden while a cutscene plays (the skip button is not among them), and shown again as they were
    // when it ends or is skipped.
    std::vector<Ref<SceneObject>> CutsceneHidden;
    // Hidden the same way while a mini-game's own screen shows (the pause button stays, drawn over it).
    std::vector<Ref<SceneObject>> GameScreenHidden;
    std::string FinishMessage = "All done! Tap Finish to end the day";

    // Seconds between two swells of the finish button.
    static constexpr float kFinishPulseEvery = 1.2f;

    // Set on creation when empty, and found on demand.
    static UIManager* Instance(Engine& engine) { return FindOnDemand<UIManager>(engine); }

    void OnEnable() override { AddUpdate(); }
    void OnDisable() override { RemoveUpdate(); }
    void AddUpdate() override { JoinTickUpdate(*this); }
    void RemoveUpdate() override { LeaveTickUpdate(*this); }
    void TickUpdate() override {
        HudFader();
        BackKey();
    }

    void Init();
    void SetCoins(int coins);
    void MissionComplete(int Coins, bool levelLast);
    void DoubleReward();
    void MissionFailed();
    void NextLevelLoad();
    void Restart();
    void SkipLevel();
    void LoadScene(std::string scene);
    void LoadingScene(std::string scene);
    void Focus(bool focus);
    void HudFader();
    void ActiveAlertPanel(std::string Msg);
    // Every task is done: TaskPanelBtn takes its finish look and pulses, and the alert says so.
    void ShowFinishButton();
    // The finish button was taken: it stops pulsing and takes no more presses.
    void FinishPressed();
    // Stops the game: time scale 0, sound silent, the father's controls off, the pause panel shown.
    // Refused while a scene loads or another panel is up.
    void Pause();
    // Puts back the time scale and controls the game had when it paused, and the sound the settings give.
    void Resume();
    // Escape (the phone's back key): pauses the game, closes the settings over the pause panel, or resumes.
    void BackKey();
    // A cutscene starts or ends: the HUD's CutsceneHidden objects go from the screen at once and take
    // no touches, then come back. They may be switched on and off meanwhile and still stay hidden.
    void CutscenePlaying(bool on);
    bool cutscenePlaying() const { return cutscene_; }
    // A mini-game's own canvas shows or goes: while any shows, the GameScreenHidden objects are hidden
    // and the HUD is drawn and hit above the highest such canvas, so the pause button and the mission
    // panels stay on top of the game. Showing the same canvas twice counts once.
    void GameScreenShown(Canvas& screen, bool shown);
    bool gameScreenOpen() const { return !gameScreens_.empty(); }
    void StartCountDown(std::string text);
    void ExerciseStartInfo(int totalrep);
    void RepCountAnim(int rep);
    float BoolFloat(bool Value, float PositiveValue, float NegativeValue) const;
    bool FloatBool(float value, float PositiveValue, float NegativeValue) const;

    bool isFocused() const { return isFocus; }
    bool isPaused() const { return paused_; }
    const AsyncLoad* loading() const { return operation.get(); }

    static void Reflect(TypeBuilder<UIManager>& t);

private:
    Routine RepCount(int score);
    // `levelBefore` >= 0: the level index to put back into the record if the load fails.
    Routine LoadingRoutine(std::string scene, int levelBefore);
    Routine FinishPulse(Ref<Tween> pulse);

    std::shared_ptr<AsyncLoad> operation;
    Ref<GameManager> gameManager;
    bool isFocus = false;
    [[maybe_unused]] int DoubleCoins = 0;  // kept as the HUD always had it; nothing reads it
    Ref<Tween> TweenTimertxt;
    RoutineHandle finishPulse_;
    // A panel that takes the screen (a mission panel, an alert, the loading cover) is up.
    bool PanelOpen() const;

    // What a hidden object's group held before it was hidden, and who hides it: an object may be hidden
    // by a cutscene and a game screen at once, and comes back only when neither does.
    enum HideReason : uint8_t { kHiddenByCutscene = 1, kHiddenByGameScreen = 2 };
    struct HiddenGroup {
        Ref<CanvasGroup> group;
        float alpha = 1;
        bool interactable = true;
        bool blocksRaycasts = true;
        uint8_t reasons = 0;
    };
    void HideObjects(const std::vector<Ref<SceneObject>>& objects, const char* listName, HideReason reason, bool hide);
    std::vector<HiddenGroup> hidden_;
    bool cutscene_ = false;
    std::vector<Ref<Canvas>> gameScreens_;
    int hudSortingOrder_ = 0;  // the HUD canvas's own order, put back when the last game screen goes

    bool paused_ = false;
    float timeScaleBefore_ = 1;
    bool controlsBefore_ = true;
    Input* input_ = nullptr;  // an engine service: lives as long as the engine
};

// The loading display: progress / 0.9, clamped, and its whole percentage.
float LoadingFraction(float progress);
// Takes the raw progress and applies LoadingFraction itself, so 0.45 gives 50%.
std::string LoadingPercentText(float progress);

}  // namespace kh
