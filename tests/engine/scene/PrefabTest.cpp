// Prefabs: one file's object tree placed inside scenes, with ids of its own, and the overrides an
// instance gives the objects inside it (through inner instances too).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/scene/SceneLoader.h"
#include "engine/scene/SceneManager.h"
#include "support/TestTypes.h"

namespace kh {
namespace {

// Writes prefab and scene files into temporary content, loads them through a real engine and
// inspects the objects that result. The base fixture supplies a small prefab with references
// inside it, for testing ids and broken files. The derived one nests a card in a deck, so
// overrides can be given at two levels and their precedence checked. Failing loads are judged by
// their error text and, in the table tests, by the live object count, which must not change.
class PrefabTest : public ::testing::Test, protected test::TestTypesFirst {
protected:
    // Must come before the engine, which takes its options from it.
    test::TempContent content;
    Engine engine{content.options()};

    // Creating the directory again does no harm, so tests may add prefabs freely. Writing a name a
    // second time replaces the earlier file.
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
    // An outside reference is the instance's id, a slash, then the id inside the prefab, with
    // ":Type" added to mean a component. Both instances contain an object with id "button", and
    // the prefix tells them apart. The instance's name replaces that of the prefab's root, so the
    // paths begin with Left and Right, not Panel.
    content.WriteScene("Two", R"({"objects": [
        { "prefab": "Panel", "id": "left", "name": "Left" },
        { "prefab": "Panel", "id": "right", "name": "Right", "active": false, "transform": { "position": [3, 0, 0] } },
        { "id": "user", "name": "User", "components": [ { "type": "TestProbe",
            "fields": { "target": "#right/button", "peer": "#left/button:TestProbe" } } ] } ] })");
    ASSERT_NE(engine.sceneManager().LoadSceneNow("Two", LoadMode::Single), nullptr);
    SceneObject* left = engine.FindByPath("Left");
    // Right is loaded inactive but is still found by path, and references to objects inside it
    // still resolve.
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
    // A prefab that contains itself has no natural end; the nesting limit of 8 is what stops it.
    WritePrefab("Loop", R"({"objects": [ { "prefab": "Loop" } ] })");
    WritePrefab("TwoRoots", R"({"objects": [ { "name": "A" }, { "name": "B" } ] })");
    // The scene below does have an object with id "user", but a prefab's references are looked up
    // only among its own ids, so this one stays unknown.
    WritePrefab(
        "Outward",
        R"({"objects": [ { "name": "A", "components": [ { "type": "TestProbe", "fields": { "target": "#user" } } ] } ] })");
    struct Case {
        const char* instance;
        const char* error;
    };
    // Slashes and colons are barred from ids because references use them as separators. Prefab
    // names are checked too, so a path leading out of the prefabs folder is refused as a name.
    const Case cases[] = {
        {R"({ "prefab": "Missing" })", "prefab 'Missing'"},
        {R"({ "prefab": "../scenes/x" })", "is not a prefab name"},
        {R"({ "prefab": "Loop" })", "nested deeper than 8"},
        {R"({ "prefab": "TwoRoots" })", "exactly one root"},
        {R"({ "prefab": "Outward" })", "unknown reference '#user'"},
        {R"({ "prefab": "Panel", "children": [] })", "unknown key 'children'"},
        {R"({ "prefab": "Panel", "id": "a/b" })", "'id' may not contain '/' or ':'"},
    };
    // Taken once before the loop, so objects left behind by any row would also show in the rows
    // after it.
    const size_t live = engine.objects().LiveCount();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.instance);
        // User comes first in the list, so every failure happens in a scene that also holds a
        // sound object.
        content.WriteScene("Bad",
                           std::string(R"({"objects": [ { "id": "user", "name": "User" }, )") + c.instance + "] }");
        std::string error;
        EXPECT_EQ(engine.sceneManager().LoadSceneNow("Bad", LoadMode::Single, &error), nullptr);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(engine.objects().LiveCount(), live);  // nothing half-built is left
    }
}

// A card with a face, inside a deck that overrides the face; the scene overrides the deck.
class PrefabOverrides : public PrefabTest {
protected:
    // Replaces the base version, so it has to call it to keep the Panel prefab. The layers file is
    // there for overrides that give a layer by name.
    void SetUp() override {
        PrefabTest::SetUp();
        std::ofstream(content.root() + "/layers.json") << R"({"layers": {"0": "Default", "4": "Cards"}})";
        // Face has an id and is the target of the card's own reference, while Back has none, so
        // overrides can reach Back only by its name.
        WritePrefab("Card", R"({"objects": [ { "id": "card", "name": "Card",
            "components": [ { "type": "TestProbe", "fields": { "count": 1, "title": "card", "target": "#face" } } ],
            "children": [
              { "id": "face", "name": "Face", "components": [ { "type": "TestProbe", "fields": { "count": 2, "title": "face" } } ] },
              { "name": "Back", "components": [ { "type": "TestProbe" }, { "type": "TestRecorder" } ] } ] } ] })");
        // Both overrides address the object as Face, and the second renames it. Seen from the
        // scene it is then Front, and a path ending in Face no longer finds it.
        WritePrefab("Deck", R"({"objects": [ { "name": "Deck", "children": [
            { "prefab": "Card", "id": "top", "overrides": [
              { "object": "Face", "component": "TestProbe", "fields": { "count": 5, "speed": 0.5 } },
              { "object": "Face", "name": "Front" } ] } ] } ] })");
    }
    // Gives null when the path leads to no object, so a test can assert on the result instead of
    // crashing on the way.
    test::Probe* ProbeAt(const char* path) {
        SceneObject* o = engine.FindByPath(path);
        return o ? o->GetComponent<test::Probe>() : nullptr;
    }
};

TEST_F(PrefabOverrides, ReachInnerObjectsAndInnerInstancesAndTheOuterOneWins) {
    // Override paths start below the instance's root, so "Card/Front" means Deck/Card/Front.
    // References in the override use the scene's ids: "#deck/top" goes through the deck instance
    // to the card instance inside it, and names the card's root object.
    content.WriteScene("Table", R"({"objects": [
        { "id": "user", "name": "User" },
        { "prefab": "Deck", "id": "deck", "overrides": [
          { "object": "Card/Front", "component": "TestProbe", "fields": { "count": 9, "target": "#user", "onFire": [
            { "target": "#deck/top:TestProbe", "call": "Add", "arg": 3 } ] } },
          { "object": "Card", "component": "TestProbe", "fields": { "title": "trump" } },
          { "object": "Card/Back", "active": false, "layer": "Cards", "tag": "Hidden",
            "transform": { "position": [0, 1, 0] } },
          { "object": "Card/Back", "component": "TestRecorder", "enabled": false } ] },
        { "prefab": "Card", "id": "plain" } ] })");
    std::string error;
    ASSERT_NE(engine.sceneManager().LoadSceneNow("Table", LoadMode::Single, &error), nullptr) << error;

    test::Probe* card = ProbeAt("Deck/Card");
    test::Probe* front = ProbeAt("Deck/Card/Front");
    ASSERT_TRUE(card && front);
    // The count is 2 in the card, 5 in the deck and 9 in the scene, and the outermost value wins.
    // Overrides are merged field by field, which is why the deck's speed survives the scene's
    // override of the same component.
    EXPECT_EQ(front->count, 9) << "the scene's override beats the deck's";
    EXPECT_FLOAT_EQ(front->speed, 0.5f) << "the deck's override of another field stays";
    EXPECT_EQ(front->title, "face") << "fields nobody overrides keep the prefab's value";
    EXPECT_EQ(front->target.get(), engine.FindByPath("User")) << "an override's references resolve where it is written";
    // Runs the onFire list that the scene's override added: it calls Add with 3 on the card's
    // probe, reached through two instance ids.
    front->Fire();
    EXPECT_EQ(card->added, 3);
    EXPECT_EQ(card->title, "trump");
    EXPECT_EQ(card->count, 1);
    // The card refers to "#face" by id, so renaming the object to Front does not break the
    // reference.
    EXPECT_EQ(card->target.get(), &front->object()) << "the prefab's own references still point inside the instance";

    SceneObject* back = engine.FindByPath("Deck/Card/Back");
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->activeSelf());
    // The override gives the layer as "Cards", which the layers file maps to 4.
    EXPECT_EQ(back->layer, 4);
    EXPECT_EQ(back->tag, "Hidden");
    EXPECT_EQ(back->transform().localPosition(), Vec3(0, 1, 0));
    EXPECT_FALSE(back->GetComponent<test::Recorder>()->enabled());

    // The other instance of the same prefab is untouched by any of it.
    EXPECT_EQ(ProbeAt("Card/Face")->count, 2);
    // The path Card means the plain instance at the top level of the scene; the card inside the
    // deck is Deck/Card.
    EXPECT_EQ(ProbeAt("Card")->title, "card");
    EXPECT_TRUE(engine.FindByPath("Card/Back")->activeSelf());
}

TEST_F(PrefabOverrides, ABrokenOverrideNamesTheFileTheInstanceAndTheField) {
    struct Case {
        const char* name;
        const char* overrides;
        std::vector<std::string> mentions;
    };
    // The first row fails because the deck has already renamed Face to Front. The reference row
    // fails because "#face" is an id inside the card, while an override written in the scene looks
    // up the scene's ids. The mentions are pieces of the message, checked one by one without
    // regard to order.
    const Case cases[] = {
        {"wrong path",
         R"([{"object": "Card/Face", "active": false}])",
         {"object 'Deck'", "no object 'Face' under 'Deck/Card'"}},
        {"unknown component type",
         R"([{"object": "Card", "component": "NoSuchType", "fields": {}}])",
         {"object 'Deck'", "override of 'Card'", "NoSuchType"}},
        {"component not on the object",
         R"([{"object": "Card/Front", "component": "TestRecorder", "enabled": false}])",
         {"'Deck/Card/Front' has no TestRecorder"}},
        {"unknown field",
         R"([{"object": "Card/Front", "component": "TestProbe", "fields": {"cuont": 1}}])",
         {"object 'Deck'", "override of 'Card/Front'", "TestProbe: unknown field 'cuont'"}},
        {"value of the wrong type",
         R"([{"object": "Card/Front", "component": "TestProbe", "fields": {"count": "many"}}])",
         {"object 'Deck'", "override of 'Card/Front'", "TestProbe.count"}},
        {"unknown reference",
         R"([{"object": "Card", "component": "TestProbe", "fields": {"target": "#face"}}])",
         {"override of 'Card'", "TestProbe.target", "unknown reference '#face'"}},
        {"unknown layer",
         R"([{"object": "Card", "layer": "Tables"}])",
         {"override of 'Card'", "unknown layer 'Tables'"}},
        {"fields without a component", R"([{"object": "Card", "fields": {"count": 1}}])", {"need a 'component'"}},
        {"unknown key", R"([{"object": "Card", "colour": "red"}])", {"overrides[0]", "unknown key 'colour'"}},
        {"not a list", R"({"object": "Card"})", {"'overrides' must be a list"}},
    };
    const std::string path = content.root() + "/scenes/Bad.json";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        content.WriteScene("Bad",
                           std::string(R"({"objects": [ { "prefab": "Deck", "overrides": )") + c.overrides + "} ] }");
        // Counted anew for each row, so a difference points to the row that caused it.
        const size_t live = engine.objects().LiveCount();
        std::string error;
        EXPECT_EQ(engine.sceneManager().LoadSceneNow("Bad", LoadMode::Single, &error), nullptr);
        // A match at position 0 means the message starts with the scene's path, the file holding
        // the override, and not with a prefab's.
        EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << "the file the override is written in comes first: " << error;
        for (const auto& m : c.mentions) EXPECT_NE(error.find(m), std::string::npos) << m << " not in: " << error;
        EXPECT_EQ(engine.objects().LiveCount(), live);
    }
}

TEST_F(PrefabOverrides, AnErrorInsideAPrefabNamesThePrefabFileAndThePathAsPlaced) {
    // The count is a string where a number is expected, so the fault lies in the prefab and the
    // scene that uses it is well formed.
    WritePrefab("Cracked", R"({"objects": [ { "name": "Cracked", "children": [
        { "name": "Inner", "components": [ { "type": "TestProbe", "fields": { "count": "x" } } ] } ] } ] })");
    // Placing the prefab under Shelf with the name Vase makes its path in the scene differ from
    // the one in its own file.
    content.WriteScene(
        "Bad", R"({"objects": [ { "name": "Shelf", "children": [ { "prefab": "Cracked", "name": "Vase" } ] } ] })");
    std::string error;
    EXPECT_EQ(engine.sceneManager().LoadSceneNow("Bad", LoadMode::Single, &error), nullptr);
    // The message combines two views: the file is the prefab's, where the bad value is written,
    // but the object is Shelf/Vase/Inner, as placed in the scene, not Cracked/Inner.
    EXPECT_EQ(error.rfind(content.root() + "/prefabs/Cracked.json: object 'Shelf/Vase/Inner': TestProbe.count", 0), 0u)
        << error;
}

}  // namespace
}  // namespace kh
