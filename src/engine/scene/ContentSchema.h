// A JSON Schema (draft 2020-12) of scene, prefab, level and layers files, built from the type
// registry, so an editor can complete component types and field names and flag unknown ones.
#pragma once
#include <nlohmann/json.hpp>
#include <string>

namespace kh {

class TypeRegistry;

// Layer, prefab and level-folder names come from the content folder `contentRoot` (its
// layers.json, prefabs/ and levels/); where it has none, any name is allowed.
nlohmann::json ContentSchema(const TypeRegistry& registry, const std::string& contentRoot);

}  // namespace kh
