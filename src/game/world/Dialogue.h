// Dialogue data: one line of a conversation, and a whole conversation as a trigger holds it.
#pragma once
#include <string>
#include <vector>

#include "engine/camera/VirtualCamera.h"
#include "engine/reflect/EventList.h"
#include "engine/reflect/TypeRegistry.h"

namespace kh {

class ActionTrigger;
class HumanoidBehavior;

// One line: its text, and what starts when it is shown.
struct Dialogue {
    std::string sentences;  // one line of text, whatever the name says
    Ref<ActionTrigger> Actions;
    EventList TriggerEvents;

    static void Reflect(TypeBuilder<Dialogue>& t);
};

// One conversation: who speaks, the lines, the dialogue camera and the blends in and out.
struct Dialogues {
    bool IsPlayer = false;  // Human is taken from the player when the trigger starts
    Ref<HumanoidBehavior> Human;
    bool AtEndDefaultState = true;
    std::vector<Dialogue> dialogue;
    EventList DialogueEndEvent;
    Ref<VirtualCamera> Focus;
    float FiledOfview = 22;  // degrees
    CameraBlend BlendModeStart;
    CameraBlend BlendModeEnd;

    static void Reflect(TypeBuilder<Dialogues>& t);
};

}  // namespace kh
