// Fuzz target for scene files: any text is built into objects or refused with an error, and a
// refused scene leaves nothing behind.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneLoader.h"
#include "game/core/GameTypes.h"

namespace {

kh::Engine& FuzzEngine() {
    static kh::Engine* engine = [] {
        kh::UseGameTypes();
        kh::Engine::Options options;
        options.contentRoot = std::string(KINHOLD_SOURCE_DIR) + "/content";
        auto* e = new kh::Engine(options);
        e->log().SetCapture(false);
        return e;
    }();
    return *engine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kh::Engine& engine = FuzzEngine();
    const size_t before = engine.objects().LiveCount();
    kh::SceneDocument doc;
    doc.path = "fuzz.json";
    doc.text.assign(reinterpret_cast<const char*>(data), size);
    std::string error;
    std::vector<kh::SceneObject*> roots;
    if (kh::ParseSceneText(doc, error) && kh::BuildSceneObjects(engine, doc, roots, error)) {
        engine.DiscardStaged(roots);
    } else {
        fuzz::Check(!error.empty() && roots.empty());
    }
    fuzz::Check(engine.objects().LiveCount() == before);
    return 0;
}
