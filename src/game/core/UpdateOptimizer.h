// Per-frame and per-step work dispatched by the game hub instead of each script's own hook.
#pragma once
#include "engine/reflect/CallbackList.h"

namespace kh {

// The hub's three lists: run once at scene start, once per frame, once per physics step.
using m_InitAll = CallbackList<struct InitAllTag>;
using TickUpdate = CallbackList<struct TickUpdateTag>;
using FixedTickUpdate = CallbackList<struct FixedTickUpdateTag>;

// Scripts that want a per-frame call join GameManager's m_TickUpdate while enabled.
class IUpdateOptimizer {
public:
    virtual ~IUpdateOptimizer() = default;
    virtual void AddUpdate() = 0;
    virtual void RemoveUpdate() = 0;
    virtual void TickUpdate() = 0;
};

class IFixedUpdateOptimizer {
public:
    virtual ~IFixedUpdateOptimizer() = default;
    virtual void AddFixedUpdate() = 0;
    virtual void RemoveFixedUpdate() = 0;
    virtual void FixedTickUpdate() = 0;
};

}  // namespace kh
