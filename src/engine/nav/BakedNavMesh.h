// A navigation mesh baked into a content file (content/navmesh/<Name>.json), so a place loads its
// mesh instead of building it: the scenes it was cut from, the fingerprint of their colliders and
// settings, and the Detour bytes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kh {

class Engine;

struct BakedNavMesh {
    static constexpr const char* kFolder = "navmesh";

    std::vector<std::string> scenes;  // the first loaded alone, the others added, as the game loads them
    uint64_t source = 0;              // NavMesh::SourceKey of what it was built from
    std::vector<unsigned char> data;

    // False, with the reason, for a missing or malformed file.
    bool Read(const std::string& path, std::string& error);
    bool Write(const std::string& path, std::string& error) const;
    static std::string PathFor(const std::string& contentRoot, const std::string& name) {
        return contentRoot + "/" + kFolder + "/" + name + ".json";
    }
};

// Loads `scenes` into `engine` as the game would (the first alone, the others added); false with
// the reason when one does not load.
bool LoadPlaceScenes(Engine& engine, const std::vector<std::string>& scenes, std::string& error);

// Builds the mesh of the place made of `scenes` (whose NavMeshSettings names the file in `bakedMesh`)
// and writes it under `contentRoot`. `written` gets the file's path.
bool BakePlace(const std::string& contentRoot, const std::vector<std::string>& scenes, std::string& written,
               std::string& error);

// Whether the baked file at `path` still matches its scenes: same settings, same colliders.
bool CheckBakedNavMesh(const std::string& contentRoot, const std::string& path, std::string& error);

}  // namespace kh
