// Engine options for a benchmark that plays the shipped game as on a phone, with its own data folder.
#pragma once
#include <string>

#include "ShippedContent.h"
#include "game/core/GameTypes.h"

namespace bench {

// Registers the game's types first, so the engine built from these options can load its scenes.
inline kh::Engine::Options PhoneGameOptions(const std::string& dataFolder) {
    kh::UseGameTypes();
    kh::Engine::Options o = ShippedContentOptions(dataFolder);
    o.mobile = true;
    return o;
}

}  // namespace bench
