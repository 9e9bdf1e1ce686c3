// Registration of the dialogue records and scripts.
#include "game/world/Dialogue.h"
#include "game/world/DialogueManager.h"
#include "game/world/DialogueTrigger.h"
#include "game/world/WorldTypes.h"

namespace kh {

void RegisterDialogueTypes(TypeRegistry& r) {
    if (r.Find("DialogueManager")) return;
    r.Record<Dialogue>("Dialogue");
    r.Record<Dialogues>("Dialogues");
    r.Add<DialogueManager, Script>("DialogueManager");
    r.Add<DialogueTrigger, Script>("DialogueTrigger");
}

}  // namespace kh
