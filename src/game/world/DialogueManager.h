// The dialogue box: opens a conversation, types its lines one by one, and closes it with its end list.
#pragma once
#include <deque>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Text.h"
#include "game/core/HubManager.h"
#include "game/world/Dialogue.h"

namespace kh {

class HumanoidBehavior;
class UIManager;

class DialogueManager : public HubManager<DialogueManager> {
public:
    static constexpr int kOpenPriority = 20;  // above the focus and car cameras' 11
    static constexpr int kClosedPriority = 0;

    Ref<Text> nameText;
    Ref<Text> dialogueText;
    Ref<Animator> DialogueBoxAnimator;  // bool "IsOpen"
    std::deque<Dialogue> AllDialogues;  // the lines still to show
    bool isDialoging = false;
    Ref<VirtualCamera> Focus;
    Ref<UIManager> UI;
    float filedOfView = 22;
    bool defaultState = true;
    Ref<HumanoidBehavior> m_Character;
    Dialogues currentDialogue;
    CameraBlend BlendModeStart;
    CameraBlend BlendModeEnd;

    // Set on creation when empty, and found on demand.
    static DialogueManager* Instance(Engine& engine) { return FindOnDemand<DialogueManager>(engine); }

    void Init();
    void StartDialogue(const Dialogues& dialogues);
    void DisplayNextSentence();
    void EndDialogue();
    void Dialoging(bool open);
    Routine TypeSentence(std::string text);
    float BoolFloat(bool Value, float PositiveValue, float NegativeValue) const {
        return Value ? PositiveValue : NegativeValue;
    }

    static void Reflect(TypeBuilder<DialogueManager>& t);
};

}  // namespace kh
