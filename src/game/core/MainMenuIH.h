// Leaving the main menu: the top banner when the banner setting asks for it, the pop-up flag, ads paused in the
// background.
#pragma once
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"

namespace kh {

class MainMenuIH : public Script {
public:
    static constexpr int kTopBanner = 2;  // the "banner" setting that wants the top banner

    void OnDisable() override;

    static void Reflect(TypeBuilder<MainMenuIH>&) {}
};

}  // namespace kh
