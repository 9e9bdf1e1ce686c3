// The default advertising layer.
#include "platform/Ads.h"

#include "platform/Log.h"

namespace kh {

void LoggingAdsLayer::Asked(std::string_view what) { log_.Info("Ads: " + std::string(what)); }

}  // namespace kh
