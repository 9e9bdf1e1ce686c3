// The on-screen stick and button that stand in for a game pad on a phone.
#pragma once
#include "engine/reflect/TypeModules.h"
#include "engine/ui/UITypes.h"

namespace kh {

struct OnScreenControlTypes {
    using Needs = TypeModules<UITypes>;
    static void Register(TypeRegistrar& r);
};

}  // namespace kh
