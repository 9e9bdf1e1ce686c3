// The settings panel: sound and music on/off and volume, text size and camera-turn speed. Applies the
// stored settings when its scene starts, and stores and applies each change at once.
#pragma once
#include "engine/reflect/EventList.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/core/GameSettings.h"

namespace kh {

class OrbitCamera;

class SettingsPanel : public Script {
public:
    Ref<SceneObject> Window;  // what Open shows and Close hides; the panel's own object stays active
    Ref<Text> SoundLabel;
    Ref<Image> SoundIcon;  // optional: shows the speaker on or crossed out
    Ref<Slider> SoundVolume;
    Ref<Text> MusicLabel;
    Ref<Slider> MusicVolume;
    Ref<Text> TextSizeLabel;
    Ref<Slider> TurnSpeed;
    EventList onChanged;  // after any setting changed, stored and applied

    void OnStart() override;

    void Open();
    void Close();
    void ToggleSound();
    void ToggleMusic();
    // Normal, large, extra large, then normal again.
    void NextTextSize();
    void SoundVolumeChanged();
    void MusicVolumeChanged();
    void TurnSpeedChanged();

    const GameSettings& settings() const { return settings_; }

    static void Reflect(TypeBuilder<SettingsPanel>& t) {
        t.field("Window", &SettingsPanel::Window)
            .field("SoundLabel", &SettingsPanel::SoundLabel)
            .field("SoundIcon", &SettingsPanel::SoundIcon)
            .field("SoundVolume", &SettingsPanel::SoundVolume)
            .field("MusicLabel", &SettingsPanel::MusicLabel)
            .field("MusicVolume", &SettingsPanel::MusicVolume)
            .field("TextSizeLabel", &SettingsPanel::TextSizeLabel)
            .field("TurnSpeed", &SettingsPanel::TurnSpeed)
            .field("onChanged", &SettingsPanel::onChanged)
            .op("Open", &SettingsPanel::Open)
            .op("Close", &SettingsPanel::Close)
            .op("ToggleSound", &SettingsPanel::ToggleSound)
            .op("ToggleMusic", &SettingsPanel::ToggleMusic)
            .op("NextTextSize", &SettingsPanel::NextTextSize)
            .op("SoundVolumeChanged", &SettingsPanel::SoundVolumeChanged)
            .op("MusicVolumeChanged", &SettingsPanel::MusicVolumeChanged)
            .op("TurnSpeedChanged", &SettingsPanel::TurnSpeedChanged);
    }

    // The master volume (unless the game is paused, which keeps it silent) and the text scale.
    static void Apply(Engine& engine, const GameSettings& settings);

private:
    void Changed();
    void ShowValues();
    void ApplyCamera();

    GameSettings settings_;
    Ref<OrbitCamera> camera_;
    float baseXSpeed_ = 0;  // the camera's turn speeds as the scene gave them
    float baseYSpeed_ = 0;
};

}  // namespace kh
