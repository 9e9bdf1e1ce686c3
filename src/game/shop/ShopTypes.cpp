// Registration of the shop types.
#include "game/shop/ShopTypes.h"

#include "engine/reflect/TypeRegistrar.h"
#include "game/shop/CustomizationDetail.h"
#include "game/shop/HatsDetails.h"
#include "game/shop/PlayerClothesHandler.h"
#include "game/shop/PurchaseNeckless.h"
#include "game/shop/WornHat.h"

namespace kh {

// Pairs each shop script with its base type for the registrar; CustomizationDetail goes in ahead
// of HatsDetails, which names it as its base.
void ShopTypes::Register(TypeRegistrar& r) {
    r.Add<CustomizationDetail, Script>();
    r.Add<HatsDetails, CustomizationDetail>();
    r.Add<PlayerClothesHandler, Script>();
    r.Add<PurchaseNeckless, Script>();
    r.Add<WornHat, Script>();
}

}  // namespace kh
