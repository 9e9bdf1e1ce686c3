// Holds one conversation in the scene and hands it to the dialogue box when triggered.
#pragma once
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"
#include "game/world/Dialogue.h"

namespace kh {

class DialogueTrigger : public Script {
public:
    Dialogues dialogues;

    void OnStart() override;
    void TriggerDialogue();

    static void Reflect(TypeBuilder<DialogueTrigger>& t) {
        t.field("dialogues", &DialogueTrigger::dialogues).op("TriggerDialogue", &DialogueTrigger::TriggerDialogue);
    }
};

}  // namespace kh
