// Registration of the dialogue records and scripts.
#include "game/world/DialogueTypes.h"

#include "engine/reflect/TypeRegistrar.h"
#include "game/world/Dialogue.h"
#include "game/world/DialogueManager.h"
#include "game/world/DialogueTrigger.h"

namespace kh {

void DialogueTypes::Register(TypeRegistrar& r) {
    r.Record<Dialogue>();
    r.Record<Dialogues>();
    r.Add<DialogueManager, Script>();
    r.Add<DialogueTrigger, Script>();
}

}  // namespace kh
