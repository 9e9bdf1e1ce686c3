// Prefabs: one file's object tree placed inside scenes, with ids of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/scene/SceneLoader.h"
#include "engine/scene/SceneManager.h"
#include "support/TestTypes.h"

namespace kh {
namespace {

class PrefabTest : public ::testing::Test, protected test::TestTypesFirst {
protected:
    test::TempContent content;
    Engine engine{content.options()};

    void WritePrefab(const std::string& name, const std::string& json) {
        std::filesystem::create_directories(content.root() + "/prefabs");
        std::ofstream(content.root() + "/prefabs/" + name + ".json") << json;
    }
    void SetUp() override {
        // Inside, "#button" is the prefab's own; the probe points at it and at its own object.
        WritePrefab("Panel", R"({"objects": [ { "id": "root", "name": "Panel", "children": [
            { "id": "button", "name": "Button",
              "components": [ { "type": "TestProbe", "fields": { "target": "#root", "peer": "#button:TestProbe" } } ] } ] } ] })");
    }
};

TEST_F(PrefabTest, InstancesKeepTheirOwnIdsAndAreReachableFromOutside) {
    content.WriteScene("Two", R"({"objects": [
        { "prefab": "Panel", "id": "left", "name": "Left" },
        { "prefab": "Panel", "id": "right", "name": "Right", "active": false, "transform": { "position": [3, 0, 0] } },
        { "id": "user", "name": "User", "components": [ { "type": "TestProbe",
            "fields": { "target": "#right/button", "peer": "#left/button:TestProbe" } } ] } ] })");
    ASSERT_NE(engine.sceneManager().LoadSceneNow("Two", LoadMode::Single), nullptr);
    SceneObject* left = engine.FindByPath("Left");
    SceneObject* right = engine.FindByPath("Right");
    ASSERT_TRUE(left && right);
    EXPECT_FALSE(right->activeSelf());
    EXPECT_EQ(right->transform().position(), Vec3(3, 0, 0));
    auto* leftProbe = engine.FindByPath("Left/Button")->GetComponent<test::Probe>();
    auto* rightProbe = engine.FindByPath("Right/Button")->GetComponent<test::Probe>();
    EXPECT_EQ(leftProbe->target.get(), left);  // each instance's refs stay inside it
    EXPECT_EQ(rightProbe->target.get(), right);
    EXPECT_EQ(leftProbe->peer.get(), leftProbe);
    auto* user = engine.FindByPath("User")->GetComponent<test::Probe>();
    EXPECT_EQ(user->target.get(), engine.FindByPath("Right/Button"));
    EXPECT_EQ(user->peer.get(), leftProbe);
}

TEST_F(PrefabTest, BrokenPrefabsFailTheSceneWithAClearError) {
    WritePrefab("Loop", R"({"objects": [ { "prefab": "Loop" } ] })");
    WritePrefab("TwoRoots", R"({"objects": [ { "name": "A" }, { "name": "B" } ] })");
    WritePrefab("Outward", R"({"objects": [ { "name": "A", "components": [ { "type": "TestProbe", "fields": { "target": "#user" } } ] } ] })");
    struct Case {
        const char* instance;
        const char* error;
    };
    const Case cases[] = {
        {R"({ "prefab": "Missing" })", "prefab 'Missing'"},
        {R"({ "prefab": "../scenes/x" })", "is not a prefab name"},
        {R"({ "prefab": "Loop" })", "nested deeper than 8"},
        {R"({ "prefab": "TwoRoots" })", "exactly one root"},
        {R"({ "prefab": "Outward" })", "unknown reference '#user'"},
        {R"({ "prefab": "Panel", "children": [] })", "unknown key 'children'"},
        {R"({ "prefab": "Panel", "id": "a/b" })", "'id' may not contain '/' or ':'"},
    };
    const size_t live = engine.objects().LiveCount();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.instance);
        content.WriteScene("Bad", std::string(R"({"objects": [ { "id": "user", "name": "User" }, )") + c.instance + "] }");
        std::string error;
        EXPECT_EQ(engine.sceneManager().LoadSceneNow("Bad", LoadMode::Single, &error), nullptr);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(engine.objects().LiveCount(), live);  // nothing half-built is left
    }
}

}  // namespace
}  // namespace kh
