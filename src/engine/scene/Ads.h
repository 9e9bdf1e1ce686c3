// The advertising layer and the analytics sink: what the game may ask of them.
#pragma once
#include <string>
#include <string_view>

namespace kh {

class Log;

// Every operation may throw if the layer behind it fails; the game's wrappers swallow that.
class AdsLayer {
public:
    virtual ~AdsLayer() = default;
    virtual void ShowInterstitial() = 0;
    virtual void ShowRewardedVideo() = 0;
    virtual void ShowRatingPage() = 0;
    virtual void ShowMoreGames() = 0;
    virtual void ShowTopBanner() = 0;
    virtual void ShowPanelBanners() = 0;
    virtual void RemoveNativeBanner() = 0;
    virtual void RemoveStandardBanner() = 0;
    virtual void PauseWhileInBackground() = 0;
};

// The default layer: shows nothing and logs what was asked ("Ads: show interstitial").
class LoggingAdsLayer : public AdsLayer {
public:
    explicit LoggingAdsLayer(Log& log) : log_(log) {}
    void ShowInterstitial() override { Asked("show interstitial"); }
    void ShowRewardedVideo() override { Asked("show rewarded video"); }
    void ShowRatingPage() override { Asked("show rating page"); }
    void ShowMoreGames() override { Asked("show more games"); }
    void ShowTopBanner() override { Asked("show top banner"); }
    void ShowPanelBanners() override { Asked("show panel banners"); }
    void RemoveNativeBanner() override { Asked("remove native banner"); }
    void RemoveStandardBanner() override { Asked("remove standard banner"); }
    void PauseWhileInBackground() override { Asked("pause while in background"); }

private:
    void Asked(std::string_view what);
    Log& log_;
};

// Screen views for analytics.
class AnalyticsSink {
public:
    virtual ~AnalyticsSink() = default;
    virtual void ScreenView(std::string_view name) = 0;
};

}  // namespace kh
