// Handing a loading screen back to the player after a failed load.
#include "game/core/LoadFailureNotice.h"

#include <string>

#include "engine/scene/SceneObject.h"

namespace kh {

bool LoadFailureNotice::HandBack(Log& log, std::string_view who, const AsyncLoad& load) const {
    if (!load.failed()) return false;
    log.Error(std::string(who) + ": '" + load.sceneName() + "' did not load (" + load.error() +
              "); the screen is handed back");
    if (loadingPanel) loadingPanel->SetActive(false);
    if (messageText) messageText->text = std::string(message);
    if (messagePanel) messagePanel->SetActive(true);
    return true;
}

}  // namespace kh
