// Puts the family members at set spots when a task or an activity needs them there.
#include "game/world/NPCHandler.h"

namespace kh {

void NPCHandler::Place(const Ref<SceneObject>& who, const Ref<SceneObject>& spot, const char* role) {
    SceneObject* member = who.get();
    SceneObject* at = spot.get();
    if (!member || !at) {
        log().Error(std::string("NPCHandler on '") + object().Path() + "': cannot place the " + role + ": " +
                    (member ? "no spot given" : "no family member set"));
        return;
    }
    // Position and rotation together, so a follower's agent sees one jump and is warped after it.
    member->transform().SetPositionAndRotation(at->transform().position(), at->transform().rotation());
}

}  // namespace kh
