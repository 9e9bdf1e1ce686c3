// The dialogue records' fields, as scene data names them.
#include "game/world/Dialogue.h"

#include "game/activities/ActionTrigger.h"
#include "game/activities/HumanoidBehavior.h"

namespace kh {

// Ties field names to the members of the two dialogue records. A conversation holds its lines as a
// list of the other record, so reading one relies on both descriptions.
void Dialogue::Reflect(TypeBuilder<Dialogue>& t) {
    t.field("sentences", &Dialogue::sentences)
        .field("Actions", &Dialogue::Actions)
        .field("TriggerEvents", &Dialogue::TriggerEvents);
}

// The strings are the names that scene data uses, so odd spellings such as FiledOfview must stay
// unless the data changes with them.
void Dialogues::Reflect(TypeBuilder<Dialogues>& t) {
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

}  // namespace kh
