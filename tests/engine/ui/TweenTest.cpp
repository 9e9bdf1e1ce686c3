// Tweens: punch and scale-in curves and where they end, fades of groups and colours, delays, time scale, restart by id.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/scene/Engine.h"
#include "engine/types/EngineTypes.h"
#include "engine/ui/Tween.h"
#include "engine/ui/UI.h"

namespace kh {
namespace {

// Drives tweens through real engine frames and checks the scale or alpha they leave on their
// objects. The fixture owns an Engine with one scene; a test creates objects in it, adds a tween
// through Add, sets the remaining fields, calls Play and then lets time pass with Run. Time moves
// only in whole frames of 1/60 s, so the waits are chosen to end clearly before or after the
// moment being checked.
constexpr float kDt = 1.0f / 60;

class TweenTest : public ::testing::Test {
protected:
    TweenTest() : engine(Options()) { engine.CreateScene("Tweens"); }
    // Called for the argument of the Engine constructor, so the engine types are registered before
    // the engine exists. It is static because no member can be relied on that early.
    static Engine::Options Options() {
        UseEngineTypes();
        return {};
    }
    Tween* Add(SceneObject* o, const std::string& id, TweenKind kind, float duration) {
        Tween* t = o->AddComponent<Tween>();
        t->id = id;
        t->kind = kind;
        t->duration = duration;
        return t;
    }
    // Runs frames for `seconds`, calling `each` after every one.
    template <class Fn>
    void Run(float seconds, Fn&& each) {
        // Rounds up to whole frames: 0.08 s is 4.8 frames and runs 5. Taking 1e-3 off first keeps
        // a quotient that lands a hair above a whole number from costing one more frame.
        const int n = static_cast<int>(std::ceil(seconds / kDt - 1e-3f));
        for (int i = 0; i < n; ++i) {
            engine.Frame(kDt);
            each();
        }
    }
    void Run(float seconds) {
        Run(seconds, [] {});
    }

    Engine engine;
};

TEST_F(TweenTest, PunchSwellsAndComesBackToTheOriginalScaleEvenWhenRestartedMidway) {
    SceneObject* o = engine.CreateObject("Coin");
    o->transform().SetLocalScale({2, 2, 2});
    Tween* t = Add(o, "pop", TweenKind::PunchScale, 0.5f);
    t->strength = 0.3f;
    t->Play();
    float peak = 0;
    // 12 frames of a tween that lasts 30, so it is still in flight when Play is called again
    // below.
    Run(0.2f, [&] { peak = std::max(peak, o->transform().localScale().x); });
    EXPECT_GT(peak, 2.2f) << "it swells";
    EXPECT_LE(peak, 2 * 1.3f + 1e-4f) << "by no more than the strength";
    t->Play();  // again from the middle: the base is the scale it first started from
    Run(0.6f);
    EXPECT_FALSE(t->playing());
    // Exact equality, because the end has to put the stored base back. A restart that took the
    // swollen scale as its new base would finish above 2.
    EXPECT_EQ(o->transform().localScale(), Vec3(2, 2, 2));
}

TEST_F(TweenTest, ScaleInStartsAtZeroThroughItsDelayOvershootsAndEndsAtOne) {
    SceneObject* o = engine.CreateObject("Panel");
    Tween* t = Add(o, "in", TweenKind::ScaleIn, 0.3f);
    t->delay = 0.1f;
    t->strength = 1.5f;
    t->Play();
    EXPECT_EQ(o->transform().localScale(), Vec3(0, 0, 0)) << "hidden at once, not after the delay";
    Run(0.08f);
    EXPECT_EQ(o->transform().localScale(), Vec3(0, 0, 0)) << "still waiting";
    float peak = 0;
    // With 5 frames gone, 24 more reach about 0.48 s, past the 0.4 s of delay and duration
    // together.
    Run(0.4f, [&] { peak = std::max(peak, o->transform().localScale().x); });
    EXPECT_GT(peak, 1.01f) << "overshoots";
    EXPECT_EQ(o->transform().localScale(), Vec3(1, 1, 1));

    // An object authored at zero scale grows to 1 too.
    SceneObject* hidden = engine.CreateObject("Hidden");
    hidden->transform().SetLocalScale({0, 0, 0});
    Add(hidden, "in", TweenKind::ScaleIn, 0.2f)->Play();
    Run(0.3f);
    EXPECT_EQ(hidden->transform().localScale(), Vec3(1, 1, 1));
}

TEST_F(TweenTest, FadeEndsAtItsTargetOnAGroupTextOrImage) {
    struct Case {
        const char* what;
        float from;  // fromAlpha; negative starts at the current alpha
        float to;
        float half;  // alpha halfway through
    };
    // A negative start uses the component's own alpha, 1 on a new one, so halfway to 0.2 is (1 +
    // 0.2) / 2 = 0.6.
    const Case cases[] = {{"from current", -1, 0.2f, 0.6f}, {"from given", 0, 1, 0.5f}};
    for (const Case& c : cases) {
        // New objects for each case, so the alpha the last fade ended on is not the next one's
        // start.
        SceneObject* g = engine.CreateObject("Group");
        CanvasGroup* group = g->AddComponent<CanvasGroup>();
        SceneObject* l = engine.CreateObject("Label");
        Text* text = l->AddComponent<Text>();
        SceneObject* i = engine.CreateObject("Icon");
        Image* image = i->AddComponent<Image>();
        float* alphas[] = {&group->alpha, &text->color.a, &image->color.a};
        for (SceneObject* o : {g, l, i}) {
            Tween* t = Add(o, "fade", TweenKind::Fade, 0.5f);
            t->fromAlpha = c.from;
            t->toAlpha = c.to;
            t->Play();
        }
        Run(0.25f);
        for (float* a : alphas) EXPECT_NEAR(*a, c.half, 0.02f) << c.what;
        Run(0.3f);
        for (float* a : alphas) EXPECT_EQ(*a, c.to) << c.what;
    }

    // With nothing to fade the tween says so and does not run.
    Tween* lost = Add(engine.CreateObject("Empty"), "fade", TweenKind::Fade, 0.5f);
    lost->Play();
    EXPECT_FALSE(lost->playing());
    EXPECT_TRUE(engine.log().ContainsSubstring("Tween 'fade' on 'Empty': a fade needs a CanvasGroup, Text or Image"));
}

TEST_F(TweenTest, RunsInScaledTime) {
    SceneObject* o = engine.CreateObject("Panel");
    Tween* t = Add(o, "in", TweenKind::ScaleIn, 0.2f);
    t->strength = 0;
    t->Play();
    engine.time().timeScale = 0;
    // Five times the duration in frame time; at time scale 0 none of it may reach the tween.
    Run(1);
    EXPECT_EQ(o->transform().localScale(), Vec3(0, 0, 0)) << "paused";
    engine.time().timeScale = 1;
    Run(0.25f);
    EXPECT_EQ(o->transform().localScale(), Vec3(1, 1, 1));
}

TEST_F(TweenTest, RestartByIdRestartsOnlyThatId) {
    SceneObject* o = engine.CreateObject("Button");
    Tween* popA = Add(o, "pop", TweenKind::PunchScale, 0.3f);
    Tween* popB = Add(o, "pop", TweenKind::PunchScale, 0.3f);
    Tween* in = Add(o, "in", TweenKind::ScaleIn, 0.3f);
    SceneObject* other = engine.CreateObject("Other");
    Tween* elsewhere = Add(other, "pop", TweenKind::PunchScale, 0.3f);

    EXPECT_EQ(RestartTweens(*o, "pop"), 2);
    EXPECT_TRUE(popA->playing());
    EXPECT_TRUE(popB->playing());
    EXPECT_FALSE(in->playing());
    EXPECT_FALSE(elsewhere->playing()) << "only the object's own tweens";

    Run(0.4f);
    in->Restart("in");  // the operation scene events call, by id on the same object
    EXPECT_TRUE(in->playing());
    EXPECT_FALSE(popA->playing());

    EXPECT_EQ(RestartTweens(*o, "nope"), 0);
    // The argument picks the tween, not the component the call is made on: `in` has an id of its
    // own, yet nothing restarts and the miss is logged.
    in->Restart("nope");
    EXPECT_TRUE(engine.log().ContainsSubstring("no tween 'nope' on 'Button'"));

    // Disabled tweens keep their place; enabled again they carry on.
    Run(0.4f);
    in->Play();
    in->SetEnabled(false);
    // Longer than the 0.3 s duration, so a tween that went on counting while disabled would be
    // finished by now.
    Run(0.5f);
    EXPECT_TRUE(in->playing());
    in->SetEnabled(true);
    Run(0.5f);
    EXPECT_FALSE(in->playing());
    EXPECT_EQ(o->transform().localScale(), Vec3(1, 1, 1));
}

}  // namespace
}  // namespace kh
