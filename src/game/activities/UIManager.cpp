// The HUD's operations and its per-frame fade of the controls.
#include "game/activities/UIManager.h"

#include <cmath>

#include "game/activities/Activity.h"
#include "game/activities/ActivityManager.h"
#include "game/ads/AdsCalls.h"
#include "game/audio/AudioMNGR.h"
#include "game/core/DataManager.h"
#include "game/core/GameManager.h"

namespace kh {

namespace {
float MoveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}
}  // namespace

float LoadingFraction(float progress) { return std::clamp(progress / 0.9f, 0.0f, 1.0f); }

std::string LoadingPercentText(float progress) {
    return std::to_string(static_cast<int>(std::lround(LoadingFraction(progress) * 100.0f))) + "%";
}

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
        .op("StartCountDown", &UIManager::StartCountDown)
        .op("ExerciseStartInfo", &UIManager::ExerciseStartInfo)
        .op("RepCountAnim", &UIManager::RepCountAnim);
}

void UIManager::Init() {
    gameManager = Ref<GameManager>(GameManager::Instance(engine()));
    if (RichText* t = CountDownTxt.get()) TweenTimertxt = Ref<Tween>(t->object().GetComponent<Tween>());
    SetCoins(0);  // shows the balance, and saves what the last scene changed
    if (CanvasGroup* g = ControlsGroup.get()) g->alpha = 0;
}

void UIManager::SetCoins(int c) {
    if (DataManager* dm = DataManager::Instance(engine())) dm->SetCoins(c, PlayerCoinsTxt.get());
    else log().Error("UIManager: no DataManager to pay coins into");
}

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
    ActivityManager* am = ActivityManager::Instance(engine());
    Activity* current = am ? am->currentActivity.get() : nullptr;
    if (!current) {
        log().Error("UIManager: no current activity to double the reward of");
        return;
    }
    const int coins = current->Cash * 2;
    if (Text* reward = MissionRewardTxt.get()) reward->text = "X" + std::to_string(coins);
    if (DataManager* dm = DataManager::Instance(engine())) dm->SetCoins(coins, PlayerCoinsTxt.get());
    // Granted before the advert, whatever it does.
    if (GameManager* gm = GameManager::Instance(engine())) gm->RewardedAds();
}

void UIManager::MissionFailed() {
    if (SceneObject* panel = MissionFailedPanel.get()) panel->SetActive(true);
    Focus(true);
    if (AudioMNGR* audio = AudioMNGR::Instance(engine())) audio->HealthLose();
    CallAds(engine(), "No interstitial ads", [](AdsLayer& ads) { ads.ShowInterstitial(); });
}

void UIManager::NextLevelLoad() {
    DataManager* dm = DataManager::Instance(engine());
    if (!dm || !dm->Data) return;
    GameData& d = *dm->Data;
    const int next = d.Activity + 1;
    // After the last level there is nothing to load: stay on the panel.
    if (next < 0 || next >= static_cast<int>(d.m_LevelsData.size())) {
        log().Error("There is no level after level " + std::to_string(d.Activity));
        return;
    }
    d.Activity = next;
    LoadingScene(d.m_LevelsData[static_cast<size_t>(next)]->LevelSceneName);
}

void UIManager::Restart() {
    DataManager* dm = DataManager::Instance(engine());
    if (!dm || !dm->Data) return;
    const GameData& d = *dm->Data;
    if (d.Activity < 0 || d.Activity >= static_cast<int>(d.m_LevelsData.size())) {
        log().Error("Restart: level " + std::to_string(d.Activity) + " is not in the level table");
        return;
    }
    LoadingScene(d.m_LevelsData[static_cast<size_t>(d.Activity)]->LevelSceneName);
}

void UIManager::SkipLevel() {
    if (ActivityManager* am = ActivityManager::Instance(engine())) am->CurrentActivityComplete();
}

void UIManager::LoadScene(std::string str) { LoadingScene(std::move(str)); }

void UIManager::LoadingScene(std::string scene) { StartRoutine(LoadingRoutine(std::move(scene))); }

Routine UIManager::LoadingRoutine(std::string scene) {
    engine().time().timeScale = 1;
    if (SceneObject* l = Loading.get()) l->SetActive(true);
    operation = engine().sceneManager().LoadSceneAsync(scene, LoadMode::Single);
    while (!operation->isDone()) {
        const float p = operation->progress();
        if (Slider* s = LoadingSlider.get()) s->SetValue(LoadingFraction(p));
        if (RichText* t = LoadingText.get()) t->text = LoadingPercentText(p);
        co_await NextFrame{};
    }
}

void UIManager::Focus(bool focus) {
    isFocus = focus;
    if (GameManager* gm = GameManager::Instance(engine())) gm->SetControlls(!focus);
}

void UIManager::HudFader() {
    const float step = engine().time().deltaTime;
    const float target = isFocus ? 0.0f : 1.0f;
    if (CanvasGroup* g = ControlsGroup.get()) g->alpha = MoveTowards(g->alpha, target, step);
    if (CanvasGroup* g = HUDIndicatorGroup.get()) g->alpha = MoveTowards(g->alpha, target, step);
}

void UIManager::ActiveAlertPanel(std::string Msg) {
    if (SceneObject* p = AlertPanel.get()) p->SetActive(true);
    if (Text* t = AlertTxt.get()) t->text = std::move(Msg);
}

void UIManager::StartCountDown(std::string s) {
    RichText* t = CountDownTxt.get();
    if (!t) return;
    t->object().SetActive(true);
    t->text = std::move(s);
    if (Tween* tween = TweenTimertxt.get()) RestartTweens(tween->object(), "PunchTxt");
}

void UIManager::ExerciseStartInfo(int totalrep) {
    if (RichText* t = RepCountTxt.get()) t->text = "0";
    if (SceneObject* p = ExerciseInfoPanel.get()) p->SetActive(true);
    if (RichText* t = TotalRepTxt.get()) t->text = "/" + std::to_string(totalrep);
}

void UIManager::RepCountAnim(int rep) {
    if (RichText* t = RepCountAnimTxt.get()) {
        t->object().SetActive(true);
        t->text = std::to_string(rep);
        RestartTweens(t->object(), "Repcount");
    }
    StartRoutine(RepCount(rep));
}

Routine UIManager::RepCount(int score) {
    co_await WaitSeconds{1};
    if (RichText* t = RepCountTxt.get()) t->text = std::to_string(score);
}

float UIManager::BoolFloat(bool Value, float PositiveValue, float NegativeValue) const {
    return Value ? PositiveValue : NegativeValue;
}

bool UIManager::FloatBool(float value, float PositiveValue, float) const { return Approximately(value, PositiveValue); }

}  // namespace kh
