// One look of the city's sky (day, night): while its object is active the camera clears to its
// colour, and the colour from before comes back when it is switched off.
#pragma once
#include "engine/base/Math.h"
#include "engine/camera/Camera.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"

namespace kh {

class EnvironmentSky : public Script {
public:
    Ref<Camera> camera;
    Color sky{0.55f, 0.75f, 0.92f, 1};

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<EnvironmentSky>& t) {
        t.field("camera", &EnvironmentSky::camera).field("sky", &EnvironmentSky::sky);
    }

private:
    Color before_{};
    bool applied_ = false;
};

}  // namespace kh
