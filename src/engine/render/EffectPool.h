// Short-lived effects without allocation: copies of effect templates kept at rest and lent out.
#pragma once
#include <array>
#include <vector>

#include "engine/base/Handle.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/SceneObject.h"

namespace kh {

class Engine;

// A burst takes a resting copy of its template (cloning one only when none rests), moves it under
// its parent, plays its particle systems and puts it back to rest, inactive, when its time is up.
// After the first bursts of each template no burst and no frame allocates.
class EffectPool {
public:
    static constexpr int kSystemsPerEffect = 4;  // particle systems played per copy; more are not played

    // Resting copies wait, inactive, under `restParent`.
    EffectPool(Engine& engine, SceneObject& restParent);
    EffectPool(const EffectPool&) = delete;
    EffectPool& operator=(const EffectPool&) = delete;

    // Makes `count` copies of `original` ahead of time, each activated once and put to rest, so
    // their first-use work is done.
    void Prewarm(const SceneObject& original, int count);
    // Plays a copy of `original` at `parent`'s origin, as its child, for `seconds` of scaled time.
    SceneObject* Play(const SceneObject& original, SceneObject& parent, float seconds);
    // Counts down the copies in use and puts back those whose time is up.
    void Step(float dt);
    // Puts back every copy in use at once.
    void RestAll();

    int inUse() const;
    int resting() const { return static_cast<int>(entries_.size()) - inUse(); }

private:
    struct Entry {
        Ref<SceneObject> original;
        Ref<SceneObject> copy;
        std::array<Ref<ParticleSystem>, kSystemsPerEffect> systems{};
        float left = 0;
        bool busy = false;
    };
    Entry* Take(const SceneObject& original);
    Entry* Make(const SceneObject& original);
    void Rest(Entry& entry);

    Engine& engine_;
    Ref<SceneObject> rest_;
    std::vector<Entry> entries_;
    std::vector<ParticleSystem*> found_;  // scratch for Make
};

}  // namespace kh
