// Which lifecycle hooks a registered type overrides: the engine keeps one list a hook, so a frame
// costs nothing for scripts without a frame hook.
#pragma once
#include <cstdint>

namespace kh {

enum HookBits : uint32_t {
    kHookFrame = 1u << 0,
    kHookPhysicsStep = 1u << 1,
    kHookLateFrame = 1u << 2,
    kHookStart = 1u << 3,
    kHookAnimatorMove = 1u << 4,  // read by the animator, which calls it instead of applying root motion
    kHookAll = 0xffffffffu,
};

}  // namespace kh
