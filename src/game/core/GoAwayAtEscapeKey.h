// Closes the panel it sits on when Escape (the phone's back key) is released.
#pragma once
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"

namespace kh {

class Input;

class GoAwayAtEscapeKey : public Script {
public:
    void OnCreate() override;
    void OnFrame() override;

    static void Reflect(TypeBuilder<GoAwayAtEscapeKey>&) {}

private:
    Input* input_ = nullptr;  // an engine service: lives as long as the engine
};

}  // namespace kh
