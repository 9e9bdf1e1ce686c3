// What the menu asks of the ads layer and the settings as it goes away.
#include "game/core/MainMenuIH.h"

#include "engine/base/PrefsStore.h"
#include "game/ads/AdsCalls.h"

namespace kh {

void MainMenuIH::OnDisable() {
    PrefsStore& prefs = engine().prefs();
    if (prefs.GetInt("banner", 0) == kTopBanner)
        CallAds(engine(), "Banner Error", [](AdsLayer& ads) { ads.ShowTopBanner(); });
    prefs.SetInt("POP", 1);
    CallAds(engine(), "Pause Ads Error", [](AdsLayer& ads) { ads.PauseWhileInBackground(); });
}

}  // namespace kh
