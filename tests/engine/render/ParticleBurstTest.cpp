// Particle bursts and the effect pool: a burst's count, spread, gravity, palette and size over life;
// copies lent, timed, put back and reused; a parent destroyed under a playing copy.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/EffectPool.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneLoader.h"
#include "engine/types/EngineTypes.h"

namespace kh {
namespace {

// Sixty steps to the second: the step counts below are times, 30 being half a second.
constexpr float kDt = 1.0f / 60;

// A base class is built before the members of the class derived from it, so the types are
// registered before World's Engine is constructed.
struct TypesFirst {
    TypesFirst() { UseEngineTypes(); }
};

// An inactive effect template "Fx" with the given ParticleSystem fields, a rest object and two targets.
struct World : TypesFirst {
    Engine engine;
    SceneObject *fx = nullptr, *rest = nullptr, *a = nullptr, *b = nullptr;

    // The fields are pasted into the JSON after a comma, so they must hold at least one entry and
    // not end in a comma.
    explicit World(const std::string& fields) {
        SceneDocument doc;
        doc.path = "bursts";
        doc.text = R"({"objects":[
            {"name":"Fx","active":false,"components":[{"type":"ParticleSystem","fields":{"playOnAwake":false,"loop":false,
              "emissionRate":0,)" +
                   fields + R"(}}]},
            {"name":"Rest"},
            {"name":"A","transform":{"position":[5,0,0]}},
            {"name":"B","transform":{"position":[0,0,9]}}]})";
        std::string error;
        EXPECT_TRUE(ParseSceneText(doc, error)) << error;
        std::vector<SceneObject*> roots;
        EXPECT_TRUE(BuildSceneObjects(engine, doc, roots, error)) << error;
        engine.ActivateStagedRoots(*engine.CreateScene("Bursts"), roots);
        fx = engine.FindByPath("Fx");
        rest = engine.FindByPath("Rest");
        a = engine.FindByPath("A");
        b = engine.FindByPath("B");
    }
    // Runs whole engine frames, which age particles and carry out deferred destruction. The pool's
    // timers are moved separately, by its own Step.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(kDt);
    }
};

TEST(ParticleBurst, PlayThrowsOutTheBurstAtOnceAndAgainOnEachPlay) {
    World w(R"("burstCount":20,"startLifetime":1,"startSpeed":2,"spread":90)");
    ASSERT_TRUE(w.fx);
    w.fx->SetActive(true);
    ParticleSystem* ps = w.fx->GetComponent<ParticleSystem>();
    EXPECT_EQ(ps->particleCount(), 0) << "no playOnAwake, no burst";
    ps->Play();
    EXPECT_EQ(ps->particleCount(), 20);
    w.Frames(30);
    EXPECT_EQ(ps->particleCount(), 20) << "no emission rate: nothing more";
    ps->Play();
    // The first 20 are only half a second into their one-second life, so the second burst joins
    // them.
    EXPECT_EQ(ps->particleCount(), 40);
    // Five more bursts would make 40 + 100 = 140, which is over the capacity; the surplus is
    // dropped.
    for (int i = 0; i < 5; ++i) ps->Play();
    EXPECT_EQ(ps->particleCount(), ParticleSystem::kCapacity) << "the pool bounds it";
    // One frame more than a second, so that rounding in the summed steps cannot leave a particle
    // just short of its end.
    w.Frames(61);
    EXPECT_EQ(ps->particleCount(), 0) << "all lived their second";
}

TEST(ParticleBurst, SpreadGravityPaletteAndSizeShapeTheBurst) {
    World w(R"("burstCount":40,"startLifetime":2,"startSpeed":3,"spread":10,"gravity":9,"startSize":0.2,"endSize":3,
              "palette":["#ff0000","#00ff00"])");
    w.fx->SetActive(true);
    ParticleSystem* ps = w.fx->GetComponent<ParticleSystem>();
    ps->Play();
    const auto& all = ps->particles();
    int red = 0, green = 0;
    for (int i = 0; i < ps->particleCount(); ++i) {
        const Particle& p = all[static_cast<size_t>(i)];
        // The spread is measured from the vertical: at the full 10 degrees the upward speed is 3 x
        // cos 10° = 2.95, the least allowed.
        EXPECT_GE(p.velocity.y, 3 * std::cos(glm::radians(10.0f)) - 1e-3f) << "within 10 degrees of straight up";
        red += p.color == Color(1, 0, 0, 1);
        green += p.color == Color(0, 1, 0, 1);
        EXPECT_FLOAT_EQ(ps->SizeOf(p), 0.2f);
    }
    EXPECT_EQ(red + green, 40) << "every particle takes a palette colour";
    // An even pick gives about 20 of each colour, so more than 5 leaves wide room for chance.
    EXPECT_GT(red, 5);
    EXPECT_GT(green, 5);
    w.Frames(60);  // one second: 3 up, 9 down per second, so falling at about 6
    // The burst lives two seconds, so after one it is still there and exactly half-way through its
    // life.
    const Particle& p = all[0];
    // Takes the middle of the cone: 2.99 - 9 = -6.01. Starting speeds differ by less than 0.05
    // across it, well inside the tolerance.
    EXPECT_NEAR(p.velocity.y, 3 * std::cos(glm::radians(5.0f)) - 9, 0.2f);
    EXPECT_LT(p.position.y, 0) << "3t - 4.5t² is below the start after a second";
    // endSize multiplies startSize and is not a size itself: half-way from 1 to 3 is 2, giving 0.2
    // x 2 = 0.4.
    EXPECT_NEAR(ps->SizeOf(p), 0.2f * (1 + 2 * 0.5f), 0.01f) << "half-way to three times its size";
    EXPECT_NEAR(ps->ColorOf(p).a, 0.5f, 0.01f);
}

TEST(EffectPool, CopiesAreLentTimedPutBackAndReused) {
    World w(R"("burstCount":8,"startLifetime":0.5)");
    // Declared after the world, so the pool is destroyed while the engine and the rest object
    // still exist.
    EffectPool pool(w.engine, *w.rest);
    pool.Prewarm(*w.fx, 2);
    EXPECT_EQ(pool.resting(), 2);
    EXPECT_EQ(w.rest->children().size(), 2u);

    // The last argument is how many seconds the copy is lent for before Step puts it back under
    // the rest object.
    SceneObject* first = pool.Play(*w.fx, *w.a, 1);
    SceneObject* second = pool.Play(*w.fx, *w.b, 1);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->parent(), w.a);
    EXPECT_TRUE(first->activeInHierarchy());
    EXPECT_NEAR(glm::length(first->transform().position() - Vec3(5, 0, 0)), 0, 1e-5f) << "at its parent's origin";
    EXPECT_EQ(first->GetComponent<ParticleSystem>()->particleCount(), 8) << "played";
    EXPECT_EQ(pool.inUse(), 2);

    SceneObject* third = pool.Play(*w.fx, *w.a, 0.5f);  // none rests: a new copy
    EXPECT_EQ(pool.inUse(), 3);
    EXPECT_EQ(pool.resting(), 0);

    // 31 steps are 0.52 s: past the third copy's 0.5 s, short of the 1 s of the other two. The 30
    // steps further down bring the total to 1.02 s and end those as well.
    for (int i = 0; i < 31; ++i) pool.Step(kDt);
    EXPECT_FALSE(third->activeSelf()) << "its half second is up";
    EXPECT_EQ(third->parent(), w.rest);
    EXPECT_EQ(third->GetComponent<ParticleSystem>()->particleCount(), 0) << "its particles go with it";
    EXPECT_TRUE(first->activeSelf());
    for (int i = 0; i < 30; ++i) pool.Step(kDt);
    EXPECT_EQ(pool.inUse(), 0);
    EXPECT_EQ(pool.resting(), 3);

    // The next bursts take the resting copies: no new objects.
    const size_t objects = w.rest->children().size();
    pool.Play(*w.fx, *w.b, 1);
    pool.Play(*w.fx, *w.b, 1);
    EXPECT_EQ(pool.resting(), 1);
    // Copies move between parents, so both are counted: one still resting and two under B make the
    // same three as before.
    EXPECT_EQ(w.rest->children().size() + w.b->children().size(), objects);
}

TEST(EffectPool, ParentDestroyedUnderAPlayingCopyTakesTheCopyAndThePoolCarriesOn) {
    World w(R"("burstCount":4)");
    EffectPool pool(w.engine, *w.rest);
    pool.Play(*w.fx, *w.a, 2);
    pool.Play(*w.fx, *w.b, 2);
    w.engine.Destroy(w.a);
    w.Frames(2);  // deferred destruction happens at the frame's end
    pool.Step(kDt);
    // The copy under A died with its parent, so it counts neither as in use nor as resting; only
    // B's is left.
    EXPECT_EQ(pool.inUse(), 1);
    EXPECT_EQ(pool.resting(), 0);
    // With the step above this makes 131 steps, about 2.18 s, enough to end the two-second loan
    // under B.
    for (int i = 0; i < 130; ++i) pool.Step(kDt);
    EXPECT_EQ(pool.resting(), 1);
    EXPECT_NE(pool.Play(*w.fx, *w.b, 1), nullptr);
}

}  // namespace
}  // namespace kh
