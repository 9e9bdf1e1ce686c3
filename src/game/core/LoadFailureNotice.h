// What a loading screen does when its scene did not load: say so, and give the screen back.
#pragma once
#include <string_view>

#include "engine/base/Log.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Text.h"

namespace kh {

inline constexpr std::string_view kDayNotLoadedMessage = "This day could not be loaded";

// The parts of the screen a failed load hands back; any of them may be missing.
struct LoadFailureNotice {
    SceneObject* loadingPanel = nullptr;  // hidden, so the screen under it takes taps again
    SceneObject* messagePanel = nullptr;  // shown
    Text* messageText = nullptr;          // gets `message`
    std::string_view message = kDayNotLoadedMessage;

    // For a finished load: false when it loaded. When it failed, logs `who`, the scene and the
    // reason, hides the loading panel and shows the message; true.
    bool HandBack(Log& log, std::string_view who, const AsyncLoad& load) const;
};

}  // namespace kh
