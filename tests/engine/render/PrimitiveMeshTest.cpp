// Primitive meshes' material fields from scene data, and that a clone keeps them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/PrimitiveMesh.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneLoader.h"
#include "engine/types/EngineTypes.h"

namespace kh {
namespace {

// Loads two objects from scene JSON, one that sets its mesh's material fields and one that leaves
// them out, then clones the first and reads the fields again. The text is parsed into the
// document, roots are built from that, and they are activated in a scene before being looked up by
// path. Each stage is asserted, so a failed load ends the test with the loader's own message.
TEST(PrimitiveMeshMaterial, TextureFieldsComeFromSceneDataAndSurviveAClone) {
    UseEngineTypes();
    Engine engine;
    SceneDocument doc;
    doc.path = "material";
    doc.text = R"({"objects":[
        {"name":"Lawn","components":[{"type":"PrimitiveMesh","fields":{"color":"#86efac","texture":"Grass","textureScale":4}}]},
        {"name":"Plain","components":[{"type":"PrimitiveMesh"}]}]})";
    std::string error;
    ASSERT_TRUE(ParseSceneText(doc, error)) << error;
    std::vector<SceneObject*> roots;
    ASSERT_TRUE(BuildSceneObjects(engine, doc, roots, error)) << error;
    engine.ActivateStagedRoots(*engine.CreateScene("Material"), roots);

    SceneObject* lawn = engine.FindByPath("Lawn");
    ASSERT_NE(lawn, nullptr);
    const PrimitiveMesh* mesh = lawn->GetComponent<PrimitiveMesh>();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->texture, "Grass");
    EXPECT_FLOAT_EQ(mesh->textureScale, 4);

    const PrimitiveMesh* plain = engine.FindByPath("Plain")->GetComponent<PrimitiveMesh>();
    EXPECT_EQ(plain->texture, "") << "plain colour unless a texture is named";
    // Lawn's scale of 4 differs from this default, so a loader that ignored the field would fail
    // the earlier check.
    EXPECT_FLOAT_EQ(plain->textureScale, 1);
    EXPECT_TRUE(plain->castShadows);

    SceneObject* copy = engine.Instantiate(*lawn, nullptr);
    ASSERT_NE(copy, nullptr);
    const PrimitiveMesh* copied = copy->GetComponent<PrimitiveMesh>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->texture, "Grass");
    EXPECT_FLOAT_EQ(copied->textureScale, 4);
    EXPECT_FALSE(copied->groundProbe.probed) << "a clone looks for its own ground";
}

}  // namespace
}  // namespace kh
