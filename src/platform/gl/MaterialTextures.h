// GL textures of the meshes' materials (content/textures/NAME.png), loaded the first time a mesh
// names one and kept; a name that does not load is said once in the log and drawn as plain colour.
#pragma once
#include <string>
#include <unordered_map>
#include <vector>

namespace kh {

class Engine;
class PrimitiveMesh;

class MaterialTextures {
public:
    MaterialTextures() = default;
    MaterialTextures(const MaterialTextures&) = delete;
    MaterialTextures& operator=(const MaterialTextures&) = delete;
    ~MaterialTextures();

    void Init(Engine& engine) { engine_ = &engine; }

    // The GL texture of the mesh's `texture`, or 0 for none. Looks the name up only when it
    // changed since the mesh last asked (the answer is kept on the mesh); needs the GL context current.
    unsigned For(const PrimitiveMesh& mesh);

private:
    int Load(const std::string& name);

    Engine* engine_ = nullptr;
    std::unordered_map<std::string, int> byName_;  // -1: tried and failed
    std::vector<unsigned> textures_;
};

}  // namespace kh
