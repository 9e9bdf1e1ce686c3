// The player's settings: their store, what bad stored values become, and the settings panel putting them to work.
#include "game/core/GameSettings.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/audio/Audio.h"
#include "engine/base/Log.h"
#include "engine/base/PrefsStore.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UIEventSystem.h"
#include "game/activities/UIManager.h"
#include "game/audio/MusicPlayer.h"
#include "game/core/SettingsPanel.h"
#include "support/ScratchDir.h"
#include "support/StoryWorld.h"

namespace kh {
namespace {

using story::StoryScene;
using story::StoryWorld;

// Settings are checked first on their own, as values that GameSettings saves to and loads from a
// PrefsStore, and then through the SettingsPanel of a running story scene. There a toggle or
// slider has to do two things at once: write the new value to the store and change the live
// service, be it sound, music, text scale or camera. Expected numbers come from the scene's own
// values, so a change to the camera rig's speeds changes the results wanted here. Stored settings
// must be on disk before StoryWorld::Start, since the scene takes them up as it starts.
TEST(GameSettings, NothingStoredGivesTheDefaultsAndSavedSettingsComeBackFromTheFile) {
    test::ScratchDir scratch{"settings"};
    Log log;
    {
        // The inner scope destroys this store before the file is opened again, so the values read
        // back come from the file and not from memory.
        PrefsStore prefs;
        ASSERT_TRUE(prefs.Open(scratch.path("prefs.db"), &log));
        const GameSettings defaults = GameSettings::Load(prefs, log);
        EXPECT_TRUE(defaults.soundOn);
        EXPECT_EQ(defaults.soundVolume, 1.0f);
        EXPECT_TRUE(defaults.musicOn);
        EXPECT_EQ(defaults.musicVolume, 0.7f);
        EXPECT_EQ(defaults.textSize, GameSettings::Normal);
        EXPECT_EQ(defaults.cameraTurnSpeed, 1.0f);

        GameSettings s;
        // Every field is moved off its default; one left unchanged would pass even if Save forgot
        // it.
        s.soundOn = false;
        s.soundVolume = 0.35f;
        s.musicOn = false;
        s.musicVolume = 0.05f;
        s.textSize = GameSettings::ExtraLarge;
        s.cameraTurnSpeed = 1.75f;
        s.Save(prefs);
    }
    PrefsStore reopened;
    ASSERT_TRUE(reopened.Open(scratch.path("prefs.db"), &log));
    const GameSettings back = GameSettings::Load(reopened, log);
    EXPECT_FALSE(back.soundOn);
    // An exact comparison, although 0.35 has no exact binary form: the stored text must read back
    // as the very same float.
    EXPECT_EQ(back.soundVolume, 0.35f);
    EXPECT_FALSE(back.musicOn);
    EXPECT_EQ(back.musicVolume, 0.05f);
    EXPECT_EQ(back.textSize, GameSettings::ExtraLarge);
    EXPECT_EQ(back.cameraTurnSpeed, 1.75f);
    // The level is 0 because sound is off, while the volume of 0.35 is kept for when it is turned
    // on again.
    EXPECT_EQ(back.SoundLevel(), 0.0f);
    EXPECT_EQ(reopened.GetString("MusicVolume"), "0.05");
    EXPECT_FALSE(log.ContainsSubstring("Settings:"));  // nothing was out of range
}

TEST(GameSettings, ABadStoredValueTakesItsDefaultWithAWarning) {
    struct Case {
        const char* key;
        const char* text;  // stored as a string, or null to store `number`
        int number;
        const char* warning;
    };
    // Text that is not a number is treated like a number out of range. NaN needs its own case,
    // since every ordered comparison with it is false and a plain test for below or above the
    // limits would let it through. For MusicOn the warning shows -1 rather than 'yes', because the
    // switch is read as an integer.
    const Case cases[] = {
        {"SoundVolume", "-0.5", 0, "Settings: stored SoundVolume '-0.5' is out of range; using 1"},
        {"SoundVolume", "loud", 0, "Settings: stored SoundVolume 'loud' is out of range; using 1"},
        {"MusicVolume", "1.5", 0, "Settings: stored MusicVolume '1.5' is out of range; using 0.7"},
        {"MusicVolume", "nan", 0, "Settings: stored MusicVolume 'nan' is out of range; using 0.7"},
        {"CameraTurnSpeed", "0", 0, "Settings: stored CameraTurnSpeed '0' is out of range; using 1"},
        {"TextSize", nullptr, 7, "Settings: stored TextSize '7' is out of range; using normal"},
        {"TextSize", nullptr, -1, "Settings: stored TextSize '-1' is out of range; using normal"},
        {"SoundOn", nullptr, 3, "Settings: stored SoundOn '3' is out of range; using on"},
        {"MusicOn", "yes", 0, "Settings: stored MusicOn '-1' is out of range; using on"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + (c.text ? c.text : std::to_string(c.number)));
        Log log;
        PrefsStore prefs;  // in memory
        if (c.text) prefs.SetString(c.key, c.text);
        else prefs.SetInt(c.key, c.number);
        const GameSettings s = GameSettings::Load(prefs, log);
        EXPECT_TRUE(log.Contains(c.warning));
        const GameSettings defaults;
        // All six fields are compared, so a bad value must also leave the other settings alone.
        EXPECT_EQ(s.soundOn, defaults.soundOn);
        EXPECT_EQ(s.soundVolume, defaults.soundVolume);
        EXPECT_EQ(s.musicOn, defaults.musicOn);
        EXPECT_EQ(s.musicVolume, defaults.musicVolume);
        EXPECT_EQ(s.textSize, defaults.textSize);
        EXPECT_EQ(s.cameraTurnSpeed, defaults.cameraTurnSpeed);
    }
}

// The story world's HUD carries the settings panel; a camera rig gives it turn speeds to scale.
const char* const kCameraRig = R"(
  {"id":"orbit","name":"PlayerCam","components":[
    {"type":"OrbitCamera","fields":{"priority":10,"follow":"#father",
      "xAxis":{"inputAxisName":"Mouse X","maxSpeed":300},"yAxis":{"value":0.5,"inputAxisName":"Mouse Y","maxSpeed":2}}}]},
  {"id":"rig","name":"CameraManager","components":[{"type":"CameraManager","fields":{"MainCamera":"#orbit:OrbitCamera"}}]},
  {"name":"Music","components":[{"type":"MusicPlayer","fields":{"tune":"music-home"}}]})";

TEST(SettingsPanel, ChangesAreStoredAndAppliedToSoundTextCameraAndTheHudSwitch) {
    StoryWorld w;
    ASSERT_TRUE(w.Start(StoryScene(kCameraRig)));
    Engine& e = w.engine();
    auto* panel = w.Get<SettingsPanel>("HUD/SettingsPanel");
    ASSERT_NE(panel, nullptr);
    auto* orbit = w.Get<OrbitCamera>("PlayerCam");
    AudioService& audio = e.Service<AudioService>();

    panel->Open();
    EXPECT_TRUE(w.Obj("HUD/SettingsPanel/Window")->activeSelf());

    panel->ToggleSound();
    EXPECT_EQ(audio.masterVolume(), 0.0f);
    // The fallback of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(e.prefs().GetInt("SoundOn", -1), 0);
    EXPECT_EQ(panel->SoundLabel->text, "Sound: Off");
    ASSERT_NE(panel->SoundIcon.get(), nullptr);
    EXPECT_EQ(panel->SoundIcon->sprite, "SoundOff");
    // The HUD works the other way round from the panel's icon: its SoundOn object is active while
    // the sound is off, and inactive again once sound is back on.
    EXPECT_TRUE(w.Obj("HUD/Sound/SoundOn")->activeSelf());  // the HUD's switch follows
    EXPECT_FALSE(w.Obj("HUD/Sound/SoundOff")->activeSelf());
    panel->ToggleSound();
    EXPECT_EQ(panel->SoundIcon->sprite, "SoundOn");
    panel->SoundVolume->SetValue(0.4f);
    EXPECT_EQ(audio.masterVolume(), 0.4f);
    EXPECT_FALSE(w.Obj("HUD/Sound/SoundOn")->activeSelf());

    // The scene's tune follows the music settings at once.
    auto* music = w.Get<MusicPlayer>("Music");
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->musicOn());
    panel->ToggleMusic();
    EXPECT_FALSE(music->musicOn());
    EXPECT_FALSE(music->isPlaying());
    // Moving the slider while music is off stores the volume but must not switch the music on, so
    // MusicOn is still 0. The 0.2 is what the audio service has after the next toggle.
    panel->MusicVolume->SetValue(0.2f);
    EXPECT_EQ(e.prefs().GetInt("MusicOn", -1), 0);
    EXPECT_EQ(e.prefs().GetString("MusicVolume"), "0.2");
    panel->ToggleMusic();
    EXPECT_TRUE(music->musicOn());
    EXPECT_EQ(e.Service<AudioService>().musicVolume(), 0.2f);
    panel->ToggleMusic();

    // Three steps go through Large and ExtraLarge and wrap round to Normal, so the loop ends where
    // it began.
    const float scales[] = {1.25f, 1.5f, 1.0f};
    for (float scale : scales) {
        panel->NextTextSize();
        EXPECT_EQ(e.Service<UIEventSystem>().textScale(), scale);
    }
    EXPECT_EQ(panel->TextSizeLabel->text, "Normal");

    panel->TurnSpeed->SetValue(1.5f);
    // The scene's speeds of 300 and 2 times 1.5 give 450 and 3. The next change gives 300 * 0.5 =
    // 150; scaling the current 450 would give 225, and the error would grow with each move of the
    // slider.
    EXPECT_EQ(orbit->xAxis.maxSpeed, 450.0f);
    EXPECT_EQ(orbit->yAxis.maxSpeed, 3.0f);
    panel->TurnSpeed->SetValue(0.5f);  // from the scene's speeds, not the last ones
    EXPECT_EQ(orbit->xAxis.maxSpeed, 150.0f);

    panel->Close();
    EXPECT_FALSE(w.Obj("HUD/SettingsPanel/Window")->activeSelf());
}

TEST(SettingsPanel, SettingsChangedWhilePausedKeepTheSoundSilentUntilResume) {
    StoryWorld w;
    // No camera rig this time, so the panel also has to work in a scene without an OrbitCamera.
    ASSERT_TRUE(w.Start(StoryScene("")));
    Engine& e = w.engine();
    UIManager* hud = UIManager::Instance(e);
    auto* panel = w.Get<SettingsPanel>("HUD/SettingsPanel");
    ASSERT_NE(panel, nullptr);
    hud->Pause();
    panel->Open();
    panel->SoundVolume->SetValue(0.6f);
    // Applying a setting must not undo the pause. The new volume waits until Resume, which has to
    // use 0.6 and not the level from before the pause.
    EXPECT_EQ(e.Service<AudioService>().masterVolume(), 0.0f);
    hud->Resume();
    EXPECT_EQ(e.Service<AudioService>().masterVolume(), 0.6f);
    EXPECT_FALSE(w.Obj("HUD/SettingsPanel/Window")->activeSelf());  // Resume closes it too
}

TEST(SettingsPanel, TheStoredSettingsApplyWhenTheSceneStarts) {
    StoryWorld w;
    // Written before the engine opens the store: the scene starts with them.
    GameSettings s;
    s.soundVolume = 0.5f;
    s.textSize = GameSettings::Large;
    s.cameraTurnSpeed = 2;
    {
        // The scope closes this store before the engine opens the same file in Start.
        Log log;
        PrefsStore prefs;
        ASSERT_TRUE(prefs.Open(w.data() + "/prefs.sqlite", &log));
        s.Save(prefs);
    }
    ASSERT_TRUE(w.Start(StoryScene(kCameraRig)));
    Engine& e = w.engine();
    EXPECT_EQ(e.Service<AudioService>().masterVolume(), 0.5f);
    EXPECT_EQ(e.Service<UIEventSystem>().textScale(), 1.25f);
    EXPECT_EQ(w.Get<OrbitCamera>("PlayerCam")->xAxis.maxSpeed, 600.0f);
    // The switches and the music volume were not set above, so the log line shows their defaults
    // beside the three changed values.
    EXPECT_GE(w.Line("Settings: sound on 0.5, music on 0.7, text Large, camera turn 2"), 0);
}

}  // namespace
}  // namespace kh
