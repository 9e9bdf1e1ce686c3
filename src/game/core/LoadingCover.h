// A loading cover that hides itself three seconds after it starts.
#pragma once
#include <string_view>

#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"

namespace kh {

class LoadingCover : public Script {
public:
    static constexpr std::string_view kContentName = "load";
    static constexpr float kShowSeconds = 3;

    void OnStart() override;
    void NOW();

    static void Reflect(TypeBuilder<LoadingCover>& t) { t.op("NOW", &LoadingCover::NOW); }
};

}  // namespace kh
