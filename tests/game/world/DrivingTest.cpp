// Driving the family car: the stick and keys through CarControl, the HUD's pedals and steering
// buttons, getting in and out, and a finished day stopping the car where the activity puts it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/physics/CarMove.h"
#include "engine/ui/UIEventSystem.h"
#include "engine/ui/UIRect.h"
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

// The HUD's driving controls hold the same axes as the keys, with the same smoothing: a run with W and
// A held, then let go, reads exactly as a run with a finger on the accelerator and another on the
// left steering button at once, a frame later (a touch reaches the HUD after the frame's keys).
TEST_F(Driving, ThePedalAndASteeringButtonHeldAtOnceReadAsTheKeysDo) {
    hub->PlayerControlsStatus(true);
    w.Frames(2);
    auto centre = [&](const char* control) {
        const auto* rect = w.Get<UIRect>(std::string("HUD/Controls/CarControls/") + control);
        EXPECT_NE(rect, nullptr) << control;
        return rect ? rect->ScreenCenter() : Vec2(-1, -1);
    };
    const Vec2 accelerator = centre("Accelerator"), left = centre("SteerLeft");
    const UIEventSystem& ui = w.engine().Service<UIEventSystem>();
    ASSERT_EQ(ui.Raycast(accelerator), w.Obj("HUD/Controls/CarControls/Accelerator"));

    auto run = [&](auto press, auto release) {
        std::vector<Vec2> axes;  // (Horizontal, Vertical) each frame
        press();
        for (int i = 0; i < 40; ++i) {
            w.Frames(1);
            axes.emplace_back(input->GetAxis("Horizontal"), input->GetAxis("Vertical"));
        }
        release();
        for (int i = 0; i < 40; ++i) {
            w.Frames(1);
            axes.emplace_back(input->GetAxis("Horizontal"), input->GetAxis("Vertical"));
        }
        return axes;
    };
    const std::vector<Vec2> keys = run(
        [&] {
            input->SetKey(KeyCode::W, true);
            input->SetKey(KeyCode::A, true);
        },
        [&] {
            input->SetKey(KeyCode::W, false);
            input->SetKey(KeyCode::A, false);
        });
    const std::vector<Vec2> fingers = run(
        [&] {
            input->TouchBegin(0, accelerator);
            input->TouchBegin(1, left);
        },
        [&] {
            input->TouchEnd(0, accelerator);
            input->TouchEnd(1, left);
        });
    ASSERT_EQ(keys.size(), fingers.size());
    EXPECT_GT(keys[2].y, 0);
    EXPECT_LT(keys[2].y, 1) << "the keys ease in";
    EXPECT_EQ(keys[39], Vec2(-1, 1));
    EXPECT_EQ(keys.back(), Vec2(0, 0));
    EXPECT_EQ(fingers[0], Vec2(0, 0));
    for (size_t i = 0; i + 1 < keys.size(); ++i) {
        EXPECT_FLOAT_EQ(fingers[i + 1].x, keys[i].x) << "frame " << i;
        EXPECT_FLOAT_EQ(fingers[i + 1].y, keys[i].y) << "frame " << i;
    }
}

// What CarControl does with them: the accelerator drives and the steering turns, the brake pedal held
// at a stand backs up, the hand-brake button holds "Jump", and getting out lets go of a held pedal.
TEST_F(Driving, TheHudsPedalsSteeringAndHandBrakeDriveTheCar) {
    hub->PlayerControlsStatus(true);
    w.Frames(2);
    auto at = [&](const char* control) {
        const auto* rect = w.Get<UIRect>(std::string("HUD/Controls/CarControls/") + control);
        return rect ? rect->ScreenCenter() : Vec2(-1, -1);
    };
    input->TouchBegin(0, at("Accelerator"));
    input->TouchBegin(1, at("SteerRight"));
    w.Frames(60);
    EXPECT_GT(move->currentSpeed(), 2);
    EXPECT_GT(move->steerAngle(), 1);
    input->TouchEnd(0, at("Accelerator"));
    input->TouchEnd(1, at("SteerRight"));
    input->TouchBegin(2, at("HandBrake"));
    w.Frames(2);
    EXPECT_TRUE(input->GetButton("Jump"));
    input->TouchEnd(2, at("HandBrake"));
    for (int i = 0; i < 600 && std::abs(move->currentSpeed()) > 0.05f; ++i) w.Frames(1);
    ASSERT_LT(std::abs(move->currentSpeed()), 0.05f) << "stopped";
    EXPECT_FALSE(input->GetButton("Jump"));

    input->TouchBegin(0, at("Brake"));
    w.Frames(90);
    EXPECT_LT(move->currentSpeed(), -0.5f) << "held at a stand, the brake backs up";
    // Getting out with the pedal still held: the controls go away and the axis falls back to 0.
    hub->PlayerControlsStatus(false);
    w.Frames(40);
    EXPECT_EQ(input->GetAxis("Vertical"), 0);
    input->TouchEnd(0, at("Brake"));
    w.Frames(2);
    EXPECT_EQ(input->GetAxis("Vertical"), 0);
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
