// Registration of every game type with the type registry.
#include "core/GameTypes.h"

#include "ads/NativeAdsController.h"
#include "core/DataManager.h"
#include "platform/Text.h"
#include "platform/TypeRegistry.h"

namespace kh {

void RegisterGameTypes(TypeRegistry& r) {
    // Engine-side components that scenes use.
    r.Add<Text, Component>("Text");

    // Save data.
    r.Add<DataManager, Script>("DataManager");

    // Advertising.
    r.Add<NativeAdsController, Script>("NativeAdsController");
}

void UseGameTypes() { AddRegistryFiller(&RegisterGameTypes); }

}  // namespace kh
