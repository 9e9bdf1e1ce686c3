// Calls into the advertising layer that never let its failures reach the game.
#pragma once
#include <string_view>

#include "engine/scene/Ads.h"
#include "engine/scene/Engine.h"

namespace kh {

// Runs `call` on the engine's advertising layer; on any failure writes `failureLine` and goes on.
template <class Fn>
void CallAds(Engine& engine, std::string_view failureLine, Fn&& call) {
    try {
        call(engine.ads());
    } catch (...) {
        engine.log().Info(failureLine);
    }
}

}  // namespace kh
