// Scene files: JSON trees of objects and components, built through the type registry.
#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace kh {

class Engine;
class SceneObject;

struct SceneDocument {
    std::string path;  // as shown in errors
    std::string text;
    nlohmann::json root;
};

bool ReadSceneText(const std::string& path, SceneDocument& doc, std::string& error);
bool ParseSceneText(SceneDocument& doc, std::string& error);
// Builds every object of the document staged (no hooks run). On any error nothing is left
// behind and `error` names the file, the object path and the field or operation.
bool BuildSceneObjects(Engine& engine, const SceneDocument& doc, std::vector<SceneObject*>& roots, std::string& error);
// Read, parse and build, then discard: the check `kinhold validate` runs on each scene file.
bool ValidateSceneFile(Engine& engine, const std::string& path, std::string& error);

}  // namespace kh
