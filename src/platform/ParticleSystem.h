// A particle effect: emits while playing; the window draws its particles as billboards.
#pragma once
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/TypeRegistry.h"

namespace kh {

// Holds the settings of an effect and one flag that says whether it plays. Enabling sets the flag
// when playOnAwake is true, disabling clears it, and Play and Stop change it directly. The flag is
// private, so callers read it through isPlaying, and it stays set until Stop or a disable clears
// it.
class ParticleSystem : public Component {
public:
    bool playOnAwake = true;
    bool loop = true;
    float duration = 1;      // seconds of one cycle
    float emissionRate = 10;  // particles per second
    float startLifetime = 1;
    float startSpeed = 1;
    float startSize = 0.2f;
    Color startColor{1, 1, 1, 1};

    void OnEnable() override {
        if (playOnAwake) Play();
    }
    // The earlier state is not kept: with playOnAwake false, an effect disabled while playing
    // stays stopped after enabling until Play is called.
    void OnDisable() override { playing_ = false; }
    void Play() { playing_ = true; }
    void Stop() { playing_ = false; }
    bool isPlaying() const { return playing_; }

    static void Reflect(TypeBuilder<ParticleSystem>& t) {
        t.field("playOnAwake", &ParticleSystem::playOnAwake)
            .field("loop", &ParticleSystem::loop)
            .field("duration", &ParticleSystem::duration)
            .field("emissionRate", &ParticleSystem::emissionRate)
            .field("startLifetime", &ParticleSystem::startLifetime)
            .field("startSpeed", &ParticleSystem::startSpeed)
            .field("startSize", &ParticleSystem::startSize)
            .field("startColor", &ParticleSystem::startColor)
            .op("Play", &ParticleSystem::Play)
            .op("Stop", &ParticleSystem::Stop);
    }

private:
    bool playing_ = false;
};

}  // namespace kh
