// World props: drifting, walking to a spot, turning by a curve, facing the player, the city's
// switch, sprite flips, and props carried on the father's bone, by the hand where they have a handle.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/IK.h"
#include "engine/ui/Image.h"
#include "game/world/AnimationCurve.h"
#include "game/world/CarPark.h"
#include "game/world/Curve.h"
#include "game/world/ImagAnimate.h"
#include "game/world/OpenDoor.h"
#include "game/world/PickUpStuff.h"
#include "game/world/Rotator.h"
#include "game/world/StateIK.h"
#include "support/StoryWorld.h"

namespace kh {
namespace {

using story::kDt;
using story::StoryScene;
using story::StoryWorld;

float Yaw(const Transform& t) { return glm::degrees(std::atan2(t.forward().x, t.forward().z)); }

TEST(Props, MoveStepsEachFrameSoHalfTheFrameRateGoesHalfAsFar) {
    float perSecond[2] = {0, 0};
    const int rates[2] = {60, 30};
    for (int i = 0; i < 2; ++i) {
        StoryWorld w;
        ASSERT_TRUE(w.Start(
            StoryScene(R"({"id":"cloud","name":"Cloud","components":[{"type":"Move","fields":{"motion":[0,0,3]}}]})")));
        const Vec3 from = w.Obj("Cloud")->transform().position();
        for (int f = 0; f < rates[i]; ++f) w.engine().Frame(1.0f / static_cast<float>(rates[i]));
        perSecond[i] = glm::length(w.Obj("Cloud")->transform().position() - from);
    }
    EXPECT_NEAR(perSecond[0], 60 * 0.02f * 3, 1e-3f);
    EXPECT_NEAR(perSecond[1], perSecond[0] / 2, 1e-3f);
}

TEST(Props, AnimalWalksStraightToItsSpotFreezesThereAndFollowsItFrozen) {
    StoryWorld w;
    ASSERT_TRUE(w.Start(StoryScene(R"(
      {"id":"bowl","name":"Bowl","transform":{"position":[3,0,4]}},
      {"id":"dog","name":"Dog","transform":{"rotation":[0,-90,0]},"components":[
        {"type":"Animator","fields":{"controller":"Body"}},
        {"type":"MoveAnimals","fields":{"movementSpeed":2,"destination":"#bowl"}}]})")));
    SceneObject* dog = w.Obj("Dog");
    Animator* anim = dog->GetComponent<Animator>();
    const Vec3 from = dog->transform().position();
    w.Frames(60);
    const Vec3 mid = dog->transform().position();
    EXPECT_NEAR(glm::length(mid - from), 2, 0.05f);
    EXPECT_NEAR(mid.x / mid.z, 3.0f / 4.0f, 1e-3f);  // straight at it
    EXPECT_NEAR(Yaw(dog->transform()), -90, 1e-3f);  // and without turning
    EXPECT_TRUE(anim->enabled());
    w.Frames(100);  // 5 m at 2 m/s, and a frame to notice it is there
    EXPECT_LT(glm::length(dog->transform().position() - Vec3(3, 0, 4)), 1e-5f);
    EXPECT_FALSE(anim->enabled());

    w.Obj("Bowl")->transform().SetPosition({3, 0, 8});
    w.Frames(30);
    EXPECT_NEAR(dog->transform().position().z, 5, 0.05f);
    EXPECT_FALSE(anim->enabled());
}

TEST(Props, RotatorTurnsByItsCurveAndStaysLevel) {
    StoryWorld w;
    ASSERT_TRUE(w.Start(StoryScene(R"(
      {"id":"fan","name":"Fan","transform":{"rotation":[30,20,15]},"components":[
        {"type":"Rotator","fields":{"speed":2,"curve":{"keys":[{"time":0,"value":1},{"time":1,"value":3}]}}}]})")));
    SceneObject* fan = w.Obj("Fan");
    EXPECT_NEAR(fan->transform().up().y, 1, 1e-5f);  // tilt dropped from the first frame
    auto* rotator = fan->GetComponent<Rotator>();
    // Each frame turns by the curve at time x speed: from 1 degree a frame up to 3 once 2 x time >= 1.
    const float before = Yaw(fan->transform());
    const float t0 = rotator->time;
    w.Frames(1);
    EXPECT_NEAR(Yaw(fan->transform()) - before, 1 + 2 * 2 * (t0 + kDt), 1e-3f);
    w.Frames(60);
    const float late = Yaw(fan->transform());
    w.Frames(1);
    EXPECT_NEAR(std::remainder(Yaw(fan->transform()) - late, 360.0f), 3, 1e-3f);
    EXPECT_NEAR(fan->transform().up().y, 1, 1e-5f);
}

TEST(Props, AnimationCurveReadsBetweenKeysAndHoldsBeyondThem) {
    const AnimationCurve ramp{{{0, 0}, {2, 10}, {4, 10}, {5, -5}}};
    struct Case {
        float time, value;
    } cases[] = {{-1, 0}, {0, 0}, {1, 5}, {2, 10}, {3, 10}, {4.5f, 2.5f}, {5, -5}, {9, -5}, {NAN, 0}};
    for (const Case& c : cases) EXPECT_NEAR(ramp.Evaluate(c.time), c.value, 1e-5f) << "at " << c.time;
    EXPECT_EQ(AnimationCurve{}.Evaluate(3), 0);
    const AnimationCurve jump{{{1, 2}, {1, 7}}};  // two keys at one time: no division by zero
    EXPECT_EQ(jump.Evaluate(1.0001f), 7);
}

TEST(Props, HouseLookAtKeepsFacingThePlayer) {
    StoryWorld w;
    ASSERT_TRUE(w.Start(StoryScene(R"(
      {"id":"sign","name":"Sign","transform":{"position":[0,0,10]},"components":[{"type":"HouseLookAt"}]})")));
    const Transform& sign = w.Obj("Sign")->transform();
    EXPECT_NEAR(glm::dot(sign.forward(), Vec3(0, 0, -1)), 1, 1e-4f);
    w.Obj("Father")->transform().SetPosition({10, 0, 10});
    w.Frames(1);
    EXPECT_NEAR(glm::dot(sign.forward(), Vec3(1, 0, 0)), 1, 1e-4f);
}

TEST(Props, CityActivatorSwitchesTheEnvironmentOnAsTheSceneLoads) {
    StoryWorld w;
    ASSERT_TRUE(w.Start(StoryScene(R"(
      {"id":"trees","name":"Trees","active":false},
      {"id":"cars","name":"Traffic","active":false},
      {"name":"City","components":[{"type":"CityActivator","fields":{"_Env":["#trees","#cars"]}}]})")));
    EXPECT_TRUE(w.Obj("Trees")->activeSelf());
    EXPECT_TRUE(w.Obj("Traffic")->activeSelf());
}

TEST(Props, ParkingSpotsAndCurvesHoldWhatSceneDataGivesThem) {
    StoryWorld w;
    ASSERT_TRUE(w.Start(StoryScene(R"(
      {"id":"spot","name":"Spot","components":[{"type":"CarPark","fields":{"targetAngle":"#spawn","Park":false}},
        {"type":"Curve","fields":{"points":[[0,0,0],[1,2,3]]}}]})")));
    auto* park = w.Get<CarPark>("Spot");
    EXPECT_EQ(park->targetAngle.get(), w.Obj("Spawn"));
    park->CarParkBool(true);
    EXPECT_TRUE(park->Park);
    ASSERT_EQ(w.Get<Curve>("Spot")->points.size(), 2u);
    EXPECT_EQ(w.Get<Curve>("Spot")->points[1], Vec3(1, 2, 3));
}

// A picture on the HUD's canvas and the flip scripts driving it: each sprite waits 0.1 s.
std::string FlipScene(const std::string& flipType, const std::string& sprites, bool destroy, bool active) {
    return StoryScene(R"({"id":"pic","name":"Picture","components":[{"type":"UIRect"},{"type":"Image"}]},
      {"id":"flip","name":"Flip","active":)" +
                      std::string(active ? "true" : "false") + R"(,"components":[{"type":")" + flipType +
                      R"(","fields":{"imgs":[)" + sprites +
                      R"(],"main_Image":"#pic:Image","t":0.1,"index":4,"destroy":)" + (destroy ? "true" : "false") +
                      "}}]}");
}

// Frames (from the start) at which the picture changed, with what it showed, and the frame the
// flip's object was switched off (-1 when it stayed on).
struct FlipRun {
    std::vector<std::pair<int, std::string>> changes;
    int offAt = -1;
};
FlipRun Watch(StoryWorld& w, int frames) {
    FlipRun run;
    Image* pic = w.Get<Image>("Picture");
    std::string shown = pic->sprite;
    for (int f = 1; f <= frames; ++f) {
        w.Frames(1);
        if (pic->sprite != shown) run.changes.emplace_back(f, shown = pic->sprite);
        if (run.offAt < 0 && !w.Obj("Flip")->activeSelf()) run.offAt = f;
    }
    return run;
}

TEST(Props, OpenDoorShowsEachSpriteForItsTimeAndSwitchesOffOnTheLast) {
    struct Case {
        const char* name;
        std::string sprites;
        bool destroy;
        std::vector<std::string> shown;
        bool off;
    } cases[] = {
        {"three, destroy", R"("Box","Round","Tick")", true, {"Box", "Round", "Tick"}, true},
        {"three, keep", R"("Box","Round","Tick")", false, {"Box", "Round", "Tick"}, false},
        {"none, destroy", "", true, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoryWorld w;
        ASSERT_TRUE(w.Start(FlipScene("OpenDoor", c.sprites, c.destroy, true)));
        w.Get<OpenDoor>("Flip")->Click();
        // With nothing to show the run ends, and switches off, at once.
        EXPECT_EQ(w.Obj("Flip")->activeSelf(), !(c.off && c.shown.empty()));
        const FlipRun run = Watch(w, 40);
        ASSERT_EQ(run.changes.size(), c.shown.size());
        for (size_t i = 0; i < c.shown.size(); ++i) {
            EXPECT_EQ(run.changes[i].second, c.shown[i]);
            EXPECT_NEAR(run.changes[i].first, 6 * static_cast<int>(i + 1), 1);  // 0.1 s apart at 60 frames a second
        }
        if (!c.off) {
            EXPECT_EQ(run.offAt, -1);
        } else if (!c.shown.empty()) {
            EXPECT_EQ(run.offAt, run.changes.back().first);  // in the very step that set the last sprite
        }
    }
}

TEST(Props, OpenDoorClickedAgainMidRunStartsASecondRunAlongsideTheFirst) {
    StoryWorld w;
    ASSERT_TRUE(w.Start(FlipScene("OpenDoor", R"("Box","Round")", false, true)));
    auto* door = w.Get<OpenDoor>("Flip");
    door->Click();
    w.Frames(9);  // the first run has shown Box
    door->Click();
    EXPECT_EQ(door->RunningRoutines(), 2);
    const FlipRun run = Watch(w, 20);
    std::vector<std::string> shown;
    for (const auto& change : run.changes) shown.push_back(change.second);
    // The first run's Round, then the second run starting over.
    EXPECT_EQ(shown, (std::vector<std::string>{"Round", "Box", "Round"}));
    EXPECT_EQ(door->RunningRoutines(), 0);
}

TEST(Props, ImagAnimatePlaysEachTimeItIsSwitchedOn) {
    StoryWorld w;
    ASSERT_TRUE(w.Start(FlipScene("ImagAnimate", R"("Box","Round")", true, false)));
    auto* anim = w.Obj("Flip")->GetComponent<ImagAnimate>();
    EXPECT_TRUE(w.Get<Image>("Picture")->sprite.empty());  // nothing plays while it is off
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        w.Get<Image>("Picture")->sprite = "";
        anim->index = 4;
        w.Obj("Flip")->SetActive(true);
        EXPECT_EQ(anim->index, 0);
        const FlipRun run = Watch(w, 20);
        ASSERT_EQ(run.changes.size(), 2u);
        EXPECT_EQ(run.changes[1].second, "Round");
        EXPECT_EQ(run.offAt, run.changes[1].first);
    }
}

// The father with a right hand held out in front of him, turned to face +x, and a cup on the table.
class Carried : public ::testing::Test {
protected:
    StoryWorld w;
    SceneObject* father = nullptr;
    SceneObject* hand = nullptr;
    SceneObject* cup = nullptr;
    PickUpStuff* pick = nullptr;

    void Start(const std::string& fields) {
        ASSERT_TRUE(w.Start(StoryScene(R"({"id":"cup","name":"Cup","transform":{"position":[5,1,5]},"components":[
            {"type":"PickUpStuff","fields":{"BoneToFollow":"RightHand",)" +
                                       fields + "}}]}")));
        father = w.Obj("Father");
        father->transform().SetPositionAndRotation({1, 0, 2}, QuatFromEulerDegrees({0, 90, 0}));
        hand = w.engine().CreateObject("RightHand", father);
        hand->transform().SetLocalPosition({0.3f, 1.2f, 0.4f});
        father->GetComponent<Animator>()->RebindBones();
        cup = w.Obj("Cup");
        pick = cup->GetComponent<PickUpStuff>();
    }
};

TEST_F(Carried, LerpPositionBeforeAnyPickUpLeavesThePropWhereItIs) {
    Start(R"("LerpPosition":true,"PositionOffset":[0,0.1,0])");
    w.Frames(10);
    EXPECT_EQ(cup->transform().position(), Vec3(5, 1, 5));
}

TEST_F(Carried, PickedUpItRidesTheHandTurnedWithTheFatherAndDroppedItStays) {
    Start(R"("PosOffset":[0,0,0.2],"RotationOffset":[0,0,90])");
    pick->PickAndDrop(true);
    EXPECT_TRUE(pick->Pick);
    EXPECT_EQ(pick->Holder.get(), father);
    w.Frames(1);
    const Quat facing = father->transform().rotation();
    // The offset is in the father's frame: 0.2 ahead of him is +x in the world.
    EXPECT_LT(glm::length(cup->transform().position() - (hand->transform().position() + Vec3(0.2f, 0, 0))), 1e-4f);
    EXPECT_GT(std::abs(glm::dot(cup->transform().rotation(), facing * QuatFromEulerDegrees({0, 0, 90}))), 0.9999f);

    father->transform().SetPosition({-3, 0, 0});
    w.Frames(1);
    const Vec3 carried = cup->transform().position();
    EXPECT_LT(glm::length(carried - (hand->transform().position() + Vec3(0.2f, 0, 0))), 1e-4f);

    pick->PickAndDrop(false);
    father->transform().SetPosition({8, 0, 8});
    w.Frames(5);
    EXPECT_EQ(cup->transform().position(), carried);  // neither re-parented nor dropped
    EXPECT_EQ(cup->parent(), nullptr);
}

TEST_F(Carried, LerpPositionWinsOverTheCarriedPlacementAlongThePropsOwnAxes) {
    Start(R"("LerpPosition":true,"PositionOffset":[0.1,0.2,0.3],"PosOffset":[0,0,1],"RotationOffset":[0,90,0])");
    pick->PickAndDrop(true);
    w.Frames(1);
    const Transform& t = cup->transform();
    const Vec3 want = hand->transform().position() + t.right() * 0.1f + t.up() * 0.2f + t.forward() * 0.3f;
    EXPECT_LT(glm::length(t.position() - want), 1e-4f);
}

// The shipped father standing on a floor and a shipped school bag on it, its StateIK aimed at his
// right hand: picked up, it hangs at his hip and his hand and fingers close on its handle.
class CarriedByHand : public ::testing::Test {
protected:
    StoryWorld w;
    SceneObject* bag = nullptr;
    SceneObject* hand = nullptr;
    SceneObject* knuckles = nullptr;
    PickUpStuff* pick = nullptr;
    FullBodyIK* body = nullptr;
    HandPoser* poser = nullptr;

    void Start(const std::string& pickFields = "{}") {
        ASSERT_TRUE(w.Start(R"({"objects":[
          {"id":"data","name":"DataManager","components":[{"type":"DataManager"}]},
          {"name":"GameManager","components":[{"type":"GameManager","fields":{"Player":"#dad:Animator"}}]},
          {"name":"Floor","layer":"Ground","transform":{"position":[0,-0.5,0]},"components":[
            {"type":"BoxCollider","fields":{"size":[20,1,20]}}]},
          {"prefab":"Father","id":"dad","name":"Dad"},
          {"prefab":"SchoolBag","id":"bag","name":"Bag","transform":{"position":[2,0.17,1]},"overrides":[
            {"component":"PickUpStuff","fields":)" +
                            pickFields + R"(},
            {"component":"StateIK","fields":{"RightHand":"#bag/grab","RightHandPoser":"#dad/rightArm/end:HandPoser",
              "RightHandPoseTransfrom":"#bag/grip"}}]}]})"));
        bag = w.Obj("Bag");
        hand = w.Obj("Dad/Model/Hips/RightArm/RightForearm/RightHand");
        knuckles = w.Obj("Dad/Model/Hips/RightArm/RightForearm/RightHand/Fingers/Knuckles");
        ASSERT_TRUE(bag && hand && knuckles);
        pick = bag->GetComponent<PickUpStuff>();
        body = w.Obj("Dad/Model")->GetComponent<FullBodyIK>();
        poser = hand->GetComponent<HandPoser>();
        ASSERT_TRUE(pick && body && poser);
    }
    float HandToHandle() const {
        return glm::length(hand->transform().position() - w.Obj("Bag/HandOnHandle")->transform().position());
    }
    float FingersClosed() const {  // 1 when the knuckles are turned as the bag's grip is
        return std::abs(
            glm::dot(knuckles->transform().localRotation(), w.Obj("Bag/Grip/Knuckles")->transform().localRotation()));
    }
};

TEST_F(CarriedByHand, PickedUpTheHandHoldsTheHandleAndDroppedItLetsGo) {
    Start();
    EXPECT_EQ(pick->IK.get(), bag->GetComponent<StateIK>()) << "found on the prop at start";
    w.Frames(30);
    EXPECT_EQ(body->rightHand.positionWeight, 0);
    EXPECT_GT(HandToHandle(), 1.0f);

    pick->PickAndDrop(true);
    EXPECT_EQ(pick->IK->Body.get(), body) << "the holder's own full-body IK";
    w.Frames(30);
    EXPECT_EQ(body->rightHand.target.get(), w.Obj("Bag/HandOnHandle"));
    EXPECT_EQ(body->leftHand.positionWeight, 0) << "the other hand is free";
    EXPECT_LT(HandToHandle(), 0.02f);
    EXPECT_TRUE(poser->enabled());
    EXPECT_GT(FingersClosed(), 0.999f);

    // Carried along: the bag rides at his hip and the hand stays on it.
    SceneObject* dad = w.Obj("Dad");
    dad->transform().SetPositionAndRotation({-3, 0, 4}, QuatFromEulerDegrees({0, 120, 0}));
    w.Frames(30);
    EXPECT_LT(glm::length(Vec2(bag->transform().position().x, bag->transform().position().z) -
                          Vec2(dad->transform().position().x, dad->transform().position().z)),
              0.5f);
    EXPECT_LT(HandToHandle(), 0.02f);

    pick->PickAndDrop(false);
    const Vec3 dropped = bag->transform().position();
    dad->transform().SetPosition({3, 0, -3});
    w.Frames(30);
    EXPECT_EQ(bag->transform().position(), dropped);
    EXPECT_EQ(body->rightHand.positionWeight, 0);
    EXPECT_FALSE(poser->enabled());
    EXPECT_GT(HandToHandle(), 1.0f);
    EXPECT_LT(FingersClosed(), 0.9f) << "the fingers open again";
}

TEST_F(CarriedByHand, LerpPositionBeforeAnyPickUpLeavesTheBagAndTheHandsAlone) {
    Start(R"({"LerpPosition":true,"PositionOffset":[0,0.1,0]})");
    const Vec3 before = hand->transform().position();
    w.Frames(30);
    EXPECT_EQ(bag->transform().position(), Vec3(2, 0.17f, 1));
    EXPECT_EQ(body->rightHand.positionWeight, 0);
    EXPECT_FALSE(poser->enabled());
    EXPECT_LT(glm::length(hand->transform().position() - before), 0.05f) << "only the idle animation moves it";
}

}  // namespace
}  // namespace kh
