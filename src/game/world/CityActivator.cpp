// The city's environment switch.
#include "game/world/CityActivator.h"

namespace kh {

void CityActivator::OnCreate() {
    for (size_t i = 0; i < _Env.size(); ++i) {
        SceneObject* env = _Env[i].get();
        // An empty slot costs only itself: with entries 0 and 2 set and 1 missing, 0 and 2 still
        // switch on.
        if (!env) {
            log().Error("CityActivator on '" + object().Path() + "': _Env entry " + std::to_string(i) +
                        " is missing; skipped");
            continue;
        }
        env->SetActive(true);
    }
}

}  // namespace kh
