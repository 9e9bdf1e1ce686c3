// The input enums scene data names: key codes and touch phases.
#pragma once
#include "engine/reflect/TypeModules.h"

namespace kh {

struct InputTypes {
    using Needs = TypeModules<>;
    static void Register(TypeRegistrar& r);
};

}  // namespace kh
