// The music player: one looping music voice whose volume moves towards its target at a rate of
// the whole range per fadeSeconds.
#include "game/audio/MusicPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/base/PrefsStore.h"
#include "game/world/DialogueManager.h"

namespace kh {

// Also run by audio() when the service is needed before it was looked up, so it must stay harmless
// to repeat.
void MusicPlayer::OnCreate() {
    audio_ = &engine().Service<AudioService>();
    dialogue_ = &engine().Statics<SingletonSlot<DialogueManager>>();
}

bool MusicPlayer::DialogueOpen() const {
    // Only the slot's address is cached. The manager in it is read on every call, so one that is
    // replaced or gone is noticed, and no manager counts as no dialogue.
    const DialogueManager* dialogue = dialogue_ ? dialogue_->_Instance.get() : nullptr;
    return dialogue && dialogue->isDialoging;
}

void MusicPlayer::OnStart() {
    started_ = true;
    Refresh();
}

void MusicPlayer::OnEnable() {
    // The player last switched on is the one the settings panel refreshes.
    engine().Statics<SingletonSlot<MusicPlayer>>()._Instance = Ref<MusicPlayer>(this);
    if (started_) Refresh();  // the first start waits for OnStart, after the scene is built
}

void MusicPlayer::RefreshCurrent(Engine& engine) {
    if (MusicPlayer* player = engine.Statics<SingletonSlot<MusicPlayer>>()._Instance.get();
        player && player->alive() && player->enabled())
        player->Refresh();
}

void MusicPlayer::Refresh() {
    PrefsStore& prefs = engine().prefs();
    // A preference that was never stored counts as music on.
    musicOn_ = prefs.GetInt(kMusicOnKey, 1) != 0;
    float volume = kDefaultMusicVolume;
    const std::string text = prefs.GetString(kMusicVolumeKey);
    if (!text.empty()) {
        char* end = nullptr;
        const float parsed = std::strtof(text.c_str(), &end);
        // The whole text must be a number: "abc" stops at its first character, "0.5x" leaves a
        // tail, and "nan" parses but is refused. Each keeps the default volume with a warning,
        // while an empty text keeps it silently.
        if (end == text.c_str() || *end != '\0' || std::isnan(parsed))
            log().Warning("MusicPlayer: preference " + std::string(kMusicVolumeKey) + " '" + text +
                          "' is not a number; using " + std::to_string(kDefaultMusicVolume));
        else volume = parsed;
    }
    audio().SetMusicVolume(volume);
    // A tune already playing is left alone, so moving the volume slider does not restart it.
    if (!musicOn_) StopTune();
    else if (!isPlaying()) Start();
}

void MusicPlayer::Duck(bool ducked) { ducked_ = ducked; }

float MusicPlayer::Target() const { return (ducked_ || DialogueOpen()) ? std::clamp(duckedVolume, 0.0f, 1.0f) : 1.0f; }

void MusicPlayer::Start() {
    if (!loaded_) {
        // Set before the lookup, so a missing or failed tune is not tried and logged again at
        // every Refresh.
        loaded_ = true;
        if (tune.empty()) log().Warning("MusicPlayer on '" + object().name + "': no tune set; playing nothing");
        else {
            std::string error;  // the clip cache logs a failed load once
            clip_ = audio().clips().Get(tune, error);
            if (!clip_)
                log().Warning("MusicPlayer on '" + object().name + "': tune '" + tune + "' not played: " + error);
        }
    }
    if (!clip_) return;
    // With a fade the voice starts silent and OnFrame raises it; without one it starts at its
    // target, already ducked if a dialogue is open.
    current_ = fadeSeconds > 0 ? 0.0f : Target();
    voice_ = audio().StartVoice(nullptr, clip_, current_, true, true, true);
}

void MusicPlayer::OnFrame() {
    if (!isPlaying()) return;
    const float target = Target();
    // Exact comparison is enough, because the min and max below land on the target itself instead
    // of stepping past it.
    if (current_ == target) return;
    const float dt = engine().time().unscaledDeltaTime;
    // Unscaled time keeps fades moving while the game's time scale is 0. With fadeSeconds 2 and a
    // frame of 0.1 s the step is 0.05, so ducking from 1 to 0.35 takes about 1.3 s, not the full
    // 2.
    const float step = fadeSeconds > 0 ? dt / fadeSeconds : 1.0f;
    current_ = current_ < target ? std::min(target, current_ + step) : std::max(target, current_ - step);
    audio().SetVoiceVolume(voice_, current_);
}

void MusicPlayer::StopTune() {
    if (voice_.id && audio_) audio_->StopVoice(voice_);
    // The emptied reference makes a second stop do nothing, as when OnDestroy follows OnDisable.
    voice_ = {};
}

void MusicPlayer::OnDisable() { StopTune(); }
void MusicPlayer::OnDestroy() { StopTune(); }

bool MusicPlayer::isPlaying() const { return voice_.id && audio_ && audio_->IsPlaying(voice_); }

}  // namespace kh
