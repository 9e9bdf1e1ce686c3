// The sound manager's operations; every missing source or clip is skipped with one log line.
#include "game/audio/AudioMNGR.h"

namespace kh {

// Plays the game's sounds through two sources. Results go through PlayResult, which replaces the
// clip on aud_Source, while short effects go through OneShot, which plays over it. Both look up
// the source first and the clip second, and stop at the first one missing. The timer has a source
// of its own, so starting or stopping it leaves the other sounds alone. OnCreate offers this
// manager to the slot that Instance reads.
void AudioMNGR::OnCreate() { SetOnCreation(engine(), this); }

AudioSource* AudioMNGR::Source(const char* op, const Ref<AudioSource>& ref, const char* field) {
    AudioSource* source = ref.get();
    if (!source) log().Warning(std::string("AudioMNGR.") + op + ": no " + field + "; skipped");
    return source;
}

// Returns null, after logging why, for an empty name and for a failed lookup alike, so callers
// need only test the pointer.
std::shared_ptr<const AudioClip> AudioMNGR::Clip(const char* op, const char* field, const std::string& name) {
    if (name.empty()) {
        log().Warning(std::string("AudioMNGR.") + op + ": no '" + field + "' clip set; skipped");
        return nullptr;
    }
    std::string error;
    auto clip = engine().Service<AudioService>().clips().Get(name, error);
    if (!clip)
        log().Warning(std::string("AudioMNGR.") + op + ": '" + field + "' clip '" + name + "' skipped: " + error);
    return clip;
}

void AudioMNGR::PlayResult(const char* op, const char* field, const std::string& name) {
    AudioSource* source = Source(op, aud_Source, "aud_Source");
    if (!source) return;
    auto clip = Clip(op, field, name);
    if (!clip) return;
    // The clip has to be in place before Play, which takes no clip of its own.
    source->SetClip(std::move(clip));
    source->Play();
}

void AudioMNGR::OneShot(const char* op, const char* field, const std::string& name) {
    AudioSource* source = Source(op, aud_Source, "aud_Source");
    if (!source) return;
    if (auto clip = Clip(op, field, name)) source->PlayOneShot(clip);
}

void AudioMNGR::activityWin() { PlayResult("activityWin", "win", win); }
void AudioMNGR::HealthLose() { PlayResult("HealthLose", "lose", lose); }
void AudioMNGR::buttonClick() { OneShot("buttonClick", "buttonclick", buttonclick); }
void AudioMNGR::PickSFX() { OneShot("PickSFX", "PickAbleClip", PickAbleClip); }
void AudioMNGR::Purchased() { OneShot("Purchased", "PurchasedSFX", PurchasedSFX); }

void AudioMNGR::PlayTimer() {
    if (AudioSource* source = Source("PlayTimer", TimerSource, "TimerSource")) source->Play();
}

void AudioMNGR::StopTimer() {
    if (AudioSource* source = Source("StopTimer", TimerSource, "TimerSource")) source->Stop();
}

}  // namespace kh
