// Panel banners around a panel's life.
#include "game/ads/NativeAdsController.h"

#include "engine/base/PrefsStore.h"
#include "engine/scene/SceneManager.h"
#include "game/ads/AdsCalls.h"

namespace kh {

// Puts the banners up when the panel is enabled and takes them down when it is disabled, in both
// cases only if the stored "POP" value is exactly 1; an absent value counts as 0.
bool NativeAdsController::Allowed() { return engine().prefs().GetInt("POP", 0) == 1; }

void NativeAdsController::OnEnable() {
    if (Allowed()) CallAds(engine(), "No native ads", [](AdsLayer& ads) { ads.ShowPanelBanners(); });
}

void NativeAdsController::OnDisable() {
    if (!Allowed()) return;
    CallAds(engine(), "No native ads", [](AdsLayer& ads) {
        ads.RemoveNativeBanner();
        ads.RemoveStandardBanner();
    });
}

void NativeAdsController::NextScene() { engine().sceneManager().LoadScene("Test"); }

}  // namespace kh
