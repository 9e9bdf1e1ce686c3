// Character actions: the animator state and "Action" bool, the previous action's end list, and the half-second pose
// hold.
#include <gtest/gtest.h>

#include <string>

#include "engine/anim/Animator.h"
#include "game/activities/ActionTrigger.h"
#include "game/activities/HumanoidBehavior.h"
#include "game/core/GameManager.h"
#include "support/StoryWorld.h"

namespace kh {
namespace {

using story::StoryScene;
using story::StoryWorld;

// A kid on the "Body" animator, a wave (no pose) and a sit (held at the chair).
const char* const kKid = R"(
  {"id":"kid","name":"Kid","components":[{"type":"Animator","fields":{"controller":"Body"}},
     {"type":"HumanoidBehavior","fields":{"CharacterName":"Sam"}}]},
  {"id":"chair","name":"Chair","transform":{"position":[3,0,4],"rotation":[0,120,0]}},
  {"id":"wave","name":"Wave","components":[{"type":"ActionTrigger","fields":{
     "ActionToPerform":"Wave","Behavior":"#kid:HumanoidBehavior"}}]},
  {"id":"sit","name":"Sit","components":[{"type":"ActionTrigger","fields":{
     "ActionToPerform":"Sit","Behavior":"#kid:HumanoidBehavior","TeleportPosition":"#chair"}}]})";

// GoogleTest builds a new fixture for each test, so every test begins with its own loaded scene.
// The raw pointers lead into that scene and must not outlive `w`.
class Actions : public ::testing::Test {
protected:
    StoryWorld w;
    HumanoidBehavior* kid = nullptr;
    Animator* body = nullptr;
    ActionTrigger* wave = nullptr;
    ActionTrigger* sit = nullptr;

    // A fatal failure in SetUp keeps the test body from running, which is why the tests use the
    // four pointers without checking them.
    void SetUp() override {
        ASSERT_TRUE(w.Start(StoryScene(kKid)));
        kid = w.Get<HumanoidBehavior>("Kid");
        body = w.Get<Animator>("Kid");
        wave = w.Get<ActionTrigger>("Wave");
        sit = w.Get<ActionTrigger>("Sit");
        ASSERT_TRUE(kid && body && wave && sit);
    }
    // Any name but "Wave" gives the sit, so a third action would need its own branch here.
    ActionTrigger* named(const std::string& n) { return n == "Wave" ? wave : sit; }
};

TEST_F(Actions, SetActionCrossFadesToTheStateAndRaisesTheActionBool) {
    // The second "Wave" starts an action that has already been played and stopped, with the sit's
    // state in between.
    for (const char* state : {"Wave", "Sit", "Wave"}) {
        SCOPED_TRACE(state);
        ActionTrigger* t = named(state);
        t->SetAction();
        EXPECT_TRUE(body->GetBool("Action"));
        EXPECT_EQ(kid->ActionPerforming, state);
        EXPECT_EQ(kid->CurrentTrigger.get(), t);
        // The fade has to be seen twice: still running after 2 frames and finished after 12. A
        // much shorter or longer fade breaks one of the two checks.
        w.Frames(2);
        EXPECT_TRUE(body->IsInTransition(0));  // a fade, not a cut
        w.Frames(10);
        EXPECT_EQ(body->CurrentStateName(0), state);
        EXPECT_FALSE(body->IsInTransition(0));
        t->StopAction(false);
        EXPECT_FALSE(body->GetBool("Action"));
        EXPECT_EQ(body->CurrentStateName(0), state);  // the animation is not undone
    }
}

TEST_F(Actions, StartingAnotherActionRunsTheCurrentOnesEndList) {
    struct Case {
        const char* name;
        bool stopFirst;  // the wave is stopped before the sit starts
        // Stopping the wave runs its end list once but leaves it as the kid's current trigger. The
        // sit then ends the current trigger again, which makes 2; without the stop it is 1.
        int waveEnds;    // after the sit has started
    };
    const Case cases[] = {
        {"the running action ends when the next starts", false, 1},
        {"an action already stopped ends again", true, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        int waveEnds = 0, waveStarts = 0, sitEnds = 0, sitStarts = 0;
        // Both cases share the fixture's triggers, and the lambdas hold references to counters
        // local to this pass. The ids are kept so that the listeners can be removed before those
        // counters go out of scope.
        const uint64_t a = wave->OnActionEnd.AddListener([&] { ++waveEnds; });
        const uint64_t b = wave->OnActionStart.AddListener([&] { ++waveStarts; });
        const uint64_t c = sit->OnActionEnd.AddListener([&] { ++sitEnds; });
        const uint64_t d = sit->OnActionStart.AddListener([&] { ++sitStarts; });
        wave->SetAction();
        if (k.stopFirst) wave->StopAction(false);
        sit->SetAction();
        EXPECT_EQ(waveStarts, 1);
        EXPECT_EQ(waveEnds, k.waveEnds);
        EXPECT_EQ(sitStarts, 1);
        EXPECT_EQ(sitEnds, 0);
        EXPECT_TRUE(body->GetBool("Action"));  // the end of the wave left the sit's bool alone
        EXPECT_EQ(kid->CurrentTrigger.get(), sit);
        // Lets the sit's half-second hold run out, so the kid is no longer being posed when the
        // next case begins.
        w.Frames(40);
        wave->OnActionEnd.RemoveListener(a);
        wave->OnActionStart.RemoveListener(b);
        sit->OnActionEnd.RemoveListener(c);
        sit->OnActionStart.RemoveListener(d);
        // Neither is current afterwards, so the next case starts clean.
        kid->CurrentTrigger = Ref<ActionTrigger>();
    }
}

TEST_F(Actions, OnlyAPosedActionJoinsTheFrameListAndOnlyForHalfASecond) {
    GameManager* gm = GameManager::Instance(w.engine());
    // Other objects may tick too, so the list is compared with its size at the start and not with
    // a fixed number.
    const size_t ticking = gm->m_TickUpdate.size();
    SceneObject& kidObj = kid->object();
    const SceneObject& chair = *w.Obj("Chair");
    const Vec3 away{-7, 0, 1};

    wave->SetAction();
    // The wave has no TeleportPosition, so there is nothing to hold. The kid, moved away below,
    // must stay where it was put.
    EXPECT_FALSE(wave->registered());
    EXPECT_EQ(gm->m_TickUpdate.size(), ticking);
    kidObj.transform().SetPosition(away);
    w.Frames(10);
    EXPECT_NEAR(glm::length(kidObj.transform().position() - away), 0, 1e-5);

    sit->SetAction();
    EXPECT_TRUE(sit->registered());
    EXPECT_EQ(gm->m_TickUpdate.size(), ticking + 1);
    // Held at the chair while the half second runs, however often it is moved.
    for (int frame = 0; frame < 24; ++frame) {
        // Moving the kid before each frame means that the frame itself has to bring it back; a
        // single teleport at the start would fail on the first pass.
        kidObj.transform().SetPosition(away);
        w.Frames(1);
        ASSERT_NEAR(glm::length(kidObj.transform().position() - chair.transform().position()), 0, 1e-4) << frame;
    }
    // For unit quaternions a dot product of 1 means the same rotation. A kid left unturned would
    // give cos(60°) = 0.5 against the chair's 120 degrees.
    EXPECT_NEAR(glm::dot(kidObj.transform().rotation(), chair.transform().rotation()), 1, 1e-4);
    EXPECT_FALSE(sit->PositionSet);
    // 24 held frames plus these 12 make 36: at 60 frames a second, 0.4 s is still inside the hold
    // and 0.6 s is past it.
    w.Frames(12);  // past 0.5 s
    EXPECT_TRUE(sit->PositionSet);
    EXPECT_FALSE(sit->registered());
    EXPECT_EQ(gm->m_TickUpdate.size(), ticking);
    kidObj.transform().SetPosition(away);
    w.Frames(10);
    EXPECT_NEAR(glm::length(kidObj.transform().position() - away), 0, 1e-5);

    // Sitting again holds afresh.
    sit->SetAction();
    // PositionSet was left true by the first hold, so SetAction has to reset it or the second hold
    // would end before it began.
    EXPECT_FALSE(sit->PositionSet);
    w.Frames(1);
    EXPECT_NEAR(glm::length(kidObj.transform().position() - chair.transform().position()), 0, 1e-4);
    w.Frames(40);
    EXPECT_FALSE(sit->registered());
}

// Nan idles by default; her wave goes back to idle when it ends, and "Spin" and "Hop" start each other
// in a circle (the spin's start list starts the hop, which ends the spin, whose end starts the spin).
const char* const kBackToIdle = R"(
  {"id":"nan","name":"Nan","components":[{"type":"Animator","fields":{"controller":"Body"}},
     {"type":"HumanoidBehavior","fields":{"CharacterName":"Nan","DefaultAction":"#idle:ActionTrigger"}}]},
  {"id":"idle","name":"Idle","components":[{"type":"ActionTrigger","fields":{
     "ActionToPerform":"Idle","Behavior":"#nan:HumanoidBehavior"}}]},
  {"id":"wave","name":"Wave","components":[{"type":"ActionTrigger","fields":{
     "ActionToPerform":"Wave","Behavior":"#nan:HumanoidBehavior",
     "OnActionEnd":[{"target":"#nan:HumanoidBehavior","call":"SetDefaultState"}]}}]},
  {"id":"sit","name":"Sit","components":[{"type":"ActionTrigger","fields":{
     "ActionToPerform":"Sit","Behavior":"#nan:HumanoidBehavior"}}]},
  {"id":"spin","name":"Spin","components":[{"type":"ActionTrigger","fields":{
     "ActionToPerform":"Wave","Behavior":"#nan:HumanoidBehavior",
     "OnActionStart":[{"target":"#hop:ActionTrigger","call":"SetAction"}],
     "OnActionEnd":[{"target":"#spin:ActionTrigger","call":"SetAction"}]}}]},
  {"id":"hop","name":"Hop","components":[{"type":"ActionTrigger","fields":{
     "ActionToPerform":"Sit","Behavior":"#nan:HumanoidBehavior"}}]})";

TEST(ActionsBackToIdle, AnEndListThatReturnsToTheDefaultStartsItOnce) {
    struct Case {
        const char* name;
        const char* next;  // started after the wave; "" stops the wave instead
        const char* performing;
        const char* current;
        int waveEnds;
        int idleStarts;  // after the wave has started
    };
    const Case cases[] = {
        // The wave's end list starts the idle; the sit, started last, is what Nan does.
        {"another action starts", "Sit", "Sit", "Sit", 1, 1},
        // Stopping the wave returns to idle, whose start ends the wave a second time (it is still current).
        {"the wave is stopped", "", "Idle", "Idle", 2, 2},
        {"the default starts", "Idle", "Idle", "Idle", 1, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        StoryWorld w;
        ASSERT_TRUE(w.Start(StoryScene(kBackToIdle)));
        auto* nan = w.Get<HumanoidBehavior>("Nan");
        auto* body = w.Get<Animator>("Nan");
        auto* wave = w.Get<ActionTrigger>("Wave");
        auto* idle = w.Get<ActionTrigger>("Idle");
        ASSERT_TRUE(nan && body && wave && idle);
        ASSERT_EQ(nan->CurrentTrigger.get(), idle);  // from the start hook
        int waveEnds = 0, idleStarts = 0;
        wave->OnActionEnd.AddListener([&] { ++waveEnds; });
        idle->OnActionStart.AddListener([&] { ++idleStarts; });

        wave->SetAction();
        ASSERT_EQ(nan->ActionPerforming, "Wave");
        if (*k.next) w.Get<ActionTrigger>(k.next)->SetAction();
        else wave->StopAction(false);

        EXPECT_EQ(waveEnds, k.waveEnds);
        EXPECT_EQ(idleStarts, k.idleStarts);
        EXPECT_EQ(nan->ActionPerforming, k.performing);
        EXPECT_EQ(nan->CurrentTrigger.get(), w.Get<ActionTrigger>(k.current));
        EXPECT_TRUE(body->GetBool("Action"));
        w.Frames(20);
        EXPECT_EQ(body->CurrentStateName(0), k.performing);
        EXPECT_FALSE(w.engine().log().ContainsSubstring("in a loop"));
    }
}

TEST(ActionsBackToIdle, ActionsThatStartEachOtherInACircleAreStoppedWithALogLine) {
    StoryWorld w;
    ASSERT_TRUE(w.Start(StoryScene(kBackToIdle)));
    auto* nan = w.Get<HumanoidBehavior>("Nan");
    auto* spin = w.Get<ActionTrigger>("Spin");
    auto* sit = w.Get<ActionTrigger>("Sit");
    ASSERT_TRUE(nan && spin && sit);
    spin->SetAction();
    EXPECT_TRUE(w.engine().log().ContainsSubstring("actions start each other in a loop"));
    EXPECT_TRUE(nan->CurrentTrigger);
    // The character still takes the next action as usual.
    sit->SetAction();
    EXPECT_EQ(nan->ActionPerforming, "Sit");
    EXPECT_EQ(nan->CurrentTrigger.get(), sit);
    w.Frames(20);
    EXPECT_EQ(w.Get<Animator>("Nan")->CurrentStateName(0), "Sit");
}

}  // namespace
}  // namespace kh
