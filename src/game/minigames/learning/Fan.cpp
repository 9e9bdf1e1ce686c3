// The spinner.
#include "game/minigames/learning/Fan.h"

#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"

namespace kh {

void Fan::OnStart() { c = Clock_Wise ? -1 : 1; }

void Fan::OnFrame() {
    // At speed 250 and c = 1, a frame of 0.02 s turns it 5 degrees.
    const float degrees = engine().time().deltaTime * static_cast<float>(c) * speed;
    Transform& t = object().transform();
    if (x) t.Rotate({degrees, 0, 0});
    else if (y) t.Rotate({0, degrees, 0});
    else if (z) t.Rotate({0, 0, degrees});
}

void Fan::Change_Rotation() {
    Clock_Wise = !Clock_Wise;
    // OnFrame reads c, not Clock_Wise, so both must change together.
    c = Clock_Wise ? -1 : 1;
}

}  // namespace kh
