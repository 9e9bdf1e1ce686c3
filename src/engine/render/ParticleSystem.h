// A particle effect: emits while playing; the window draws its particles as billboards.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "engine/base/Math.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Component.h"
#include "engine/scene/ComponentList.h"

namespace kh {

class Engine;
class ParticleSystemRegistry;

// One live particle, in world space.
struct Particle {
    Vec3 position{0};
    Vec3 velocity{0};
    float age = 0;
    float lifetime = 1;
    Color color{1, 1, 1, 1};  // before the fade with age
};

// Particles leave the object's position in an upward cone at startSpeed and fade out over
// startLifetime. A fixed pool: when it is full, emission waits for a particle to die. A burst
// (burstCount) throws that many out at once on every Play, for confetti, sparkles and dust.
class ParticleSystem : public Component {
public:
    static constexpr int kCapacity = 64;
    static constexpr float kConeHalfAngle = 0.45f;  // radians from straight up

    bool playOnAwake = true;
    bool loop = true;
    float duration = 1;       // seconds of one cycle; without loop, emission ends after one
    float emissionRate = 10;  // particles per second
    float startLifetime = 1;
    float startSpeed = 1;
    float startSize = 0.2f;
    Color startColor{1, 1, 1, 1};
    int burstCount = 0;                         // particles thrown out at once by each Play
    float gravity = 0;                          // downward pull, units per second squared
    float endSize = 1;                          // size at the end of a particle's life, times startSize
    float spread = kConeHalfAngle * 57.29578f;  // cone half-angle from straight up, degrees
    float speedVariation = 0;                   // 0..1: each particle's speed is up to this much slower
    std::vector<Color> palette;                 // each particle takes one at random; empty: startColor

    ParticleSystem() = default;
    // A copy starts with no particles and outside the registry.
    ParticleSystem(const ParticleSystem& other)
        : Component(other),
          playOnAwake(other.playOnAwake),
          loop(other.loop),
          duration(other.duration),
          emissionRate(other.emissionRate),
          startLifetime(other.startLifetime),
          startSpeed(other.startSpeed),
          startSize(other.startSize),
          startColor(other.startColor),
          burstCount(other.burstCount),
          gravity(other.gravity),
          endSize(other.endSize),
          spread(other.spread),
          speedVariation(other.speedVariation),
          palette(other.palette) {}
    ~ParticleSystem() override;

    void OnEnable() override;
    void OnDisable() override;
    // Starts emitting (again, from the start of a cycle when stopped) and throws out a burst.
    void Play();
    // Ends emission; the particles already out live their lifetimes.
    void Stop() { playing_ = false; }
    bool isPlaying() const { return playing_; }

    // Advances the live particles by dt seconds and emits while playing.
    void Step(float dt);
    // The live particles are the first particleCount() of particles().
    int particleCount() const { return count_; }
    const std::array<Particle, kCapacity>& particles() const { return particles_; }
    // The colour of a live particle, faded by its age.
    Color ColorOf(const Particle& particle) const;
    // The width of a live particle's quad, grown or shrunk toward endSize by its age.
    float SizeOf(const Particle& particle) const;

    static void Reflect(TypeBuilder<ParticleSystem>& t) {
        t.field("playOnAwake", &ParticleSystem::playOnAwake)
            .field("loop", &ParticleSystem::loop)
            .field("duration", &ParticleSystem::duration)
            .field("emissionRate", &ParticleSystem::emissionRate)
            .field("startLifetime", &ParticleSystem::startLifetime)
            .field("startSpeed", &ParticleSystem::startSpeed)
            .field("startSize", &ParticleSystem::startSize)
            .field("startColor", &ParticleSystem::startColor)
            .field("burstCount", &ParticleSystem::burstCount)
            .field("gravity", &ParticleSystem::gravity)
            .field("endSize", &ParticleSystem::endSize)
            .field("spread", &ParticleSystem::spread)
            .field("speedVariation", &ParticleSystem::speedVariation)
            .field("palette", &ParticleSystem::palette)
            .op("Play", &ParticleSystem::Play)
            .op("Stop", &ParticleSystem::Stop);
    }

private:
    friend class ParticleSystemRegistry;
    void Emit(float age);

    bool playing_ = false;
    float elapsed_ = 0;  // since Play, for a system that does not loop
    float pending_ = 0;  // emission owed, in particles
    int count_ = 0;
    std::array<Particle, kCapacity> particles_{};
    ParticleSystemRegistry* registry_ = nullptr;
    int32_t slot_ = -1;
};

// An engine service: the enabled particle systems, stepped once a frame (late, in scaled time) and
// read by whoever draws them.
class ParticleSystemRegistry {
public:
    explicit ParticleSystemRegistry(Engine& engine);
    ParticleSystemRegistry(const ParticleSystemRegistry&) = delete;
    ParticleSystemRegistry& operator=(const ParticleSystemRegistry&) = delete;
    ~ParticleSystemRegistry();

    // In no particular order: removing one moves the last into its place.
    const std::vector<ParticleSystem*>& systems() const { return systems_.items(); }

    void Add(ParticleSystem& system);
    void Remove(ParticleSystem& system);

private:
    ComponentList<ParticleSystem, &ParticleSystem::slot_> systems_{64};
};

}  // namespace kh
