// A list of points that scene data keeps on an object (a route, a ribbon's shape).
#pragma once
#include <vector>

#include "engine/base/Math.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"

namespace kh {

class Curve : public Script {
public:
    std::vector<Vec3> points;

    static void Reflect(TypeBuilder<Curve>& t) { t.field("points", &Curve::points); }
};

}  // namespace kh
