// Registration of the native ads controller.
#include "game/ads/AdTypes.h"

#include "engine/reflect/TypeRegistrar.h"
#include "game/ads/NativeAdsController.h"

namespace kh {

void AdTypes::Register(TypeRegistrar& r) { r.Add<NativeAdsController, Script>(); }

}  // namespace kh
