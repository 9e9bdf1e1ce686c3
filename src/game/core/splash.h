// The splash screen: shown for five seconds, then the main menu replaces it.
#pragma once
#include "engine/scene/Engine.h"
#include "engine/reflect/TypeRegistry.h"

namespace kh {

class splash : public Script {
public:
    static constexpr float kShowSeconds = 5;

    void OnStart() override;
    void wait();

    static void Reflect(TypeBuilder<splash>& t) { t.op("wait", &splash::wait); }
};

}  // namespace kh
