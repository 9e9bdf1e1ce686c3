// Builds a scene a benchmark wrote as text and makes it live, as a load would.
#pragma once
#include <string>
#include <vector>

#include "engine/scene/Engine.h"
#include "engine/scene/SceneLoader.h"

namespace bench {

// False, with `error` saying why, when the text does not parse or build.
inline bool AddGeneratedScene(kh::Engine& engine, const std::string& sceneName, const std::string& what,
                              std::string text, std::string& error) {
    kh::SceneDocument doc;
    doc.path = what;
    doc.text = std::move(text);
    std::vector<kh::SceneObject*> roots;
    if (!kh::ParseSceneText(doc, error) || !kh::BuildSceneObjects(engine, doc, roots, error)) return false;
    engine.ActivateStagedRoots(*engine.CreateScene(sceneName), roots);
    return true;
}

}  // namespace bench
