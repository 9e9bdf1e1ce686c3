// The content schema: each field's value as its codec reads it, and names taken from the content folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/scene/ContentSchema.h"
#include "support/TestTypes.h"

namespace kh {
namespace {

// Builds the content schema from the component registry and a temporary content folder, then
// compares entries of its "$defs" with the JSON they should hold. The fixture writes the folder's
// files and keeps the finished "$defs", so the tests read that copy and share no other state.
class ContentSchemaTest : public ::testing::Test, protected test::TestTypesFirst {
protected:
    test::TempContent content;
    json defs;

    void SetUp() override {
        std::ofstream(content.root() + "/layers.json") << R"({"layers": {"0": "Default", "7": "Water"}})";
        std::filesystem::create_directories(content.root() + "/prefabs");
        std::ofstream(content.root() + "/prefabs/Lamp.json") << R"({"objects": [{"name": "Lamp"}]})";
        // The layer and prefab files have to be on disk by now, because the names in the schema
        // are taken from them. Writing them after this line would leave "Water" and "Lamp" out of
        // the copy kept here.
        defs = ContentSchema(Registry(), content.root())["$defs"];
    }
};

TEST_F(ContentSchemaTest, FieldsAreDescribedAsTheirCodecsReadThem) {
    const json& probe = defs["fields.TestProbe"];
    EXPECT_EQ(probe["additionalProperties"], false) << "an unknown field is flagged";
    const auto& p = probe["properties"];
    EXPECT_EQ(p["count"], json({{"type", "integer"}}));
    EXPECT_EQ(p["speed"], json({{"type", "number"}}));
    EXPECT_EQ(p["flag"], json({{"type", "boolean"}}));
    EXPECT_EQ(p["title"], json({{"type", "string"}}));
    EXPECT_EQ(p["offset"], json({{"$ref", "#/$defs/Vector3"}}));
    EXPECT_EQ(p["numbers"], json({{"type", "array"}, {"items", {{"type", "integer"}}}}));
    EXPECT_EQ(p["target"], json({{"$ref", "#/$defs/SceneObject"}}));
    EXPECT_EQ(p["peer"], json({{"$ref", "#/$defs/ref.TestProbe"}}));
    EXPECT_EQ(p["onFire"], json({{"$ref", "#/$defs/EventList"}}));
    // The part after the colon is optional but fixed: "#Lamp" and "#Lamp:TestProbe" match, while
    // "#Lamp:Image" and a bare "#" do not.
    EXPECT_EQ(defs["ref.TestProbe"]["anyOf"][0]["pattern"], "^#[^:]+(:(TestProbe))?$");
    EXPECT_TRUE(defs["fields.Image"]["properties"].contains("sprite"));
}

TEST_F(ContentSchemaTest, LayerAndPrefabNamesComeFromTheContentFolder) {
    // The enum holds the layer names alone. Their numbers in layers.json, 0 and 7, do not appear,
    // and the gap between them leaves no empty entry.
    EXPECT_EQ(defs["layer"], json({{"enum", {"Default", "Water"}}}));
    EXPECT_EQ(defs["LayerMask"], json({{"type", "array"}, {"items", {{"$ref", "#/$defs/layer"}}}}));
    EXPECT_EQ(defs["prefabInstance"]["properties"]["prefab"], json({{"enum", {"Lamp"}}}));
    const json& types = defs["component"]["properties"]["type"]["enum"];
    EXPECT_NE(std::find(types.begin(), types.end(), "TestProbe"), types.end());
    EXPECT_EQ(std::find(types.begin(), types.end(), "Component"), types.end()) << "only types a scene can place";
}

}  // namespace
}  // namespace kh
