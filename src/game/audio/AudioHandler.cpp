// The sound toggle's operations.
#include "game/audio/AudioHandler.h"

#include <type_traits>

#include "engine/audio/Audio.h"

namespace kh {

namespace {
// A button is switched through its object; a plain object directly.
template <class B>
void SetShown(B& target, bool shown) {
    // The branch not taken is never instantiated for B. With a plain if, both calls would have to
    // compile for the same type.
    if constexpr (std::is_same_v<B, SceneObject>) target.SetActive(shown);
    else target.object().SetActive(shown);
}
}  // namespace

// The volume belongs to the audio service and may have changed before this object started, so the
// buttons are matched to it here.
void AudioHandler::OnStart() { CheckButtonStatus(); }

// The field name serves only the warning. A missing button does not stop the caller from switching
// the other one.
void AudioHandler::Show(ButtonRef& button, const char* field, bool shown) {
    auto* target = button.get();
    if (!target) {
        log().Warning(std::string("AudioHandler on '") + object().name + "': no " + field + " button; skipped");
        return;
    }
    SetShown(*target, shown);
}

void AudioHandler::CheckButtonStatus() {
    if (engine().Service<AudioService>().masterVolume() == 1.0f) Show(Off, "Off", true);
    else Show(On, "On", true);
}

void AudioHandler::SoundOn() {
    AudioService& audio = engine().Service<AudioService>();
    // When the sound is already on, this returns before touching the volume or the buttons.
    if (audio.masterVolume() != 0.0f) return;
    audio.SetMasterVolume(1);
    Show(On, "On", false);
    Show(Off, "Off", true);
}

void AudioHandler::SoundOff() {
    AudioService& audio = engine().Service<AudioService>();
    if (audio.masterVolume() != 1.0f) return;
    audio.SetMasterVolume(0);
    Show(On, "On", true);
    Show(Off, "Off", false);
}

}  // namespace kh
