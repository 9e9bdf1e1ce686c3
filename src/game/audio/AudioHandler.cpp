// The sound toggle's operations.
#include "game/audio/AudioHandler.h"

#include <type_traits>

#include "engine/audio/Audio.h"
#include "engine/base/PrefsStore.h"
#include "game/core/GameSettings.h"
#include "game/core/SettingsPanel.h"

namespace kh {

namespace {
// A button is switched through its object; a plain object directly.
template <class B>
void SetShown(B& target, bool shown) {
    // The branch not taken is discarded at compile time, so a SceneObject, which is switched
    // directly, never has to offer an object() call.
    if constexpr (std::is_same_v<B, SceneObject>) target.SetActive(shown);
    else target.object().SetActive(shown);
}
}  // namespace

void AudioHandler::OnStart() { CheckButtonStatus(); }

void AudioHandler::Show(ButtonRef& button, const char* field, bool shown) {
    // An unset button is logged and skipped rather than ending the update, so CheckButtonStatus
    // still switches the other one.
    auto* target = button.get();
    if (!target) {
        log().Warning(std::string("AudioHandler on '") + object().name + "': no " + field + " button; skipped");
        return;
    }
    SetShown(*target, shown);
}

void AudioHandler::CheckButtonStatus() {
    const bool soundOn = GameSettings::Load(engine().prefs(), log()).soundOn;
    Show(On, "On", !soundOn);
    Show(Off, "Off", soundOn);
}

void AudioHandler::Switch(bool soundOn) {
    GameSettings settings = GameSettings::Load(engine().prefs(), log());
    settings.soundOn = soundOn;
    // The loaded copy and the store are changed separately: Apply works from the copy, while
    // CheckButtonStatus loads the settings again, so this write must come before that call.
    engine().prefs().SetInt(GameSettings::kSoundOn, soundOn ? 1 : 0);
    SettingsPanel::Apply(engine(), settings);
    CheckButtonStatus();
}

void AudioHandler::SoundOn() { Switch(true); }

void AudioHandler::SoundOff() { Switch(false); }

}  // namespace kh
