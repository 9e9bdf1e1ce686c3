// The sound on/off toggle: two buttons, one shown for each state of the master volume.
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

    // Master volume exactly 1 shows Off; anything else shows On. The other button is left as is.
    void CheckButtonStatus();
    // Only from exactly 0: volume 1, On hidden, Off shown.
    void SoundOn();
    // Only from exactly 1: volume 0, On shown, Off hidden.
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
};

}  // namespace kh
