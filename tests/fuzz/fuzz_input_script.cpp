// Fuzz target for input scripts: any text is read as a script or refused with an error, and a
// script that is read plays its first seconds into an engine without fault.
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "engine/input/InputScript.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneTypes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool typesReady = (kh::UseSceneTypes(), true);
    (void)typesReady;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    kh::InputScriptData script;
    std::string error;
    if (!kh::ParseInputScript(text, "fuzz.json", script, error)) {
        fuzz::Check(!error.empty());
        return 0;
    }
    for (const kh::InputAction& action : script.actions) fuzz::Check(action.at >= 0 || action.frame >= 0);

    kh::Engine engine;
    engine.log().SetCapture(false);
    error.clear();
    fuzz::Check(kh::LoadInputScriptFromString(engine, text, "fuzz.json", error));
    for (int frame = 0; frame < 90 && !engine.quitRequested(); ++frame) engine.Frame(1.0f / 30.0f);
    return 0;
}
