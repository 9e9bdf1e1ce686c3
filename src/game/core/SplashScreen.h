// The splash screen: shown for five seconds, then the main menu replaces it.
#pragma once
#include <string_view>

#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"

namespace kh {

class SplashScreen : public Script {
public:
    static constexpr std::string_view kContentName = "splash";
    static constexpr float kShowSeconds = 5;

    void OnStart() override;
    void wait();

    static void Reflect(TypeBuilder<SplashScreen>& t) { t.op("wait", &SplashScreen::wait); }
};

}  // namespace kh
