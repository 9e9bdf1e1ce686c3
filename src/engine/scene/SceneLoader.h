// Scene files: JSON trees of objects and components, built through the type registry, with
// prefab instances (and their overrides) and a place's level files built in.
#pragma once
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/scene/JsonTree.h"

namespace kh {

class Engine;
class EngineObject;
class SceneObject;
struct TypeInfo;

struct SceneDocument {
    std::string path;  // as shown in errors
    std::string text;
    JsonTree tree;
};

// One component field as a load read it, for checks beyond what the field's type knows
// (`kinhold validate` looks up asset names through it).
struct FieldUse {
    const std::string& file;        // the file the value is written in
    const std::string& objectPath;  // the object as errors name it
    const TypeInfo& type;           // the component's type
    const std::string& field;
    const nlohmann::json& value;
    // Resolves a reference the way the loader did for this value.
    const std::function<EngineObject*(const std::string&)>& resolve;
};

// What a caller may learn from a load besides the objects.
struct SceneLoadObserver {
    std::function<void(const FieldUse&)> onField;  // after each field is read
    std::vector<std::string> levelFiles;           // every level file the load found, as opened
};

bool ReadSceneText(const std::string& path, SceneDocument& doc, std::string& error);
bool ParseSceneText(SceneDocument& doc, std::string& error);
// Builds every object of the document staged (no hooks run). On any error nothing is left
// behind and `error` names the file, the object path and the field or operation.
bool BuildSceneObjects(Engine& engine, const SceneDocument& doc, std::vector<SceneObject*>& roots, std::string& error,
                       SceneLoadObserver* observer = nullptr);
// Read, parse and build, then discard: the check `kinhold validate` runs on each scene file.
bool ValidateSceneFile(Engine& engine, const std::string& path, std::string& error,
                       SceneLoadObserver* observer = nullptr);

}  // namespace kh
