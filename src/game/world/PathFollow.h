// Marks the guidance ribbon's follow marker in scene data; nothing looks it up.
#pragma once
#include "engine/scene/Component.h"

namespace kh {

class PathFollow : public Script {};

}  // namespace kh
