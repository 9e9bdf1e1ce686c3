// Forwards a rep event to the first script on the exercise's object that counts reps.
#include "game/minigames/physical/RepHandler.h"

#include "game/minigames/physical/ExerciseDetail.h"
#include "game/minigames/physical/RepCount.h"

namespace kh {

void RepHandler::Reflect(TypeBuilder<RepHandler>& t) {
    t.field("Detail", &RepHandler::Detail).op("Rep", &RepHandler::Rep);
}

void RepHandler::Rep() {
    ExerciseDetail* detail = Detail.get();
    if (!detail) return;
    for (const auto& component : detail->object().components())
        if (auto* counter = dynamic_cast<RepCount*>(component.get())) {
            counter->Rep();
            return;
        }
}

}  // namespace kh
