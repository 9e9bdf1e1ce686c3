// A scene's background tune: plays it looping as music, fades it in, ducks it under dialogue and
// follows the player's music preferences.
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "engine/audio/Audio.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"
#include "game/core/GameSettings.h"

namespace kh {

class DialogueManager;

class MusicPlayer : public Script {
public:
    // The settings panel writes these; the keys and the default are the settings' own.
    static constexpr std::string_view kMusicOnKey = GameSettings::kMusicOn;          // int 0/1, default 1
    static constexpr std::string_view kMusicVolumeKey = GameSettings::kMusicVolume;  // 0..1 as text
    static constexpr float kDefaultMusicVolume = GameSettings{}.musicVolume;

    // ---- Scene fields ----
    std::string tune;            // a clip in content/sounds ("music-home")
    float fadeSeconds = 1.0f;    // fade in on start, and the time any volume change takes
    float duckedVolume = 0.35f;  // the tune's volume while a dialogue is open or Duck(true)

    void OnCreate() override;
    void OnEnable() override;
    void OnStart() override;
    void OnFrame() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Reads MusicOn and MusicVolume again: starts, stops or re-levels the tune.
    void Refresh();
    // Refresh on the player switched on last, if it is still on: after the settings change.
    static void RefreshCurrent(Engine& engine);
    // Lowers the tune to duckedVolume (true) or back (false); an open dialogue ducks it as well.
    void Duck(bool ducked);

    bool isPlaying() const;
    // The tune's own volume now (before the music and master volumes), for tests and logs.
    float currentVolume() const { return current_; }
    bool musicOn() const { return musicOn_; }

    static void Reflect(TypeBuilder<MusicPlayer>& t) {
        t.field("tune", &MusicPlayer::tune)
            .field("fadeSeconds", &MusicPlayer::fadeSeconds)
            .field("duckedVolume", &MusicPlayer::duckedVolume)
            .op("Refresh", &MusicPlayer::Refresh)
            .op("Duck", &MusicPlayer::Duck);
    }

private:
    AudioService& audio() {
        if (!audio_) OnCreate();
        return *audio_;
    }
    bool DialogueOpen() const;
    void Start();
    void StopTune();
    float Target() const;

    // Looked up once: the frame reads them without a search.
    AudioService* audio_ = nullptr;
    const SingletonSlot<DialogueManager>* dialogue_ = nullptr;
    std::shared_ptr<const AudioClip> clip_;
    bool started_ = false;
    bool loaded_ = false;  // the tune was looked up (and a failure logged) once
    bool musicOn_ = true;
    bool ducked_ = false;
    float current_ = 0;
    AudioService::VoiceRef voice_;
};

}  // namespace kh
