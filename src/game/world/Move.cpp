// The drifting prop.
#include "game/world/Move.h"

namespace kh {

void Move::OnFrame() {
    Transform& t = object().transform();
    t.SetPosition(t.position() + motion * kStep);
}

}  // namespace kh
