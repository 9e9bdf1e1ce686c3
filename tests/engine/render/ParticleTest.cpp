// The particle simulation: emission at the rate while playing, lifetimes, the pool's bound, the cone, scaled time and
// seeded runs.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/ParticleSystem.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneLoader.h"
#include "engine/types/EngineTypes.h"

namespace kh {
namespace {

// Each test builds an Emitter, steps its engine by a fixed sixtieth of a second and then reads the
// particle system's count, particles or playing state. The fixed step turns frame counts into
// simulated time, so 60 frames are one second and expected counts follow from rate times time.
// Counts are compared within one particle where a fraction of a particle can fall on either side
// of a frame. Each Emitter owns its engine and seed, so runs don't affect each other.
constexpr float kDt = 1.0f / 60;

// A base class is constructed before the members of the class derived from it, so Emitter gets its
// types in place before its Engine is built.
struct GameTypesFirst {
    GameTypesFirst() { UseEngineTypes(); }
};

// An engine with one emitter at (1, 2, 3) carrying the given ParticleSystem fields.
struct Emitter : GameTypesFirst {
    Engine engine;
    ParticleSystem* ps = nullptr;

    // Failures here use EXPECT because ASSERT returns from the function, which a constructor
    // doesn't allow; tests therefore check `ps` for null before going on.
    explicit Emitter(const std::string& fields, uint32_t seed = 1) : engine(Options(seed)) {
        SceneDocument doc;
        doc.path = "particles";
        doc.text =
            R"({"objects":[{"name":"Fx","transform":{"position":[1,2,3]},"components":[{"type":"ParticleSystem","fields":{)" +
            fields + "}}]}]}";
        std::string error;
        EXPECT_TRUE(ParseSceneText(doc, error)) << error;
        std::vector<SceneObject*> roots;
        EXPECT_TRUE(BuildSceneObjects(engine, doc, roots, error)) << error;
        engine.ActivateStagedRoots(*engine.CreateScene("Fx"), roots);
        SceneObject* o = engine.FindByPath("Fx");
        ps = o ? o->GetComponent<ParticleSystem>() : nullptr;
    }
    // Static because it is called in the initializer list, while the Emitter is still being built.
    static Engine::Options Options(uint32_t seed) {
        Engine::Options o;
        o.seed = seed;
        return o;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(kDt);
    }
};

TEST(Particles, EmitsAtTheRateWhilePlaying) {
    Emitter e(R"("emissionRate":30,"startLifetime":10)");
    ASSERT_NE(e.ps, nullptr);
    EXPECT_TRUE(e.ps->isPlaying());  // playOnAwake
    e.Frames(60);
    // 60 frames are 1 s, and 30 a second gives 30; the next 30 frames add 15. With a 10 s lifetime
    // none has expired by then.
    EXPECT_NEAR(e.ps->particleCount(), 30, 1);
    e.Frames(30);
    EXPECT_NEAR(e.ps->particleCount(), 45, 1);
}

TEST(Particles, NoneAfterStopOnceTheirLifetimesEnd) {
    Emitter e(R"("emissionRate":20,"startLifetime":0.5)");
    ASSERT_NE(e.ps, nullptr);
    e.Frames(60);
    const int live = e.ps->particleCount();
    // 20 a second times 0.5 s of life gives 10, although about 20 have been emitted by now.
    EXPECT_NEAR(live, 10, 1);  // half a second's worth lives at once
    e.ps->Stop();
    EXPECT_FALSE(e.ps->isPlaying());
    e.Frames(1);
    EXPECT_GT(e.ps->particleCount(), 0);  // the ones out keep going
    EXPECT_LE(e.ps->particleCount(), live);
    // With the frame above this makes 32 frames, about 0.53 s since Stop, so even a particle
    // emitted just before it has outlived its 0.5 s.
    e.Frames(31);
    EXPECT_EQ(e.ps->particleCount(), 0);
    e.ps->Play();
    e.Frames(30);
    EXPECT_GT(e.ps->particleCount(), 0);
}

TEST(Particles, WithoutPlayOnAwakeNothingComesUntilPlay) {
    Emitter e(R"("playOnAwake":false,"emissionRate":30)");
    ASSERT_NE(e.ps, nullptr);
    e.Frames(30);
    EXPECT_FALSE(e.ps->isPlaying());
    EXPECT_EQ(e.ps->particleCount(), 0);
}

TEST(Particles, ThePoolIsBounded) {
    Emitter e(R"("emissionRate":5000,"startLifetime":5)");
    ASSERT_NE(e.ps, nullptr);
    // The bound is checked after every frame, not just at the end. About 83 particles are due each
    // frame and none expires within these 2 s, so the pool fills and has to stay full.
    for (int i = 0; i < 120; ++i) {
        e.Frames(1);
        ASSERT_LE(e.ps->particleCount(), ParticleSystem::kCapacity);
    }
    EXPECT_EQ(e.ps->particleCount(), ParticleSystem::kCapacity);
}

TEST(Particles, OneShotEndsAfterItsDuration) {
    Emitter e(R"("loop":false,"duration":0.5,"emissionRate":20,"startLifetime":10)");
    ASSERT_NE(e.ps, nullptr);
    // 45 frames are 0.75 s, past the 0.5 s duration, so emission ended at about 20 * 0.5 = 10
    // particles.
    e.Frames(45);
    EXPECT_FALSE(e.ps->isPlaying());
    EXPECT_NEAR(e.ps->particleCount(), 10, 1);
    // Now 1.25 s in: the count holds because nothing new comes and the 10 s lifetimes are far from
    // over.
    e.Frames(30);
    EXPECT_NEAR(e.ps->particleCount(), 10, 1);
}

TEST(Particles, RiseInAConeAtStartSpeedAndFade) {
    Emitter e(R"("emissionRate":60,"startLifetime":2,"startSpeed":3,"startColor":[1,0.5,0,0.8])");
    ASSERT_NE(e.ps, nullptr);
    e.Frames(60);
    ASSERT_GT(e.ps->particleCount(), 0);
    // A velocity of length 3 tilted by at most the half angle keeps an upward part of at least 3 *
    // cos(half angle); the small slack absorbs rounding.
    const float minUp = std::cos(ParticleSystem::kConeHalfAngle) * 3 - 1e-4f;
    for (int i = 0; i < e.ps->particleCount(); ++i) {
        const Particle& p = e.ps->particles()[static_cast<size_t>(i)];
        EXPECT_NEAR(glm::length(p.velocity), 3, 1e-3f);
        EXPECT_GE(p.velocity.y, minUp);
        // Straight out from the emitter for its age.
        const Vec3 expected = Vec3(1, 2, 3) + p.velocity * p.age;
        EXPECT_NEAR(glm::length(p.position - expected), 0, 1e-3f);
        const Color c = e.ps->ColorOf(p);
        EXPECT_FLOAT_EQ(c.r, 1);
        // Alpha falls in a straight line over the 2 s lifetime: at age 0.5 it is 0.8 * 0.75 = 0.6.
        EXPECT_NEAR(c.a, 0.8f * (1 - p.age / 2), 1e-4f);
    }
}

TEST(Particles, RunOnScaledTime) {
    Emitter e(R"("emissionRate":30,"startLifetime":10)");
    ASSERT_NE(e.ps, nullptr);
    e.Frames(30);
    const int before = e.ps->particleCount();
    const Vec3 where = e.ps->particles()[0].position;
    // Frames still run with the full step, but scaled time stands still, so there is no emission,
    // ageing or movement.
    e.engine.time().timeScale = 0;
    e.Frames(30);
    EXPECT_EQ(e.ps->particleCount(), before);
    EXPECT_EQ(e.ps->particles()[0].position, where);
}

TEST(Particles, SwitchedOffTheyStopAndClear) {
    Emitter e(R"("emissionRate":30,"startLifetime":10)");
    ASSERT_NE(e.ps, nullptr);
    e.Frames(30);
    ASSERT_GT(e.ps->particleCount(), 0);
    // Deactivating the object takes effect at once: the checks below run without a frame in
    // between.
    e.ps->object().SetActive(false);
    EXPECT_FALSE(e.ps->isPlaying());
    EXPECT_EQ(e.ps->particleCount(), 0);
    EXPECT_TRUE(e.engine.Service<ParticleSystemRegistry>().systems().empty());
    e.ps->object().SetActive(true);  // playOnAwake starts it again
    EXPECT_TRUE(e.ps->isPlaying());
    EXPECT_EQ(e.engine.Service<ParticleSystemRegistry>().systems().size(), 1u);
}

TEST(Particles, SeededRunsAreEqual) {
    auto run = [](uint32_t seed) {
        Emitter e(R"("emissionRate":40,"startLifetime":1)", seed);
        std::vector<Vec3> out;
        if (!e.ps) return out;
        // 90 frames are 1.5 s against a 1 s lifetime, so the comparison also covers particles
        // emitted after earlier ones had expired.
        e.Frames(90);
        for (int i = 0; i < e.ps->particleCount(); ++i)
            out.push_back(e.ps->particles()[static_cast<size_t>(i)].position);
        return out;
    };
    const std::vector<Vec3> a = run(7), b = run(7), c = run(8);
    // Without this, two empty runs would compare equal and prove nothing; it also catches a run
    // that returned early for lack of a particle system.
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

}  // namespace
}  // namespace kh
