// Dialogue data: one line of a conversation, and a whole conversation as a trigger holds it.
#pragma once
#include <string>
#include <vector>

#include "game/activities/ActionTrigger.h"
#include "game/activities/HumanoidBehavior.h"
#include "engine/reflect/EventList.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/camera/VirtualCamera.h"

namespace kh {

// One line: its text, and what starts when it is shown.
struct Dialogue {
    std::string sentences;  // one line of text, whatever the name says
    Ref<ActionTrigger> Actions;
    EventList TriggerEvents;

    static void Reflect(TypeBuilder<Dialogue>& t) {
        t.field("sentences", &Dialogue::sentences)
            .field("Actions", &Dialogue::Actions)
            .field("TriggerEvents", &Dialogue::TriggerEvents);
    }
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

    static void Reflect(TypeBuilder<Dialogues>& t) {
        t.field("IsPlayer", &Dialogues::IsPlayer)
            .field("Human", &Dialogues::Human)
            .field("AtEndDefaultState", &Dialogues::AtEndDefaultState)
            .field("dialogue", &Dialogues::dialogue)
            .field("DialogueEndEvent", &Dialogues::DialogueEndEvent)
            .field("Focus", &Dialogues::Focus)
            .field("FiledOfview", &Dialogues::FiledOfview)
            .field("BlendModeStart", &Dialogues::BlendModeStart)
            .field("BlendModeEnd", &Dialogues::BlendModeEnd);
    }
};

}  // namespace kh
