#include "engine/base/WebStorage.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace kh {

void PersistDataFolder() {
#ifdef __EMSCRIPTEN__
    // The page's script (web/pre.js) mounts the folder and coalesces the copies.
    EM_ASM({
        if (Module.kinholdPersist) Module.kinholdPersist();
    });
#endif
}

}  // namespace kh
