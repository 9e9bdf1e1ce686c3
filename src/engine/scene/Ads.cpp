// The default advertising layer.
#include "engine/scene/Ads.h"

#include "engine/base/Log.h"

namespace kh {

void LoggingAdsLayer::Asked(std::string_view what) { log_.Info("Ads: " + std::string(what)); }

}  // namespace kh
