// The game's sound manager: win, lose, button, pick-up and purchase sounds, and the countdown timer.
#pragma once
#include <string>

#include "engine/audio/Audio.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"

namespace kh {

class AudioMNGR : public Script {
public:
    Ref<AudioSource> aud_Source;   // plays the results and the one-shots
    Ref<AudioSource> TimerSource;  // plays its own clip
    // Clip names in content/sounds.
    std::string win;
    std::string buttonclick;
    std::string lose;
    std::string PickAbleClip;
    std::string PurchasedSFX;

    // The first manager created; the slot is read as it is, never searched.
    static AudioMNGR* Instance(Engine& engine) { return engine.Statics<SingletonSlot<AudioMNGR>>()._Instance.get(); }

    void OnCreate() override;

    // Sets aud_Source's clip and plays it from the start, cutting a result still sounding.
    void activityWin();
    void HealthLose();
    // One-shots over whatever aud_Source plays.
    void buttonClick();
    void PickSFX();
    void Purchased();
    void PlayTimer();
    void StopTimer();

    static void Reflect(TypeBuilder<AudioMNGR>& t) {
        t.field("aud_Source", &AudioMNGR::aud_Source)
            .field("TimerSource", &AudioMNGR::TimerSource)
            .field("win", &AudioMNGR::win)
            .field("buttonclick", &AudioMNGR::buttonclick)
            .field("lose", &AudioMNGR::lose)
            .field("PickAbleClip", &AudioMNGR::PickAbleClip)
            .field("PurchasedSFX", &AudioMNGR::PurchasedSFX)
            .op("activityWin", &AudioMNGR::activityWin)
            .op("HealthLose", &AudioMNGR::HealthLose)
            .op("buttonClick", &AudioMNGR::buttonClick)
            .op("PickSFX", &AudioMNGR::PickSFX)
            .op("Purchased", &AudioMNGR::Purchased)
            .op("PlayTimer", &AudioMNGR::PlayTimer)
            .op("StopTimer", &AudioMNGR::StopTimer);
    }

private:
    void PlayResult(const char* op, const char* field, const std::string& name);
    void OneShot(const char* op, const char* field, const std::string& name);
    AudioSource* Source(const char* op, const Ref<AudioSource>& ref, const char* field);
    std::shared_ptr<const AudioClip> Clip(const char* op, const char* field, const std::string& name);
};

}  // namespace kh
