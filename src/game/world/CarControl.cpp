// Input to the car.
#include "game/world/CarControl.h"

namespace kh {

void CarControl::OnCreate() {
    m_Car = Ref<CarMove>(object().GetComponent<CarMove>());
    if (!m_Car) log().Error("CarControl on '" + object().Path() + "' has no CarMove on its object; it drives nothing");
    input_ = &engine().Service<Input>();
    Input& input = *input_;
    // Names are resolved to ids once here, so each physics step reads input by id instead of by
    // name.
    horizontal_ = input.AxisId("Horizontal");
    vertical_ = input.AxisId("Vertical");
    handBrake_ = input.ButtonId("Jump");
}

void CarControl::OnPhysicsStep() {
    CarMove* car = m_Car.get();
    // A car missing at creation was already logged there, so the step returns quietly rather than
    // reporting it again each time.
    if (!car || !input_) return;
    const Input& input = *input_;
    const float steering = input.GetAxis(horizontal_);
    const float accel = input.GetAxis(vertical_);
    car->Move(accel, accel, input.GetButton(handBrake_) ? 1.0f : 0.0f, steering);
}

}  // namespace kh
