// The family followers: walking to the father and stopping short, slowing near him, the waypoint
// loop, the agent kept on the body, placing by NPCHandler; hand IK switched by actions; the
// animator-state bool.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/IK.h"
#include "engine/nav/NavMeshAgent.h"
#include "game/activities/ActionTrigger.h"
#include "game/world/AIController.h"
#include "game/world/NPCHandler.h"
#include "game/world/StateIK.h"
#include "support/StoryWorld.h"

namespace kh {
namespace {

using story::StoryScene;
using story::StoryWorld;

// Each test builds a story world from scene JSON, steps it frame by frame and checks where bodies,
// agents and hands end up. Start loads the scene and caches the kid, the father and the
// controller, so it has to run before the helpers that read them. A test then moves the father,
// sets a target or calls an action, and looks at the result after a budget of frames. Follower
// distances are measured on the ground plane, so height never counts. The animator test fills the
// fixture's world itself, and the character hands test makes its own worlds outside the fixture.
float Flat(const Vec3& a, const Vec3& b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }

// A walkable floor, the father (a kinematic box the test moves) at the origin and the shipped boy
// prefab as "Kid" 8 units behind him, striding at his animation's full root motion (the shipped
// family walks slower, which the timings here do not depend on); `extra` adds objects.
class Followers : public ::testing::Test {
protected:
    // Owns the whole scene. The raw pointers below point into it, so they go stale as soon as
    // Start puts another world here.
    std::unique_ptr<StoryWorld> world;
    SceneObject* kid = nullptr;
    SceneObject* father = nullptr;
    AIController* ai = nullptr;

    StoryWorld& w() { return *world; }
    // Both strings are pasted into the JSON as they are: `kidFields` must be a complete object for
    // AIController's fields, and `extra` one or more objects separated by commas, with no leading
    // comma. The comma before `extra` is added only when it isn't empty, because a trailing one
    // would break the array.
    void Start(const std::string& kidFields = "{}", const std::string& extra = "") {
        // Tests that loop over cases call Start again. The new world is built before the
        // assignment destroys the old one, so two exist for a moment.
        world = std::make_unique<StoryWorld>();
        // The floor box is 1 thick and centred at y -0.5, which puts its top at y 0, where the
        // characters stand. It reaches 30 units from the origin along x and z.
        ASSERT_TRUE(w().Start(StoryScene(R"(
          {"name":"Floor","layer":"Ground","transform":{"position":[0,-0.5,0]},"components":[
            {"type":"BoxCollider","fields":{"size":[60,1,60]}}]},
          {"name":"Nav","components":[{"type":"NavMeshSettings","fields":{"cellSize":0.2,
            "walkableLayers":["Ground"]}}]},
          {"prefab":"Boy","id":"kid","name":"Kid","transform":{"position":[0,0,-8]},"overrides":[
            {"component":"GroundMechanics","fields":{"m_MoveSpeedMultiplier":1}},{"component":"AIController","fields":)" +
                                         kidFields + "}]}" + (extra.empty() ? "" : "," + extra))));
        kid = w().Obj("Kid");
        father = w().Obj("Father");
        ASSERT_TRUE(kid && father);
        ai = kid->GetComponent<AIController>();
        ASSERT_TRUE(ai);
        // Gives the scene a few frames to start up, so the tests find the agent and the first
        // target already set.
        w().Frames(10);
    }
    void PutFather(const Vec3& at) { father->transform().SetPosition(at); }
    float ToFather() const { return Flat(kid->transform().position(), father->transform().position()); }
    // Runs up to `seconds` until `done` holds; false when it never did.
    template <class Done>
    bool RunUntil(float seconds, Done done) {
        // The product is cut to a whole number of frames, so 4 seconds is at most 240. `done` is
        // called exactly once after each frame and not before the first, which lets a caller also
        // use it to sample every frame.
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            w().Frames(1);
            if (done()) return true;
        }
        return false;
    }
};

TEST_F(Followers, WalkToTheFatherAndStandAtTheStoppingDistance) {
    Start();
    ASSERT_TRUE(ai->agent() && ai->agent()->enabled()) << "the agent is switched on once the hub exists";
    EXPECT_EQ(ai->target.get(), father) << "the first destination is the father";
    // He starts 8 units away and may have begun walking during Start's frames, hence 7.5. The
    // check proves that the short distance found later was really walked.
    ASSERT_GT(ToFather(), 7.5f);
    w().Frames(60 * 12);
    const float d = ToFather();
    EXPECT_LE(d, ai->StoppingDistance + 0.5f);
    EXPECT_GE(d, ai->StoppingDistance - 1.0f) << "he stops short of his father, not on top of him";
    // A second sample one second later tells standing still from merely passing through the right
    // distance.
    const Vec3 at = kid->transform().position();
    w().Frames(60);
    EXPECT_LT(Flat(kid->transform().position(), at), 0.1f) << "and stands there";
    // The y of a unit forward vector is the sine of the pitch, so 0.05 allows a tilt of just under
    // 3 degrees.
    EXPECT_LT(std::abs(kid->transform().forward().y), 0.05f) << "upright";
}

// A town car parked with its end across his way (solid, and not in the baked mesh since it has a
// body): he walks round the end, never into it, and still gets to his father.
TEST_F(Followers, WalkRoundAParkedTownCarToTheFather) {
    // Turned by 90 degrees, the 4 long car lies along x from -0.4 to 3.6 and so blocks his
    // straight line at x 0, with the nearer end only 0.4 to the side. LaneFollower is off so that
    // the car stays parked.
    Start("{}", R"({"prefab":"TrafficCar","name":"Parked","transform":{"position":[1.6,0,-4],"rotation":[0,90,0]},
        "overrides":[{"component":"LaneFollower","enabled":false}]})");
    const SceneObject* car = w().Obj("Parked");
    ASSERT_NE(car, nullptr);
    float deepest = -100;  // how far his centre got into the car's 1.8 by 4 body (negative: outside)
    bool arrived = false;
    for (int i = 0; i < 60 * 15 && !arrived; ++i) {
        w().Frames(1);
        // Taking the offset along the car's own axes keeps the test right for a turned car:
        // `across` is measured over its width and `along` over its length.
        const Vec3 rel = kid->transform().position() - car->transform().position();
        const float across = std::abs(glm::dot(rel, car->transform().right()));
        const float along = std::abs(glm::dot(rel, car->transform().forward()));
        // Each term is the depth inside one pair of sides, and the smaller one decides, since he
        // is inside only when both are positive. Level with the middle but 2 to the side gives
        // min(0.9 - 2, 2 - 0) = -1.1, which is outside. The maximum keeps the worst frame of the
        // walk.
        deepest = std::max(deepest, std::min(0.9f - across, 2.0f - along));
        arrived = ToFather() <= ai->StoppingDistance + 0.5f;
    }
    EXPECT_LT(deepest, 0);
    EXPECT_TRUE(arrived) << "he is " << ToFather() << " from his father";
}

TEST_F(Followers, SpeedRampsAtOneUnitPerSecondAndSlowsNearTheFather) {
    Start();
    // `before` starts from the present speed, so what was gained during Start doesn't count as one
    // big jump.
    float before = ai->speed, maxChange = 0, peak = 0;
    // Has to run on every frame, or several small changes would add up to one that looks too
    // large. The conditions below call it ahead of the comma operator, so it samples first and the
    // comparison gives the result.
    auto track = [&] {
        maxChange = std::max(maxChange, std::abs(ai->speed - before));
        before = ai->speed;
        peak = std::max(peak, ai->speed);
    };
    PutFather(Vec3(0, 0, 40));  // far: cruise
    ASSERT_TRUE(RunUntil(4, [&] { return track(), ai->speed >= ai->MovementSpeed; }));
    EXPECT_FLOAT_EQ(ai->agent()->speed, ai->speed);
    // Placed relative to the kid, because how far he has walked by now depends on the ramp.
    PutFather(kid->transform().position() + Vec3(0, 0, 2.5f));  // within the stopping distance + 1
    ASSERT_TRUE(RunUntil(2, [&] { return track(), std::abs(ai->speed - AIController::kSlowSpeed) < 1e-4f; }));
    PutFather(kid->transform().position() + Vec3(0, 0, 30));  // walking away: back up to cruising
    ASSERT_TRUE(RunUntil(2, [&] { return track(), ai->speed >= ai->MovementSpeed; }));
    // The largest change is never reset, so this one bound covers speeding up, slowing down and
    // speeding up again. At one unit per second a single frame may change the speed by no more
    // than its own length in seconds.
    EXPECT_LE(maxChange, story::kDt * AIController::kSpeedChange + 1e-5f);
    EXPECT_LE(peak, ai->MovementSpeed + 1e-5f);
}

TEST_F(Followers, AfterTheFatherTheWaypointsLoopFromTheSecond) {
    struct Case {
        const char* name;
        std::vector<Vec3> points;
        std::vector<int> visits;  // waypoint indexes in the order they become the target
    } cases[] = {
        {"three points: 1, 2, then wrap to 0", {{-6, 0, 4}, {6, 0, 6}, {0, 0, 12}}, {1, 2, 0, 1}},
        {"one point: always 0", {{-6, 0, 4}}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string points;
        // Builds the children P0, P1 and so on, with a comma before each but the first. The height
        // is always written as 0, whatever the case says.
        for (size_t i = 0; i < c.points.size(); ++i)
            points += std::string(i ? "," : "") + "{\"name\":\"P" + std::to_string(i) +
                      "\",\"transform\":{\"position\":[" + std::to_string(c.points[i].x) + ",0," +
                      std::to_string(c.points[i].z) + "]}}";
        Start(R"({"UseWayPoints":true,"WayPointsContainer":"#route"})",
              R"({"id":"route","name":"Route","children":[)" + points + "]}");
        ASSERT_EQ(ai->wayPoints.size(), c.points.size());
        EXPECT_EQ(ai->target.get(), father) << "the father comes first, waypoints or not";
        // This list belongs to the current world, so the reference is good only until the next
        // case calls Start.
        const std::vector<SceneObject*>& route = w().Obj("Route")->children();
        std::vector<int> seen;
        SceneObject* last = father;
        bool backToFather = false;
        // The result isn't needed: if time runs out, comparing `seen` with the expected visits
        // fails and prints how far he got.
        RunUntil(80, [&] {
            SceneObject* now = ai->target.get();
            // Only changes are recorded, so a target held for many frames counts once. As `last`
            // begins as the father, he isn't listed: father, P1, P2, P0, P1 gives 1, 2, 0, 1.
            if (now != last) {
                backToFather |= now == father;
                const auto it = std::find(route.begin(), route.end(), now);
                // A target outside the route becomes -1, which matches no expected index.
                seen.push_back(it == route.end() ? -1 : static_cast<int>(it - route.begin()));
                last = now;
            }
            return seen.size() >= c.visits.size();
        });
        EXPECT_EQ(seen, c.visits);
        EXPECT_FALSE(backToFather);
        // The last target is walked to and stood at.
        w().Frames(60 * 12);
        EXPECT_LE(Flat(kid->transform().position(), ai->target->transform().position()), ai->StoppingDistance + 0.5f);
        if (c.points.size() == 1) {
            // With a single waypoint the index has nowhere to advance to and stays at 0.
            EXPECT_EQ(ai->currentPoint, 0);
        }
    }
}

TEST_F(Followers, TheAgentIsPutBackOnTheBodyAfterATeleportOrAPause) {
    Start("{}", R"({"name":"Family","components":[{"type":"NPCHandler","fields":{"Boy":"#kid"}}]},
      {"id":"bench","name":"Bench","transform":{"position":[10,0,-6],"rotation":[0,90,0]}})");
    NavMeshAgent* agent = ai->agent();
    ASSERT_TRUE(agent);
    EXPECT_EQ(agent->object().parent(), kid) << "the agent rides on a child of the body";
    // Lets him get under way first, so the teleport catches body and agent in the middle of a
    // walk.
    w().Frames(30);

    w().Obj("Family")->GetComponent<NPCHandler>()->SetBoyPosition(Ref<SceneObject>(w().Obj("Bench")));
    // Read before any frame has run, so the placing itself must happen inside the call. Only the
    // agent gets frames to catch up.
    EXPECT_LT(Flat(kid->transform().position(), Vec3(10, 0, -6)), 1e-4f);
    // With x first and z second, atan2 gives the yaw from +z: facing +x is atan2(1, 0), which is
    // 90 degrees, the bench's own rotation.
    EXPECT_NEAR(glm::degrees(std::atan2(kid->transform().forward().x, kid->transform().forward().z)), 90, 0.5f);
    w().Frames(2);  // a physics step
    EXPECT_LT(Flat(agent->nextPosition(), kid->transform().position()), 0.3f) << "warped onto the body";

    // A paused follower stands while its agent runs on; the first step after it resumes brings it back.
    ai->SetEnabled(false);
    const Vec3 stood = kid->transform().position();
    w().Frames(90);
    EXPECT_LT(Flat(kid->transform().position(), stood), 0.1f);
    ai->SetEnabled(true);
    w().Frames(2);
    // The agent had 90 frames to run ahead of the standing body, so a small gap after two frames
    // shows that it was brought back.
    EXPECT_LT(Flat(agent->nextPosition(), kid->transform().position()), 0.5f);
    w().Frames(60 * 12);
    EXPECT_LE(ToFather(), ai->StoppingDistance + 0.5f) << "and it still follows";
}

TEST_F(Followers, StopAgentAndSetTargetComeFromEventLists) {
    // The spot is 8 units to his side and more than 11 from the father, so standing near it can't
    // be mistaken for following him.
    Start("{}", R"({"id":"spot","name":"Spot","transform":{"position":[-8,0,-8]}})");
    ai->SetTarget(Ref<SceneObject>(w().Obj("Spot")));
    w().Frames(60 * 8);
    EXPECT_LE(Flat(kid->transform().position(), Vec3(-8, 0, -8)), ai->StoppingDistance + 0.5f);
    // If an empty target sent him back to the father, he would have left the spot within the next
    // second.
    ai->SetTarget(Ref<SceneObject>());  // no target: the last destination stays
    w().Frames(60);
    EXPECT_LE(Flat(kid->transform().position(), Vec3(-8, 0, -8)), ai->StoppingDistance + 0.5f);
    ai->StopAgent();
    EXPECT_TRUE(ai->agent()->isStopped);
}

// A character with a full-body IK, two finger posers and hand targets, an action that holds them.
TEST_F(Followers, ActionsSwitchHandIkOnAndOff) {
    struct Case {
        const char* name;
        bool position, rotation;
    } cases[] = {{"position only", true, false}, {"rotation only", false, true}, {"both", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The two flags are spliced in as bare JSON words. The finger poser starts disabled, so
        // finding it enabled later must be the action's doing.
        Start("{}", std::string(R"(
          {"id":"holder","name":"Holder","components":[{"type":"FullBodyIK"},{"type":"HumanoidBehavior"},
            {"type":"StateIK","fields":{"Body":"#holder:FullBodyIK","EffectPostion":)") +
                        (c.position ? "true" : "false") + R"(,"EffectRotation":)" + (c.rotation ? "true" : "false") +
                        R"(,"LeftHand":"#bagL","RightHand":"#bagR","RightHandPoser":"#rpose:HandPoser",
              "RightHandPoseTransfrom":"#grip"}}],
           "children":[{"id":"rpose","name":"RightFingers","components":[{"type":"HandPoser","enabled":false}]}]},
          {"id":"bagL","name":"BagL"},{"id":"bagR","name":"BagR"},{"id":"grip","name":"Grip"},
          {"id":"carry","name":"Carry","components":[{"type":"ActionTrigger","fields":{"ActionToPerform":"Hold",
            "Behavior":"#holder:HumanoidBehavior","Ik":"#holder:StateIK"}}]})");
        FullBodyIK* body = w().Obj("Holder")->GetComponent<FullBodyIK>();
        HandPoser* poser = w().Obj("Holder/RightFingers")->GetComponent<HandPoser>();
        ActionTrigger* carry = w().Obj("Carry")->GetComponent<ActionTrigger>();
        ASSERT_TRUE(body && poser && carry);

        // No frame runs between this call and the checks, so the targets, weights and poser have
        // to change inside the call.
        carry->SetAction();
        EXPECT_EQ(body->leftHand.target.get(), w().Obj("BagL"));
        EXPECT_EQ(body->rightHand.target.get(), w().Obj("BagR"));
        for (const IKEffector* e : {&body->leftHand, &body->rightHand}) {
            // Each flag drives its own weight: "position only" must give 1 for position and 0 for
            // rotation on both hands.
            EXPECT_EQ(e->positionWeight, c.position ? 1 : 0);
            EXPECT_EQ(e->rotationWeight, c.rotation ? 1 : 0);
        }
        EXPECT_TRUE(poser->enabled());
        EXPECT_EQ(poser->poseRoot.get(), w().Obj("Grip"));

        carry->StopAction(false);
        EXPECT_EQ(body->rightHand.target.get(), w().Obj("BagR")) << "the target stays, only the weight goes";
        for (const IKEffector* e : {&body->leftHand, &body->rightHand}) {
            EXPECT_EQ(e->positionWeight, 0);
            EXPECT_EQ(e->rotationWeight, 0);
        }
        EXPECT_FALSE(poser->enabled());
        // The poser loses its pose root on release, unlike the effector, which keeps its target.
        EXPECT_EQ(poser->poseRoot.get(), nullptr);
    }
}

// Without an owner, enabling and disabling the script switches the hands.
TEST_F(Followers, AStateIkWithoutAnOwnerFollowsItsOwnEnabling) {
    Start("{}", R"(
      {"id":"holder","name":"Holder","components":[{"type":"FullBodyIK"},
        {"type":"StateIK","enabled":false,"fields":{"HandleFromActionTrigger":false,"Body":"#holder:FullBodyIK",
          "RightHand":"#bag"}}]},
      {"id":"bag","name":"Bag"})");
    SceneObject* holder = w().Obj("Holder");
    FullBodyIK* body = holder->GetComponent<FullBodyIK>();
    StateIK* ik = holder->GetComponent<StateIK>();
    // The script is disabled in the scene, so loading alone must not take hold of the hand.
    EXPECT_EQ(body->rightHand.positionWeight, 0);
    ik->SetEnabled(true);
    EXPECT_EQ(body->rightHand.positionWeight, 1);
    EXPECT_EQ(body->leftHand.target.get(), nullptr) << "an absent hand is left alone";
    ik->SetEnabled(false);
    EXPECT_EQ(body->rightHand.positionWeight, 0);
}

// The bool follows the state: its enter value, its update value while it runs, its exit value after.
TEST_F(Followers, AnimatorStatesSetTheirBool) {
    struct Case {
        const char* name;
        bool enter, update, exit;
    } cases[] = {{"all false", false, false, false},
                 {"on while running", true, true, false},
                 {"set on leaving", false, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Start isn't used here, because the controller file has to be written before the scene
        // that names it is loaded.
        world = std::make_unique<StoryWorld>();
        auto b = [](bool v) { return v ? "true" : "false"; };
        // Both transitions have duration 0, so a state is entered or left without a blend in which
        // the two would overlap. Land loops and leaves only when Go is cleared.
        w().Write("animators/Stick.json",
                  std::string(R"({"parameters":[{"name":"StickToGround","type":"bool","default":false},
              {"name":"Go","type":"bool","default":false}],
            "layers":[{"name":"Base","defaultState":"Idle","states":[
              {"name":"Idle","length":1,"loop":true},
              {"name":"Land","length":1,"loop":true,"behaviours":[{"type":"m_AnimatorSetBool","fields":{
                "BoolEnterValue":)") +
                      b(c.enter) + R"(,"BoolUpdate":)" + b(c.update) + R"(,"BoolExitValue":)" + b(c.exit) +
                      R"(}}]}],
            "transitions":[{"from":"Idle","to":"Land","duration":0,"conditions":[{"param":"Go","mode":"If"}]},
                           {"from":"Land","to":"Idle","duration":0,"conditions":[{"param":"Go","mode":"IfNot"}]}]}]})");
        ASSERT_TRUE(w().Start(
            StoryScene(R"({"name":"Stick","components":[{"type":"Animator","fields":{"controller":"Stick"}}]})")));
        Animator* a = w().Obj("Stick")->GetComponent<Animator>();
        ASSERT_TRUE(a);
        a->SetBool("Go", true);
        w().Frames(10);
        // After ten frames the update value has been written over the enter value, so it is the
        // one to expect.
        EXPECT_EQ(a->GetBool("StickToGround"), c.update) << "running";
        a->SetBool("Go", false);
        w().Frames(2);
        // In "set on leaving" the bool is false while Land runs and turns true only here. Once the
        // state is left, its update no longer writes over the exit value.
        EXPECT_EQ(a->GetBool("StickToGround"), c.exit) << "left";
    }
}

// Each shipped character holds out both hands when an action switches its own hand IK on: the hands
// reach the character's HoldLeft and HoldRight, the fingers close, and both let go when it stops.
TEST(CharacterHands, AnActionWithTheCharactersOwnIkHoldsBothHandsOutAndLetsGo) {
    struct Case {
        const char* prefab;
        const char* ikHost;  // the object with the FullBodyIK, under the instance
        bool behaviour;      // the father has no HumanoidBehavior: his IK is switched directly
    } cases[] = {{"Mother", "", true}, {"Boy", "", true}, {"Girl", "", true}, {"Father", "/Model", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefab);
        StoryWorld w;
        // The character stands off the origin and is turned by 60 degrees, so hands reaching for
        // untransformed positions would miss. The Behavior field is left out for the father.
        ASSERT_TRUE(w.Start(
            StoryScene(std::string(R"(
          {"name":"Floor","layer":"Ground","transform":{"position":[0,-0.5,0]},"components":[
            {"type":"BoxCollider","fields":{"size":[20,1,20]}}]},
          {"prefab":")") +
                       c.prefab + R"(","id":"who","name":"Who","transform":{"position":[3,0,3],"rotation":[0,60,0]}},
          {"name":"Carry","components":[{"type":"ActionTrigger","fields":{"ActionToPerform":"Hold",)" +
                       (c.behaviour ? R"("Behavior":"#who:HumanoidBehavior",)" : "") + R"("Ik":"#who:StateIK"}}]})")));
        w.Frames(20);
        // For the father this gives "Who/Model/Hips/", for the others "Who/Hips/".
        const std::string arms = std::string("Who") + c.ikHost + "/Hips/";
        SceneObject* left = w.Obj(arms + "LeftArm/LeftForearm/LeftHand");
        SceneObject* right = w.Obj(arms + "RightArm/RightForearm/RightHand");
        SceneObject* holdLeft = w.Obj("Who/HandTargets/HoldLeft");
        SceneObject* holdRight = w.Obj("Who/HandTargets/HoldRight");
        SceneObject* knuckles = w.Obj(arms + "RightArm/RightForearm/RightHand/Fingers/Knuckles");
        ActionTrigger* carry = w.Get<ActionTrigger>("Carry");
        StateIK* ik = w.Get<StateIK>("Who");
        ASSERT_TRUE(left && right && holdLeft && holdRight && knuckles && carry && ik);
        // Takes the larger of the two gaps, so a small result means that both hands have arrived,
        // while a large one says only that at least one is away.
        auto reach = [&] {
            return std::max(glm::length(left->transform().position() - holdLeft->transform().position()),
                            glm::length(right->transform().position() - holdRight->transform().position()));
        };
        const float apart = reach();
        EXPECT_GT(apart, 0.1f) << "at rest the hands hang by the sides";

        if (c.behaviour) carry->SetAction();
        else ik->SetIk(true);
        w.Frames(20);
        EXPECT_LT(reach(), 0.02f);
        const Quat closed = w.Obj("Who/HandTargets/Grip/Knuckles")->transform().localRotation();
        // A quaternion and its negative are the same rotation, hence the absolute value. The angle
        // between two rotations is twice the arccosine of the dot product, so 0.999 allows about 5
        // degrees.
        EXPECT_GT(std::abs(glm::dot(knuckles->transform().localRotation(), closed)), 0.999f);

        if (c.behaviour) carry->StopAction(false);
        else ik->SetIk(false);
        w.Frames(20);
        EXPECT_GT(reach(), 0.1f);
        // Below 0.9 the knuckles are more than about 51 degrees from the grip, so the fingers have
        // clearly opened again.
        EXPECT_LT(std::abs(glm::dot(knuckles->transform().localRotation(), closed)), 0.9f);
    }
}

}  // namespace
}  // namespace kh
