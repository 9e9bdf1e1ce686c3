// The sound on/off toggle: two buttons, one shown for each state of the stored SoundOn setting.
#pragma once
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Button.h"

namespace kh {

class AudioHandler : public Script {
public:
    // Only the buttons' objects are switched on and off.
    using ButtonRef = Ref<Button>;
    ButtonRef On;   // shown while the sound is off: tapping it turns the sound on
    ButtonRef Off;  // shown while the sound is on

    void OnStart() override;

    // Sound on shows Off and hides On; sound off the other way round.
    void CheckButtonStatus();
    // Stores SoundOn and plays at the stored sound volume (silent while the game is paused).
    void SoundOn();
    // Stores SoundOn off and silences the sound.
    void SoundOff();

    static void Reflect(TypeBuilder<AudioHandler>& t) {
        t.field("On", &AudioHandler::On)
            .field("Off", &AudioHandler::Off)
            .op("CheckButtonStatus", &AudioHandler::CheckButtonStatus)
            .op("SoundOn", &AudioHandler::SoundOn)
            .op("SoundOff", &AudioHandler::SoundOff);
    }

private:
    void Show(ButtonRef& button, const char* field, bool shown);
    void Switch(bool soundOn);
};

}  // namespace kh
