// The car's doors.
#include "game/world/CarDoors.h"

#include <algorithm>

namespace kh {

void CarDoors::OnCreate() {
    if (!doors.empty())
        if (SceneObject* driver = doors[0].get()) shut_ = driver->transform().localRotation();
}

void CarDoors::OnDisable() {
    // Parked with the door half open would look broken next time the car appears.
    swinging_ = false;
    SetOpen(0);
}

void CarDoors::GetIn() {
    if (doors.empty() || !doors[0]) return;
    if (!object().activeInHierarchy()) return;  // a car out of the world has no door to swing
    StopAllRoutines();
    StartRoutine(Swing());
}

void CarDoors::GetOut(SceneObject& who) {
    SceneObject* spot = exitPoint.get();
    if (!spot) {
        log().Warning("CarDoors on '" + object().Path() + "' has no exitPoint; the father gets out where he got in");
        return;
    }
    who.transform().SetPositionAndRotation(spot->transform().position(), object().transform().rotation());
}

void CarDoors::SetOpen(float share) {
    if (doors.empty()) return;
    if (SceneObject* driver = doors[0].get())
        driver->transform().SetLocalRotation(shut_ * glm::angleAxis(glm::radians(openAngle * share), kUp));
}

Routine CarDoors::Swing() {
    swinging_ = true;
    const float each = std::max(swingSeconds, 0.01f);
    for (int way = 0; way < 2; ++way) {
        float t = 0;
        while (t < each) {
            t += engine().time().deltaTime;
            const float share = std::min(t / each, 1.0f);
            SetOpen(way == 0 ? share : 1 - share);
            co_await NextFrame{};
        }
    }
    SetOpen(0);
    swinging_ = false;
}

}  // namespace kh
