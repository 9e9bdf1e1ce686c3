// Fuzz target for prefab files: a scene placing the prefab (with an override) is built or refused
// with an error, whatever the prefab file holds, and a refused load leaves nothing behind.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneLoader.h"
#include "game/core/GameTypes.h"

namespace {

constexpr const char* kScene = R"({"objects": [
  {"prefab": "Fuzz", "id": "a"},
  {"prefab": "Fuzz", "id": "b", "name": "Second", "overrides": {"": {"active": false}}}
]})";

struct Fixture {
    std::string content;
    kh::Engine* engine = nullptr;
};

Fixture& Get() {
    static Fixture fixture = [] {
        Fixture f;
        kh::UseGameTypes();
        f.content = fuzz::ScratchContent("prefabs");
        namespace fs = std::filesystem;
        // The shipped prefabs stay loadable, so a fuzzed prefab may place them too.
        for (const auto& entry : fs::directory_iterator(fs::path(KINHOLD_SOURCE_DIR) / "content/prefabs"))
            fs::create_symlink(entry.path(), fs::path(f.content) / "prefabs" / entry.path().filename());
        kh::Engine::Options options;
        options.contentRoot = f.content;
        f.engine = new kh::Engine(options);
        f.engine->log().SetCapture(false);
        return f;
    }();
    return fixture;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fixture& f = Get();
    fuzz::WriteBytes(f.content + "/prefabs/Fuzz.json", data, size);
    const size_t before = f.engine->objects().LiveCount();
    kh::SceneDocument doc;
    doc.path = "fuzz-scene.json";
    doc.text = kScene;
    std::string error;
    std::vector<kh::SceneObject*> roots;
    fuzz::Check(kh::ParseSceneText(doc, error));
    if (kh::BuildSceneObjects(*f.engine, doc, roots, error)) {
        fuzz::Check(roots.size() == 2);
        f.engine->DiscardStaged(roots);
    } else {
        fuzz::Check(!error.empty() && roots.empty());
    }
    fuzz::Check(f.engine->objects().LiveCount() == before);
    return 0;
}
