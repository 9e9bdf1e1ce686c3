// Shows the panel banners while its panel is open, when the menu has allowed them ("POP").
#pragma once
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"

namespace kh {

class NativeAdsController : public Script {
public:
    void OnEnable() override;
    void OnDisable() override;
    void NextScene();

    static void Reflect(TypeBuilder<NativeAdsController>& t) { t.op("NextScene", &NativeAdsController::NextScene); }

private:
    bool Allowed();
};

}  // namespace kh
