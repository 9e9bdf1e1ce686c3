// Broken and hostile scene files: trees nested without end, files that are not regular files,
// and names that are not scene names. Each is refused with an error naming the file and why,
// and nothing of it is left behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/scene/ContentValidator.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneManager.h"
#include "support/TestTypes.h"

namespace kh {
namespace {

namespace fs = std::filesystem;

// `depth` objects named "O", each the only child of the one before; `inner` goes in the
// innermost object's children.
std::string Nested(int depth, const std::string& inner = "") {
    std::string text;
    for (int i = 0; i < depth; ++i) text += R"({"name": "O", "children": [)";
    text += inner;
    for (int i = 0; i < depth; ++i) text += "]}";
    return text;
}

std::string SceneOf(const std::string& object) { return R"({"objects": [)" + object + "]}"; }

class HostileSceneFile : public ::testing::Test, protected test::TestTypesFirst {
protected:
    test::TempContent content;
    Engine engine{content.options()};
    SceneManager& scenes = engine.sceneManager();

    HostileSceneFile() { content.MakeDir("prefabs"); }

    // Loads `name`; expects it refused with every one of `mentions` in the error.
    void ExpectRefused(const std::string& name, const std::vector<std::string>& mentions) {
        const size_t live = engine.objects().LiveCount();
        std::string error;
        EXPECT_EQ(scenes.LoadSceneNow(name, LoadMode::Additive, &error), nullptr);
        for (const auto& m : mentions) EXPECT_NE(error.find(m), std::string::npos) << m << " not in: " << error;
        EXPECT_EQ(engine.objects().LiveCount(), live);
    }
};

TEST_F(HostileSceneFile, ObjectsNestedDeeperThanTheLimitAreRefusedNamingTheDeepestObject) {
    content.WriteScene("Deepest", SceneOf(Nested(64)));
    ASSERT_NE(scenes.LoadSceneNow("Deepest", LoadMode::Additive), nullptr);
    std::string path = "O";
    for (int i = 1; i < 64; ++i) path += "/O";
    EXPECT_NE(engine.FindByPath(path), nullptr);

    struct Case {
        const char* name;
        std::string scene, prefab;
        std::vector<std::string> mentions;
    };
    const Case cases[] = {
        {"one level too deep",
         SceneOf(Nested(65)),
         "",
         {"scenes/TooDeep.json: object 'O/O/O/.../O/O/O/O (65 levels)'", "nested deeper than 64"}},
        {"deep inside a prefab",
         SceneOf(Nested(1, R"({"prefab": "Deep"})")),
         SceneOf(Nested(70)),
         {"prefabs/Deep.json", "(65 levels)", "nested deeper than 64"}},
        {"deep only once the prefab is placed",
         SceneOf(Nested(40, R"({"prefab": "Deep"})")),
         SceneOf(Nested(30)),
         {"prefabs/Deep.json", "(65 levels)", "nested deeper than 64"}},
        // So deep that no parser or loader may recurse over it: refused before it is parsed.
        {"fifteen thousand levels", SceneOf(Nested(15000)), "", {"scenes/TooDeep.json: line 1", "nested deeper"}},
        {"fifteen thousand lists",
         R"({"objects": [)" + std::string(15000, '[') + std::string(15000, ']') + "]}",
         "",
         {"scenes/TooDeep.json: line 1", "nested deeper"}},
        // The depth is the error wherever the text breaks, before the deep part or in it.
        {"too deep after broken text",
         R"({"objects": [}, "x": 1e999)" + std::string("\n\n") + std::string(300, '['),
         "",
         {"scenes/TooDeep.json: line 3", "nested deeper than 256"}},
        {"too deep and never closed",
         R"({"objects": [)" + std::string("\n") + std::string(257, '['),
         "",
         {"scenes/TooDeep.json: line 2", "nested deeper than 256"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        content.WriteScene("TooDeep", c.scene);
        if (!c.prefab.empty()) content.Write("prefabs/Deep.json", c.prefab);
        ExpectRefused("TooDeep", c.mentions);
    }
    // Brackets inside strings are text, not nesting.
    content.WriteScene("Brackets", SceneOf(R"({"name": ")" + std::string(1000, '[') + R"(\"{"})"));
    EXPECT_NE(scenes.LoadSceneNow("Brackets", LoadMode::Additive), nullptr);
}

TEST_F(HostileSceneFile, AFileThatIsNotARegularFileIsRefusedWithoutReadingIt) {
    const std::string scenesDir = content.root() + "/scenes/";
    ASSERT_EQ(::mkfifo((scenesDir + "Fifo.json").c_str(), 0600), 0);
    fs::create_directory(scenesDir + "Folder.json");
    fs::create_symlink("/dev/zero", scenesDir + "Zero.json");
    ASSERT_EQ(::mkfifo((content.root() + "/prefabs/Pipe.json").c_str(), 0600), 0);
    content.WriteScene("PlacesPipe", SceneOf(R"({"prefab": "Pipe"})"));
    struct Case {
        const char* name;
        std::vector<std::string> mentions;
    };
    const Case cases[] = {
        {"Fifo", {"scenes/Fifo.json: not a regular file"}},
        {"Folder", {"scenes/Folder.json: is a folder"}},
        {"Zero", {"scenes/Zero.json: not a regular file"}},
        {"PlacesPipe", {"prefab 'Pipe'", "prefabs/Pipe.json: not a regular file"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectRefused(c.name, c.mentions);
    }

    content.WriteScene("Good", SceneOf(R"({"name": "Fine"})"));
    const ContentValidator::Result result = ContentValidator().Run(content.root());
    EXPECT_EQ(result.passed, 1);
    EXPECT_EQ(result.failed, 5) << "the four above and the pipe prefab";
    std::string all;
    for (const auto& e : result.errors) all += e + "\n";
    for (const char* m : {"scenes/Fifo.json: not a regular file", "scenes/Folder.json: is a folder",
                          "scenes/Zero.json: not a regular file", "prefabs/Pipe.json: not a regular file"})
        EXPECT_NE(all.find(m), std::string::npos) << m << " not in:\n" << all;
}

}  // namespace
}  // namespace kh
