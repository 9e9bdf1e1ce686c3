// A drawable primitive (box, sphere, capsule, cylinder, plane) with a lit, coloured material, maybe textured.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Math.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Component.h"
#include "engine/scene/ComponentList.h"

namespace kh {

class Engine;
class PrimitiveMeshRegistry;

enum class PrimitiveShape : int32_t { Box = 0, Sphere = 1, Capsule = 2, Cylinder = 3, Plane = 4 };

// Sized by its object's scale: a unit box, a sphere of diameter 1, a capsule and a cylinder 1 wide
// and 2 high, a 10 x 10 plane, all centred on the object (the plane at its height).
class PrimitiveMesh : public Component {
public:
    PrimitiveShape shape = PrimitiveShape::Box;
    Color color{1, 1, 1, 1};
    bool castShadows = true;  // a soft contact shadow on the ground below it
    // A tileable image under content/textures, by name without ".png", multiplied into the colour; ""
    // for plain colour. It is laid flat on each face from the side it faces, so needs no UVs.
    std::string texture;
    float textureScale = 1;  // metres one repeat of the texture covers, however the object is scaled

    // Kept by the contact shadows between ground probes: where the caster was when the ground
    // below it was last looked for, and what was found. Not scene data.
    struct GroundProbe {
        uint32_t poseVersion = 0;
        int frame = 0;
        bool probed = false;
        bool found = false;  // no ground below: no shadow
        float groundY = 0;
    };
    GroundProbe groundProbe;
    // Kept by the renderer: the texture it found for `texture`, looked up again only when the name
    // changes. Not scene data.
    struct TextureLookup {
        std::string name;
        int id = -1;  // the renderer's own number; -1 for none
        bool done = false;
    };
    mutable TextureLookup textureLookup;

    PrimitiveMesh() = default;
    PrimitiveMesh(const PrimitiveMesh& other)
        : Component(other),
          shape(other.shape),
          color(other.color),
          castShadows(other.castShadows),
          texture(other.texture),
          textureScale(other.textureScale) {}
    ~PrimitiveMesh() override;

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<PrimitiveMesh>& t) {
        t.field("shape", &PrimitiveMesh::shape)
            .field("color", &PrimitiveMesh::color)
            .field("castShadows", &PrimitiveMesh::castShadows)
            .field("texture", &PrimitiveMesh::texture)
            .field("textureScale", &PrimitiveMesh::textureScale);
    }

private:
    friend class PrimitiveMeshRegistry;
    PrimitiveMeshRegistry* registry_ = nullptr;
    int32_t slot_ = -1;
};

// An engine service: the enabled primitive meshes on active objects, for whoever draws them. Kept
// by the meshes' enable and disable, so drawing never searches the scene.
class PrimitiveMeshRegistry {
public:
    explicit PrimitiveMeshRegistry(Engine&) {}
    PrimitiveMeshRegistry(const PrimitiveMeshRegistry&) = delete;
    PrimitiveMeshRegistry& operator=(const PrimitiveMeshRegistry&) = delete;
    ~PrimitiveMeshRegistry();

    // In no particular order: removing one moves the last into its place.
    const std::vector<PrimitiveMesh*>& meshes() const { return meshes_.items(); }

    void Add(PrimitiveMesh& mesh);
    void Remove(PrimitiveMesh& mesh);

private:
    ComponentList<PrimitiveMesh, &PrimitiveMesh::slot_> meshes_{256};
};

}  // namespace kh
