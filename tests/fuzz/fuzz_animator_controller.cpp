// Fuzz target for animator controllers: any text is read or refused with an error, and what is
// read only holds indices that point inside the controller, so animators can follow them blindly.
#include <cmath>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "engine/anim/AnimatorController.h"
#include "engine/types/EngineTypes.h"

using fuzz::Check;

namespace {

// With a size of 0 nothing is in range, so a layer read without states aborts on its defaultState.
bool InRange(int index, size_t size) { return index >= 0 && static_cast<size_t>(index) < size; }

void CheckController(const kh::AnimatorController& c) {
    const size_t params = c.parameters.size();
    // Runs on across layers without a reset: layers of 2 and 3 states must be numbered 0, 1 and 2,
    // 3, 4, with a stateCount of 5.
    int flat = 0;
    for (const kh::AnimatorLayerDef& layer : c.layers) {
        Check(InRange(layer.defaultState, layer.states.size()));
        for (const kh::AnimatorTransitionDef& t : layer.transitions) {
            // Only the source may be -1; the target must be a state of the same layer.
            Check(t.from == -1 || InRange(t.from, layer.states.size()));
            Check(InRange(t.to, layer.states.size()));
            for (const kh::TransitionCondition& cond : t.conditions) Check(InRange(cond.param, params));
        }
        for (int t : layer.anyStateTransitions) Check(InRange(t, layer.transitions.size()));
        for (const kh::AnimatorStateDef& state : layer.states) {
            Check(state.flatIndex == flat++);
            // Compares addresses, so the lookup must return the layer's own element, not an equal
            // copy.
            Check(c.FlatState(state.flatIndex) == &state);
            // Asks only that the id is found, not at which index, so states sharing an id pass.
            Check(layer.FindState(state.id) >= 0);
            Check(std::isfinite(state.length) && std::isfinite(state.speed));
            for (int t : state.transitions) Check(InRange(t, layer.transitions.size()));
            for (const kh::LimbSwingDef& swing : state.pose) Check(InRange(swing.limb, c.limbs.size()));
            Check(state.rootMotion.param == -1 || InRange(state.rootMotion.param, params));
            Check(state.rootMotion.turnParam == -1 || InRange(state.rootMotion.turnParam, params));
            // Equal times pass, a NaN beside another event fails, and lists of zero or one event
            // skip the loop.
            for (size_t e = 1; e < state.events.size(); ++e) Check(state.events[e - 1].time <= state.events[e].time);
        }
    }
    Check(flat == c.stateCount);
    for (size_t p = 0; p < params; ++p) Check(c.FindParameter(c.parameters[p].id) >= 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The static initialiser registers the types once per process, before the first parse.
    static const bool typesReady = (kh::UseEngineTypes(), true);  // state behaviours come from the registry
    (void)typesReady;
    kh::AnimatorController controller;
    std::string error;
    // The explicit size keeps embedded zero bytes, and the input needs no terminator.
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (kh::ParseAnimatorController("Fuzz", "animators/Fuzz.json", text, controller, error))
        CheckController(controller);
    else Check(!error.empty());
    return 0;
}
