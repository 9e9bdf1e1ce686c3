// The ride's swipe detector: one finger's swipe compared with the indicator the ride shows.
#pragma once
#include "engine/camera/Camera.h"
#include "engine/input/SwipeRecognizer.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"

namespace kh {

class Input;
class ParkRideMoves;

// Scene data leaves it disabled: only the ride's ShowIndicator switches it on.
class Swipe : public Script {
public:
    Ref<ParkRideMoves> Tricks;
    Ref<Camera> camera;
    Vec3 fp{0};              // screen position where the touch began (x, y)
    Vec3 lp{0};              // and where it was last seen
    float dragDistance = 0;  // screen pixels the longer axis must exceed; 15% of the screen height
    Vec3 TouchPosition{0};
    Vec3 DirectionFromCamera{0};
    int SwipeCount = 0;
    bool left = false, right = false, down = false, up = false;
    Ref<SceneObject> t;
    // Seconds from touch-down to lift after which a drag is no swipe; 0: any time.
    float maxSwipeTime = 0;

    // The indicator index a direction answers: right 0, left 1, up 2, down 3; -1 for none.
    static int IndicatorIndex(SwipeDirection direction);

    void OnStart() override;
    void OnEnable() override;
    void OnFrame() override;

    // A finished swipe (or an arrow key): the log lines, then the ride's Swipe or WrongSwipe.
    void Report(SwipeDirection direction);

    static void Reflect(TypeBuilder<Swipe>& t);

private:
    Input* input_ = nullptr;
    SwipeRecognizer recognizer_;
};

}  // namespace kh
