// Marks an object as a destination of the guidance ribbon while it is active.
#pragma once
#include "engine/scene/Component.h"

namespace kh {

class PathTarget : public Script {};

}  // namespace kh
