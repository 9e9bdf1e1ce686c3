// A loading cover that hides itself three seconds after it starts.
#pragma once
#include "engine/scene/Engine.h"
#include "engine/reflect/TypeRegistry.h"

namespace kh {

class load : public Script {
public:
    static constexpr float kShowSeconds = 3;

    void OnStart() override;
    void NOW();

    static void Reflect(TypeBuilder<load>& t) { t.op("NOW", &load::NOW); }
};

}  // namespace kh
