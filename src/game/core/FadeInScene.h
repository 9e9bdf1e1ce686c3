// Fades the screen in from black when a scene's event list asks for it.
#pragma once
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"

namespace kh {

class FadeInScene : public Script {
public:
    float timer = 1;  // fade speed, alpha per second

    void Fade();

    static void Reflect(TypeBuilder<FadeInScene>& t) {
        t.field("timer", &FadeInScene::timer).op("Fade", &FadeInScene::Fade);
    }
};

}  // namespace kh
