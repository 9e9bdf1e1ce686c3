// Registration of the dialogue records and scripts.
#include "world/Dialogue.h"
#include "world/DialogueManager.h"
#include "world/DialogueTrigger.h"
#include "world/WorldTypes.h"

namespace kh {

void RegisterDialogueTypes(TypeRegistry& r) {
    if (r.Find("DialogueManager")) return;
    r.Record<Dialogue>("Dialogue");
    r.Record<Dialogues>("Dialogues");
    r.Add<DialogueManager, Script>("DialogueManager");
    r.Add<DialogueTrigger, Script>("DialogueTrigger");
}

}  // namespace kh
