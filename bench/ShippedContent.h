// Engine options for a benchmark that plays the shipped content with its own data folder.
#pragma once
#include <string>

#include "engine/scene/Engine.h"

namespace bench {

inline kh::Engine::Options ShippedContentOptions(const std::string& dataFolder) {
    kh::Engine::Options o;
    o.dataFolder = dataFolder;
    o.contentRoot = std::string(KINHOLD_SOURCE_DIR) + "/content";
    return o;
}

}  // namespace bench
