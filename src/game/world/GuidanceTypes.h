// The guidance ribbon's scripts and its material record.
#pragma once
#include "engine/reflect/TypeModules.h"
#include "engine/types/EngineTypes.h"

namespace kh {

struct GuidanceTypes {
    using Needs = TypeModules<EngineTypes>;
    static void Register(TypeRegistrar& r);
};

}  // namespace kh
