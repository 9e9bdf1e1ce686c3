// A conversation placed in the scene: fills in the player as speaker, and starts the dialogue.
#include "game/world/DialogueTrigger.h"

#include "engine/scene/SceneObject.h"
#include "game/activities/HumanoidBehavior.h"
#include "game/core/GameManager.h"
#include "game/world/DialogueManager.h"

namespace kh {

// Prepares a conversation placed in the scene and passes it on when triggered. OnStart fills in
// the player as speaker if the record asks for it, and switches the dialogue camera off until
// DialogueManager turns it on.
void DialogueTrigger::OnStart() {
    if (dialogues.IsPlayer) {
        GameManager* gm = GameManager::Instance(engine());
        Animator* player = gm ? gm->Player.get() : nullptr;
        HumanoidBehavior* human = player ? player->object().GetComponent<HumanoidBehavior>() : nullptr;
        if (human) dialogues.Human = Ref<HumanoidBehavior>(human);
        else log().Error("DialogueTrigger '" + object().Path() + "': no HumanoidBehavior on the player to speak");
    }
    if (VirtualCamera* camera = dialogues.Focus.get()) camera->object().SetActive(false);
}

// The manager works on its own copy, so this record stays intact and can be triggered again. A
// record without a Focus camera is refused there with an error.
void DialogueTrigger::TriggerDialogue() {
    if (DialogueManager* manager = DialogueManager::Instance(engine())) manager->StartDialogue(dialogues);
    else log().Error("DialogueTrigger '" + object().Path() + "': no DialogueManager to show the dialogue");
}

}  // namespace kh
