/*
 * Keeps one working copy of the settings and pushes it out to the sound service, the text scale,
 * the camera and the panel's own labels and sliders. At start the copy is loaded from the
 * preferences and the camera's own speeds are noted before they are scaled. After that each
 * control edits one value of the copy and ends in Changed, which saves it, applies it, redraws the
 * panel and tells the listeners last.
 */
#include "game/core/SettingsPanel.h"

#include <cmath>

#include "engine/audio/Audio.h"
#include "engine/base/PrefsStore.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/ui/UIEventSystem.h"
#include "game/activities/UIManager.h"
#include "game/audio/MusicPlayer.h"
#include "game/world/CameraManager.h"

namespace kh {

// Static, so it needs no panel in the scene. With no UIManager the game counts as not paused;
// during a pause only the text scale is set.
void SettingsPanel::Apply(Engine& engine, const GameSettings& settings) {
    const UIManager* hud = UIManager::Instance(engine);
    if (!hud || !hud->isPaused()) engine.Service<AudioService>().SetMasterVolume(settings.SoundLevel());
    engine.Service<UIEventSystem>().SetTextScale(settings.TextScale());
}

void SettingsPanel::OnStart() {
    settings_ = GameSettings::Load(engine().prefs(), log());
    if (CameraManager* cameras = CameraManager::Instance(engine())) camera_ = cameras->MainCamera;
    // The base speeds must be read before ApplyCamera runs, because it overwrites the same
    // maxSpeed values.
    if (OrbitCamera* orbit = camera_.get()) {
        baseXSpeed_ = orbit->xAxis.maxSpeed;
        baseYSpeed_ = orbit->yAxis.maxSpeed;
    }
    Apply(engine(), settings_);
    ApplyCamera();
    ShowValues();
    log().Info("Settings: " + settings_.Describe());
}

void SettingsPanel::ApplyCamera() {
    if (OrbitCamera* orbit = camera_.get()) {
        // Scales the stored base, not the current speed, so repeated changes do not pile up: a
        // base of 300 at setting 1.5 gives 450 however often this runs.
        orbit->xAxis.maxSpeed = baseXSpeed_ * settings_.cameraTurnSpeed;
        orbit->yAxis.maxSpeed = baseYSpeed_ * settings_.cameraTurnSpeed;
    }
}

void SettingsPanel::Open() {
    // Another panel (the HUD's sound switch) may have changed the store since.
    settings_ = GameSettings::Load(engine().prefs(), log());
    ShowValues();
    if (SceneObject* window = Window.get()) window->SetActive(true);
    else log().Error("SettingsPanel on '" + object().name + "': no Window to show");
}

void SettingsPanel::Close() {
    if (SceneObject* window = Window.get()) window->SetActive(false);
}

void SettingsPanel::ShowValues() {
    if (Text* label = SoundLabel.get()) label->text = settings_.soundOn ? "Sound: On" : "Sound: Off";
    if (Image* icon = SoundIcon.get()) icon->sprite = settings_.soundOn ? "SoundOn" : "SoundOff";
    if (Text* label = MusicLabel.get()) label->text = settings_.musicOn ? "Music: On" : "Music: Off";
    if (Text* label = TextSizeLabel.get()) label->text = GameSettings::TextSizeName(settings_.textSize);
    // Set without notifying, so that showing a value does not come back as a slider change and run
    // Changed again.
    if (Slider* slider = SoundVolume.get()) slider->SetValueWithoutNotify(settings_.soundVolume);
    if (Slider* slider = MusicVolume.get()) slider->SetValueWithoutNotify(settings_.musicVolume);
    if (Slider* slider = TurnSpeed.get()) slider->SetValueWithoutNotify(settings_.cameraTurnSpeed);
}

void SettingsPanel::Changed() {
    settings_.Save(engine().prefs());
    Apply(engine(), settings_);
    ApplyCamera();
    MusicPlayer::RefreshCurrent(engine());
    ShowValues();
    onChanged.Invoke();
}

void SettingsPanel::ToggleSound() {
    settings_.soundOn = !settings_.soundOn;
    Changed();
}

void SettingsPanel::ToggleMusic() {
    settings_.musicOn = !settings_.musicOn;
    Changed();
}

void SettingsPanel::NextTextSize() {
    // The remainder wraps the size after ExtraLarge round to 0.
    settings_.textSize = (settings_.textSize + 1) % (GameSettings::ExtraLarge + 1);
    Changed();
}

void SettingsPanel::SoundVolumeChanged() {
    // With no slider the volume keeps its value, yet Changed still saves and applies the copy.
    if (const Slider* slider = SoundVolume.get()) settings_.soundVolume = std::clamp(slider->value, 0.0f, 1.0f);
    Changed();
}

void SettingsPanel::MusicVolumeChanged() {
    if (const Slider* slider = MusicVolume.get()) settings_.musicVolume = std::clamp(slider->value, 0.0f, 1.0f);
    Changed();
}

void SettingsPanel::TurnSpeedChanged() {
    if (const Slider* slider = TurnSpeed.get())
        settings_.cameraTurnSpeed = std::clamp(slider->value, GameSettings::kMinTurnSpeed, GameSettings::kMaxTurnSpeed);
    Changed();
}

}  // namespace kh
