// A place and its level files, and `kinhold validate`'s checks on a small content folder: each
// broken fixture fails with an error naming the file, the object and the field.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/scene/ContentValidator.h"
#include "engine/scene/SceneManager.h"
#include "game/activities/Activity.h"
#include "game/activities/ActivityManager.h"
#include "game/core/GameTypes.h"
#include "support/TestTypes.h"

namespace kh {
namespace {

namespace fs = std::filesystem;

// The work sits in the constructor, so a test class that inherits this has the game's and the
// tests' component types set up before its body runs. The JSON below names both kinds, such as
// ActivityManager and TestProbe.
struct GameAndTestTypes {
    GameAndTestTypes() {
        UseGameTypes();
        test::UseTestTypes();
    }
};

// Only a piece of an object's JSON, with no braces around it: whoever splices it in writes the
// comma before it and the closing brace after it. "folder" picks levels/Yard, and the other names
// are ActivityManager's list "Activity" and the two members of its entries, "Index" and
// "Activity".
constexpr const char* kLevels =
    R"("levels": {"folder": "Yard", "component": "ActivityManager", "field": "Activity", "indexField": "Index", "rootField": "Activity"})";

// A place whose two levels each reach the place, and whose marker reaches into a level.
std::map<std::string, std::string> GoodContent() {
    // Keys are paths below the content root. The two level files are named against their indices
    // (a-Second has 1, b-First has 0), so ordering by file name would show up as a wrong result.
    // The sprite is named both "Icon" and "Icon.png", which covers names with and without the
    // extension. This set must validate without errors, since each broken case changes it in one
    // place.
    return {
        {"layers.json", R"({"layers": {"0": "Default", "2": "TaskZone", "9": "Ground"}})"},
        {"sprites/Icon.png", "not really a PNG; validate only looks for the file"},
        {"textures/Grass.png", "not really a PNG either"},
        {"prefabs/Zone.json", R"({"objects": [{"id": "zone", "name": "Zone", "layer": "TaskZone",
            "components": [{"type": "TestProbe", "fields": {"title": "zone", "target": "#zone"}}],
            "children": [{"name": "Marker", "components": [{"type": "Image", "fields": {"sprite": "Icon"}}]}]}]})"},
        {"scenes/Yard.json", std::string(R"({"objects": [
            {"id": "activities", "name": "Activities", "components": [{"type": "ActivityManager"}], )") +
                                 kLevels + R"(},
            {"id": "hud", "name": "Hud", "components": [{"type": "Image", "fields": {"sprite": "Icon.png"}}]},
            {"name": "Walker", "components": [{"type": "GroundMechanics", "fields": {"GroundMask": ["Ground"]}}]},
            {"name": "Lawn", "components": [{"type": "PrimitiveMesh", "fields": {"texture": "Grass.png"}}]},
            {"name": "Marker", "components": [{"type": "TestProbe", "fields": {"target": "#spot1"}}]}]})"},
        {"levels/Yard/a-Second.json", R"({"index": 1, "objects": [{"name": "Second",
            "components": [{"type": "Activity", "fields": {"Cash": 20, "PlayerInitPosition": "#spot1"}}],
            "children": [{"id": "spot1", "name": "Spot"}]}]})"},
        {"levels/Yard/b-First.json", R"({"index": 0, "objects": [{"name": "First",
            "components": [{"type": "Activity", "fields": {"Cash": 10,
               "OnComplete": [{"target": "#activities:ActivityManager", "call": "NexActivityUnlock"}]}}],
            "children": [{"prefab": "Zone", "id": "chore", "overrides": [{"component": "TestProbe", "fields": {"title": "chore"}}]},
                         {"name": "Hint", "components": [{"type": "TestProbe", "fields": {"target": "#hud"}}]}]}]})"},
    };
}

// A second call on the same root lays its files over the first: a path given again is replaced, a
// new one is added, and the rest stay as they were.
void WriteFiles(const std::string& root, const std::map<std::string, std::string>& files) {
    for (const auto& [rel, text] : files) {
        const fs::path path = fs::path(root) / rel;
        // Makes the whole chain, such as levels/Yard, and does nothing when it is already there.
        fs::create_directories(path.parent_path());
        // The stream is a temporary, closed at the end of the statement, so the text is in the
        // file before anything goes on to read it.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }
}

// Each call has a validator of its own, so counts and errors from one folder cannot reach the
// next. The component types must be set up by then, which the fixture below sees to.
ContentValidator::Result ValidateFolder(const std::string& root) {
    ContentValidator v;
    v.AddEngineAssets();
    return v.Run(root);
}

// GoogleTest builds a new fixture object for each test, so the base class's constructor runs ahead
// of every test body here.
class ContentFolder : public ::testing::Test, protected GameAndTestTypes {};

// Loads the good folder into an engine and then validates the same folder, so the loader and the
// validator have to agree on what good content is.
TEST_F(ContentFolder, APlaceBuildsItsLevelFilesInIndexOrderAndListsThem) {
    test::TempContent content;
    WriteFiles(content.root(), GoodContent());
    Engine engine(content.options());
    std::string error;
    ASSERT_NE(engine.sceneManager().LoadSceneNow("Yard", LoadMode::Single, &error), nullptr) << error;

    SceneObject* activities = engine.FindByPath("Activities");
    ASSERT_NE(activities, nullptr);
    // The scene file gives "Activities" no children of its own, so both come from the level files.
    // The check stops the test here because the lines below index into the children.
    ASSERT_EQ(activities->childCount(), 2);
    EXPECT_EQ(activities->GetChild(0)->name, "First") << "index order, not file-name order";
    EXPECT_EQ(activities->GetChild(1)->name, "Second");
    auto* manager = activities->GetComponent<ActivityManager>();
    ASSERT_EQ(manager->Activity.size(), 2u);
    EXPECT_EQ(manager->Activity[0].Index, 0);
    // Compares pointers: the list entry must refer to the very component on the level's root
    // object, not to another Activity with equal values.
    EXPECT_EQ(manager->Activity[0].Activity.get(), activities->GetChild(0)->GetComponent<Activity>());
    EXPECT_EQ(manager->Activity[1].Index, 1);
    // The 20 comes from a-Second.json, so entry 1 got the level with index 1 although its file
    // name sorts first.
    EXPECT_EQ(manager->Activity[1].Activity->Cash, 20);

    // Level and place share their ids both ways.
    EXPECT_EQ(engine.FindByPath("Activities/First/Hint")->GetComponent<test::Probe>()->target.get(),
              engine.FindByPath("Hud"));
    // The marker stands in the scene file but "spot1" exists only in a level file, so the
    // reference cannot be resolved from the scene's own objects.
    EXPECT_EQ(engine.FindByPath("Marker")->GetComponent<test::Probe>()->target.get(),
              engine.FindByPath("Activities/Second/Spot"));
    // The prefab's own title is "zone"; the level's override must win over it, while the object
    // keeps the prefab's name "Zone".
    EXPECT_EQ(engine.FindByPath("Activities/First/Zone")->GetComponent<test::Probe>()->title, "chore");

    const ContentValidator::Result result = ValidateFolder(content.root());
    EXPECT_EQ(result.failed, 0);
    // Puts each error's text in the test output, as the count above would not say what went wrong.
    for (const auto& e : result.errors) ADD_FAILURE() << e;
    EXPECT_EQ(result.passed, 5) << "the layers file, the prefab, the scene and its two levels (the sprite is no JSON)";
}

// Each case lays its change over the good content and looks for one error that starts with the
// right file and contains every expected phrase. Other errors may come along and are not checked.
TEST_F(ContentFolder, EachBrokenFixtureFailsNamingFileObjectAndField) {
    const std::string yard = "scenes/Yard.json", first = "levels/Yard/b-First.json";
    // A path in the change that the good content already has replaces that file; a new path, such
    // as c-Third.json, adds one.
    struct Case {
        const char* name;
        std::map<std::string, std::string> change;  // files written over the good content
        std::string file;                           // the file one error must start with
        std::vector<std::string> mentions;          // and what that error must say
    };
    // Expected object paths run from the scene's root, even for an error in a level file: the
    // level's root "First" is reported as 'Activities/First', because it is built under the object
    // holding the levels block. For the missing folder, the replace swaps the first "Yard" in
    // kLevels, which is the folder's name, for "Gone". When an index is used twice, the error
    // belongs to c-Third.json and points back to a-Second.json.
    const Case cases[] = {
        {"bad override path",
         {{first, R"({"index": 0, "objects": [{"name": "First", "components": [{"type": "Activity"}],
             "children": [{"prefab": "Zone", "overrides": [{"object": "Flag", "active": false}]}]}]})"}},
         first,
         {"object 'Activities/First/Zone'", "no object 'Flag' under 'Activities/First/Zone'"}},
        {"unknown field in an override",
         {{first, R"({"index": 0, "objects": [{"name": "First", "components": [{"type": "Activity"}],
             "children": [{"prefab": "Zone", "overrides": [{"component": "TestProbe", "fields": {"titel": "x"}}]}]}]})"}},
         first,
         {"object 'Activities/First/Zone'", "TestProbe: unknown field 'titel'"}},
        {"unknown layer name in a mask",
         {{yard,
           R"({"objects": [{"name": "Walker", "components": [{"type": "GroundMechanics", "fields": {"GroundMask": ["Grund"]}}]}]})"}},
         yard,
         {"object 'Walker'", "GroundMechanics.GroundMask: [0]: unknown layer 'Grund'"}},
        {"unknown layer name on an object",
         {{"prefabs/Zone.json", R"({"objects": [{"name": "Zone", "layer": "Zones"}]})"}},
         "prefabs/Zone.json",
         {"object 'Zone'", "unknown layer 'Zones'"}},
        {"a level file referencing a missing object",
         {{"levels/Yard/a-Second.json", R"({"index": 1, "objects": [{"name": "Second",
             "components": [{"type": "Activity", "fields": {"PlayerInitPosition": "#start"}}]}]})"}},
         "levels/Yard/a-Second.json",
         {"object 'Activities/Second'", "Activity.PlayerInitPosition", "unknown reference '#start'"}},
        {"a level index used twice",
         {{"levels/Yard/c-Third.json",
           R"({"index": 1, "objects": [{"name": "Third", "components": [{"type": "Activity"}]}]})"}},
         "levels/Yard/c-Third.json",
         {"level index 1 is also the index of", "levels/Yard/a-Second.json"}},
        {"a level file no place loads",
         {{"levels/Park/00-Swings.json", R"({"index": 0, "objects": [{"name": "Swings"}]})"}},
         "levels/Park/00-Swings.json",
         {"no scene loads this level", "'Park'"}},
        {"a level file with two roots",
         {{first, R"({"index": 0, "objects": [{"name": "A"}, {"name": "B"}]})"}},
         first,
         {"exactly one root object"}},
        {"a level file without its index", {{first, R"({"objects": [{"name": "A"}]})"}}, first, {"'index'"}},
        {"a place whose level folder is missing",
         {{yard, std::string(R"({"objects": [{"name": "Activities", "components": [{"type": "ActivityManager"}], )") +
                     std::string(kLevels).replace(std::string(kLevels).find("Yard"), 4, "Gone") + "}]}"}},
         yard,
         {"object 'Activities'", "no level files in", "levels/Gone"}},
        {"a place that also lists its levels by hand",
         {{yard,
           std::string(
               R"({"objects": [{"name": "Activities", "components": [{"type": "ActivityManager", "fields": {"Activity": []}}], )") +
               kLevels + "}]}"}},
         yard,
         {"ActivityManager.Activity is filled from the level files"}},
        {"a missing sprite",
         {{yard,
           R"({"objects": [{"name": "Hud", "children": [{"name": "Icon", "components": [{"type": "Image", "fields": {"sprite": "Icn"}}]}]}]})"}},
         yard,
         {"object 'Hud/Icon'", "Image.sprite", "no sprites file 'Icn'"}},
        {"a missing texture",
         {{yard,
           R"({"objects": [{"name": "Lawn", "components": [{"type": "PrimitiveMesh", "fields": {"texture": "Gras"}}]}]})"}},
         yard,
         {"object 'Lawn'", "PrimitiveMesh.texture", "no textures file 'Gras'"}},
        {"a texture named outside its folder, in a level file",
         {{first, R"({"index": 0, "objects": [{"name": "First", "components": [{"type": "Activity"}],
             "children": [{"name": "Rug", "components": [{"type": "PrimitiveMesh", "fields": {"texture": "../sprites/Icon"}}]}]}]})"}},
         first,
         {"object 'Activities/First/Rug'", "PrimitiveMesh.texture", "is not a name of a file in textures/"}},
        {"a missing animator controller in an event list",
         {{yard, R"({"objects": [{"id": "a", "name": "Anim", "components": [{"type": "Animator"},
             {"type": "TestProbe", "fields": {"onFire": [{"target": "#a:Animator", "call": "SetController", "arg": "Walk"}]}}]}]})"}},
         yard,
         {"object 'Anim'", "TestProbe.onFire (SetController)", "no animators file 'Walk'"}},
        {"a broken layers file",
         {{"layers.json", R"({"layers": {"40": "Deep"}})"}},
         "layers.json",
         {"'40' is not a layer number"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so a file added by one, such as levels/Park/00-Swings.json,
        // cannot break the next.
        test::TempContent content;
        WriteFiles(content.root(), GoodContent());
        // Must come after the good content; the other way round, the good files would overwrite
        // the broken ones.
        WriteFiles(content.root(), c.change);
        const ContentValidator::Result result = ValidateFolder(content.root());
        // At least one, not exactly one: a case that replaces Yard.json without a levels block
        // also leaves the files in levels/Yard with no scene to load them.
        EXPECT_GE(result.failed, 1);
        std::string all;
        bool named = false;
        for (const auto& e : result.errors) {
            all += e + "\n";
            // Searching backwards from position 0 can match only at the start, so this is a
            // "starts with" test. The ": " makes the file name match to its end.
            bool says = e.rfind(content.root() + "/" + c.file + ": ", 0) == 0;
            // One missing phrase turns this false for good, so phrases scattered over several
            // errors do not add up to a match.
            for (const auto& m : c.mentions) says = says && e.find(m) != std::string::npos;
            named = named || says;
        }
        EXPECT_TRUE(named) << "no error names " << c.file << " and says all it should:\n" << all;
    }
}

// A FIFO stands in for a level file. Opening one for reading normally waits until a writer
// appears, so the validator has to look at the kind of file first; a test that hangs here means it
// opened the pipe.
TEST_F(ContentFolder, ALevelThatIsNotARegularFileFailsItsPlace) {
    test::TempContent content;
    WriteFiles(content.root(), GoodContent());
    const std::string fifo = content.root() + "/levels/Yard/d-Pipe.json";
    // Without the pipe the folder is simply the good content and the test would show nothing, so
    // it stops here.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const ContentValidator::Result result = ValidateFolder(content.root());
    bool named = false;
    std::string all;
    for (const auto& e : result.errors) {
        all += e + "\n";
        // The error is charged to the scene that loads the folder, with the pipe's full path in
        // the message, unlike the cases above where a bad level file is named at the start.
        named = named || (e.rfind(content.root() + "/scenes/Yard.json: ", 0) == 0 &&
                          e.find(fifo + " is not a regular file") != std::string::npos);
    }
    EXPECT_TRUE(named) << all;
}

}  // namespace
}  // namespace kh
