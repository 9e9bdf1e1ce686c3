// Driving the family car: the stick and keys through CarControl, getting in and out, and a finished
// day stopping the car where the activity puts it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/input/Input.h"
#include "engine/physics/CarMove.h"
#include "game/activities/Activity.h"
#include "game/activities/ActivityManager.h"
#include "game/core/GameManager.h"
#include "game/world/CarDoors.h"
#include "support/StoryWorld.h"

namespace kh {
namespace {

using story::StoryScene;
using story::StoryWorld;

// The story world's hub driving the shipped car prefab on a wide floor, with a day that ends with the
// car put at "CarFinish".
class Driving : public ::testing::Test {
protected:
    StoryWorld w;
    GameManager* hub = nullptr;
    SceneObject* car = nullptr;
    CarMove* move = nullptr;
    Input* input = nullptr;

    void SetUp() override {
        ASSERT_TRUE(w.Start(StoryScene(R"(
          {"name":"Floor","layer":"Ground","transform":{"position":[0,-0.5,0]},"components":[
            {"type":"BoxCollider","fields":{"size":[400,1,400]}}]},
          {"prefab":"Car","id":"family","name":"FamilyCar","transform":{"position":[0,0.3,-60]}},
          {"id":"level","name":"Level","components":[{"type":"ActivityManager","fields":{"Activity":[
            {"Index":0,"Activity":"#Drive"}]}}],"children":[
            {"id":"Drive","name":"Drive","components":[{"type":"Activity","fields":{
              "IsDrive":true,"InitTasks":false,"CarOnComplete":"#carFinish"}}]}]})")));
        hub = GameManager::Instance(w.engine());
        car = w.Obj("FamilyCar");
        ASSERT_TRUE(hub && car);
        hub->Car = Ref<SceneObject>(car);
        move = car->GetComponent<CarMove>();
        input = &w.engine().Service<Input>();
        w.Frames(60);  // settle on the springs
    }
    void Axes(float vertical, float horizontal) {
        input->SetVirtualAxis("Vertical", vertical, InputSource::Script);
        input->SetVirtualAxis("Horizontal", horizontal, InputSource::Script);
    }
    // Drives with the stick forward until the car goes `speed` m/s.
    void Cruise(float speed) {
        Axes(1, 0);
        for (int i = 0; i < 600 && move->currentSpeed() < speed; ++i) w.Frames(1);
        ASSERT_GE(move->currentSpeed(), speed);
    }
    float DriverDoorAngle() const {
        const Quat q = car->GetComponent<CarDoors>()->doors[0]->transform().localRotation();
        return glm::degrees(2 * std::acos(std::min(1.0f, std::abs(q.w))));
    }
};

TEST_F(Driving, TheStickAndKeysDriveBrakeAndSteerTheCar) {
    struct Case {
        const char* name;
        float vertical, horizontal;
        bool handBrake;
        float minChange, maxChange;  // of speed over half a second, m/s
        int steerSign;
    } cases[] = {
        {"let go: rolls to a stop slowly", 0, 0, false, -1.2f, -0.3f, 0},
        {"forward: faster", 1, 0, false, 0.8f, 3, 0},
        {"back: the foot brake", -1, 0, false, -6, -3, 0},
        {"Space: the hand brake", 0, 0, true, -3, -1.2f, 0},
        {"right", 0.3f, 1, false, -1, 2, 1},
        {"left", 0.3f, -1, false, -1, 2, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cruise(6);
        const float before = move->currentSpeed();
        Axes(c.vertical, c.horizontal);
        input->SetVirtualButton("Jump", c.handBrake, InputSource::Script);
        w.Frames(30);
        const float change = move->currentSpeed() - before;
        EXPECT_GT(change, c.minChange);
        EXPECT_LT(change, c.maxChange);
        EXPECT_EQ((move->steerAngle() > 1) - (move->steerAngle() < -1), c.steerSign);
        input->SetVirtualButton("Jump", false, InputSource::Script);
    }
}

TEST_F(Driving, GettingInSwingsTheDriversDoorAndGettingOutPutsTheFatherBesideIt) {
    hub->PlayerControlsStatus(false);
    w.Frames(2);
    SceneObject* father = w.Obj("Father");
    ASSERT_TRUE(father->activeSelf());
    ASSERT_FALSE(car->activeSelf());

    hub->PlayerControlsStatus(true);
    EXPECT_FALSE(father->activeSelf());
    EXPECT_TRUE(car->activeSelf());
    float widest = 0;
    for (int i = 0; i < 60; ++i) {
        w.Frames(1);
        widest = std::max(widest, DriverDoorAngle());
    }
    EXPECT_NEAR(widest, 65, 3);
    EXPECT_LT(DriverDoorAngle(), 0.01f);  // shut again

    Cruise(4);
    Axes(0, 0);
    w.Frames(30);
    const Vec3 exit = w.Obj("FamilyCar/ExitPoint")->transform().position();
    hub->PlayerControlsStatus(false);
    EXPECT_TRUE(father->activeSelf());
    EXPECT_FALSE(car->activeSelf());
    EXPECT_LT(glm::length(father->transform().position() - exit), 1e-4f);
    EXPECT_GT(glm::dot(father->transform().forward(), car->transform().forward()), 0.999f);

    // Switching to the state it is already in is not a change of seat: nobody moves.
    father->transform().SetPosition({3, 0, 3});
    hub->PlayerControlsStatus(false);
    EXPECT_EQ(father->transform().position(), Vec3(3, 0, 3));
}

TEST_F(Driving, AFinishedDayStopsTheCarWhereTheActivityPutsIt) {
    hub->PlayerControlsStatus(true);
    Cruise(8);
    Axes(1, 0);  // still pressing on when the day ends
    auto* day = w.Get<Activity>("Level/Drive");
    day->CheckerForTask();
    EXPECT_EQ(move->currentSpeed(), 0);
    const Vec3 spot = w.Obj("CarFinish")->transform().position();
    EXPECT_LT(glm::length(car->transform().position() - spot), 1e-4f);
    // The HUD took the controls away; with the stick let go it stays put.
    Axes(0, 0);
    w.Frames(60);
    EXPECT_LT(glm::length(Vec2(car->transform().position().x - spot.x, car->transform().position().z - spot.z)), 0.1f);
}

}  // namespace
}  // namespace kh
