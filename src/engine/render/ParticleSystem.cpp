// The particle simulation and the registry that steps it each frame.
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Engine.h"

namespace kh {

// Simulates particles in an array of at most kCapacity and steps the enabled systems in the Late
// phase. OnEnable joins the registry, whose callback runs Step; Step ages and moves the live
// particles, then has Emit add those the rate owes, while Play emits bursts directly. The first
// count_ slots are the live ones, in no fixed order. Whichever of system and registry is destroyed
// first clears the link between them.
ParticleSystem::~ParticleSystem() {
    // Engine teardown deletes objects without their hooks; the registry outlives them.
    if (registry_) registry_->Remove(*this);
}

void ParticleSystem::OnEnable() {
    engine().Service<ParticleSystemRegistry>().Add(*this);
    if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
    playing_ = false;
    count_ = 0;
    pending_ = 0;
    if (registry_) registry_->Remove(*this);
}

void ParticleSystem::Play() {
    // Playing again while already playing adds another burst but does not restart the clock.
    if (!playing_) {
        elapsed_ = 0;
        pending_ = 0;
    }
    playing_ = true;
    for (int i = 0; i < burstCount && count_ < kCapacity; ++i) Emit(0);
}

void ParticleSystem::Emit(float age) {
    if (count_ >= kCapacity) return;
    Random& random = engine().effectsRandom();
    // A direction within the cone about +Y, spread evenly over the cap.
    const float cosMax = std::cos(std::clamp(spread, 0.0f, 180.0f) * (glm::pi<float>() / 180));
    // Equal steps in y cover equal areas of a sphere, so directions do not crowd around the axis.
    // A spread of 90 draws y from 0 to 1, and 180 covers the whole sphere.
    const float y = random.Range(cosMax, 1.0f);
    const float around = random.Range(0.0f, 2 * glm::pi<float>());
    // Rounding could push y * y just above 1, and the root of a negative number would be NaN.
    const float ringRadius = std::sqrt(std::max(0.0f, 1 - y * y));
    const Vec3 dir(ringRadius * std::cos(around), y, ringRadius * std::sin(around));
    Particle& particle = particles_[static_cast<size_t>(count_++)];
    const float slower = std::clamp(speedVariation, 0.0f, 1.0f);
    // A variation of 0.25 gives 75 to 100 percent of the start speed.
    particle.velocity = dir * (startSpeed * (slower > 0 ? 1 - random.Range(0.0f, slower) : 1.0f));
    particle.position = transform().position() + particle.velocity * age;
    particle.velocity.y -= gravity * age;
    particle.age = age;
    // Kept above zero because ColorOf and SizeOf divide by it.
    particle.lifetime = std::max(startLifetime, 0.001f);
    particle.color = palette.empty() ? startColor
                                     : palette[static_cast<size_t>(random.Range(0, static_cast<int>(palette.size())))];
}

void ParticleSystem::Step(float dt) {
    if (dt < 0 || !std::isfinite(dt)) return;
    // Age and move the live ones; a dead one takes the last one's place.
    for (int i = 0; i < count_;) {
        Particle& particle = particles_[static_cast<size_t>(i)];
        particle.age += dt;
        if (particle.age >= particle.lifetime) {
            particle = particles_[static_cast<size_t>(--count_)];
            continue;
        }
        particle.velocity.y -= gravity * dt;
        particle.position += particle.velocity * dt;
        ++i;
    }
    // Tested only after the loop above, so particles already out finish their lives once emission
    // has ended.
    if (!playing_) return;
    float emitTime = dt;
    if (!loop) {
        // Only the part of the frame within the duration emits: with 0.95 of 1 second elapsed and
        // a step of 0.1, that is 0.05.
        emitTime = std::min(dt, std::max(0.0f, duration - elapsed_));
        elapsed_ += dt;
    }
    if (emissionRate > 0) {
        // The fraction carries over, so 30 a second at 60 frames a second emits one every second
        // frame.
        pending_ += emissionRate * emitTime;
        // Each one owed is as old as the time since it was due, so a long frame does not bunch them.
        while (pending_ >= 1) {
            pending_ -= 1;
            // At 100 a second, a looping frame of 0.035 owes 3.5 and emits at ages 0.025, 0.015
            // and 0.005, keeping half. Those that find no room or have outlived their lifetime are
            // dropped, not owed again.
            const float age = pending_ / emissionRate + (dt - emitTime);
            if (count_ < kCapacity && age < startLifetime) Emit(age);
        }
    }
    if (!loop && elapsed_ >= duration) playing_ = false;
}

Color ParticleSystem::ColorOf(const Particle& particle) const {
    Color color = particle.color;
    color.a *= std::clamp(1 - particle.age / particle.lifetime, 0.0f, 1.0f);
    return color;
}

float ParticleSystem::SizeOf(const Particle& particle) const {
    const float f = std::clamp(particle.age / particle.lifetime, 0.0f, 1.0f);
    // The end size is a multiple of the start size: 2 with an end of 0.5 is 1.5 halfway through.
    return startSize * (1 + (endSize - 1) * f);
}

ParticleSystemRegistry::ParticleSystemRegistry(Engine& engine) {
    // The callback captures this registry, so the registry must exist whenever the phase runs.
    engine.AddSystem(Phase::Late, [this](Engine& e) {
        const float dt = e.time().deltaTime;
        for (ParticleSystem* s : systems_)
            if (s->object().activeInHierarchy()) s->Step(dt);
    });
}

ParticleSystemRegistry::~ParticleSystemRegistry() {
    // Unlinked so that a system destroyed later does not call into a registry that is gone.
    for (ParticleSystem* s : systems_) s->registry_ = nullptr;
    systems_.Clear();
}

void ParticleSystemRegistry::Add(ParticleSystem& system) {
    if (system.registry_) return;
    system.registry_ = this;
    systems_.Add(system);
}

void ParticleSystemRegistry::Remove(ParticleSystem& system) {
    if (system.registry_ == this) systems_.Remove(system);
    system.registry_ = nullptr;
    system.slot_ = -1;
}

}  // namespace kh
