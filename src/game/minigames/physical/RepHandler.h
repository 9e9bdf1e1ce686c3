// On the player: takes the exercise animation's rep events and hands them to the exercise under way.
#pragma once
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"

namespace kh {

class ExerciseDetail;

class RepHandler : public Script {
public:
    Ref<ExerciseDetail> Detail;  // set by the workout at counting start

    void Rep();

    static void Reflect(TypeBuilder<RepHandler>& t);
};

}  // namespace kh
