// Layers by name: the layers file, an object's layer in scene data, and layer masks as name lists.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/reflect/LayerMask.h"
#include "engine/scene/LayerNames.h"
#include "engine/scene/SceneManager.h"
#include "support/TestTypes.h"

namespace kh {
namespace {

// Checks layer names at three levels: parsing the layers file, reading a mask field from a list of
// names, and loading scenes whose objects name their layer. The parser tests use LayerNames alone,
// and the mask test supplies its own small load context, so neither needs an engine. The scene
// tests write files into temporary content and load them through a real engine, comparing the
// resulting layer numbers or the error text.
TEST(LayerNamesFile, NamesNumbersBothWays) {
    LayerNames names;
    std::string error;
    ASSERT_TRUE(names.Parse("layers.json",
                            R"({"comment": "c", "layers": {"0": "Default", "9": "Ground", "31": "Last"}})", error))
        << error;
    EXPECT_EQ(names.Find("Ground"), 9);
    EXPECT_EQ(names.Find("Last"), 31);
    EXPECT_EQ(names.Find("ground"), -1) << "names are case-sensitive";
    EXPECT_EQ(names.Find(""), -1) << "an unnamed layer cannot be reached by the empty name";
    EXPECT_EQ(names.NameOf(0), "Default");
    // A valid number without a name and a number outside 0 to 31 give the same answer, an empty
    // string.
    EXPECT_EQ(names.NameOf(5), "");
    EXPECT_EQ(names.NameOf(32), "");
    EXPECT_EQ(names.NameOf(-1), "");
}

TEST(LayerNamesFile, ABrokenFileIsRefusedWithItsPathAndLeavesNoNames) {
    struct Case {
        const char* text;
        const char* mention;
    };
    // Keys must be plain decimal numbers from 0 to 31, so a leading zero is refused as well, and
    // one name may not stand for two layers.
    const Case cases[] = {
        {R"({"layers": {"x": "Ground"}})", "'x' is not a layer number"},
        {R"({"layers": {"32": "Ground"}})", "'32' is not a layer number"},
        {R"({"layers": {"-1": "Ground"}})", "'-1' is not a layer number"},
        {R"({"layers": {"09": "Ground"}})", "'09' is not a layer number"},
        {R"({"layers": {"1": "Ground", "2": "Ground"}})", "'Ground' already names layer 1"},
        {R"({"layers": {"1": "Two words"}})", "layers.1: a layer name is letters"},
        {R"({"layers": {"1": 7}})", "layers.1: a layer name"},
        {R"({"layers": [ "Default" ]})", "a layers file is"},
        {R"({"layers": {}, "extra": 1})", "unknown key 'extra'"},
        {R"({"layers": )", "parse error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        LayerNames names;
        std::string error;
        // A good file is read first so that there is a name to lose: after the failed parse "Kept"
        // must be gone, not left over from the earlier read.
        ASSERT_TRUE(names.Parse("lay.json", R"({"layers": {"3": "Kept"}})", error));
        EXPECT_FALSE(names.Parse("lay.json", c.text, error));
        // Searching backwards from position 0 can match only at the start, so this checks that the
        // message begins with the path.
        EXPECT_EQ(error.rfind("lay.json: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.mention), std::string::npos) << error;
        EXPECT_EQ(names.Find("Kept"), -1);
    }
}

// Reads masks without a scene: layers are whatever this context says.
class FixedLayers : public LoadContext {
public:
    // A mask holds no object references, so a request for one surfaces as a field error.
    EngineObject* Resolve(const std::string& ref) override { throw FieldError("no references here: " + ref); }
    TypeRegistry& registry() override { return Registry(); }
    // Throws for an unknown name instead of returning a number. The message has no position in it;
    // the mask reader puts the list index in front, as in "[1]: unknown layer 'Sky'".
    int Layer(const std::string& name) override {
        if (name == "Ground") return 9;
        if (name == "Wall") return 10;
        throw FieldError("unknown layer '" + name + "'");
    }
};

TEST(LayerMaskField, IsAListOfLayerNamesKeptAsTheirBits) {
    FixedLayers ctx;
    struct Case {
        const char* json;
        int bits;           // when it reads
        const char* error;  // when it does not
    };
    // Each name sets the bit of its layer: Ground is 1 << 9 = 512, and with Wall's 1024 the mask
    // is 1536. A repeated name changes nothing and an empty list gives 0. The bare number 512 is
    // refused even though it equals Ground's bits.
    const Case cases[] = {
        {R"(["Ground"])", 1 << 9, nullptr},
        {R"(["Ground", "Wall"])", (1 << 9) | (1 << 10), nullptr},
        {R"(["Wall", "Wall"])", 1 << 10, nullptr},
        {"[]", 0, nullptr},
        {R"("Ground")", 0, "expected a list of layer names"},
        {"512", 0, "expected a list of layer names"},
        {R"(["Ground", 10])", 0, "[1]: expected a layer name"},
        {R"(["Ground", "Sky"])", 0, "[1]: unknown layer 'Sky'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // A starting value that no row expects, so it shows both that an empty list really writes
        // 0 and that a failed read writes nothing.
        LayerMask mask = 77;
        try {
            FieldCodec<LayerMask>::Read(json::parse(c.json), mask, ctx);
            EXPECT_EQ(c.error, nullptr);
            EXPECT_EQ(mask.bits, c.bits);
        } catch (const FieldError& e) {
            // Stops here if the row expected success, because the search below needs a non-null
            // string.
            ASSERT_NE(c.error, nullptr) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
            EXPECT_EQ(mask.bits, 77) << "a mask that does not read is left as it was";
        }
    }
    EXPECT_EQ(FieldCodec<LayerMask>::Name(), "LayerMask");
}

class SceneLayers : public ::testing::Test, protected test::TestTypesFirst {
protected:
    // Declared before the engine because the engine's options come from it.
    test::TempContent content;
    Engine engine{content.options()};

    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // load. The engine already exists by then, so the names are read after its construction.
    void WriteLayers(const std::string& text) { std::ofstream(content.root() + "/layers.json") << text; }
    // The value is pasted in as raw JSON, so a name must bring its own quotes while 12 goes in as
    // a number. Box sits under Root to make the error show a full object path.
    std::string LoadError(const std::string& layerValue) {
        content.WriteScene(
            "S", R"({"objects": [{"name": "Root", "children": [{"name": "Box", "layer": )" + layerValue + "}]}]}");
        std::string error;
        EXPECT_EQ(engine.sceneManager().LoadSceneNow("S", LoadMode::Single, &error), nullptr);
        return error;
    }
};

TEST_F(SceneLayers, AnObjectsLayerIsWrittenByName) {
    WriteLayers(R"({"layers": {"0": "Default", "12": "Props"}})");
    content.WriteScene("S", R"({"objects": [{"name": "Box", "layer": "Props"}, {"name": "Plain"}]})");
    std::string error;
    ASSERT_NE(engine.sceneManager().LoadSceneNow("S", LoadMode::Single, &error), nullptr) << error;
    EXPECT_EQ(engine.FindByPath("Box")->layer, 12);
    // An object that names no layer gets 0.
    EXPECT_EQ(engine.FindByPath("Plain")->layer, 0);
}

TEST_F(SceneLayers, AnUnknownOrNumberedLayerFailsTheLoadNamingFileAndObject) {
    WriteLayers(R"({"layers": {"0": "Default", "12": "Props"}})");
    const std::string file = content.root() + "/scenes/S.json: object 'Root/Box': ";
    EXPECT_EQ(LoadError(R"("Prop")"),
              file + "layer: unknown layer 'Prop' (" + content.root() + "/layers.json names the layers)");
    // 12 is a named layer in this file, yet a scene may not refer to it by number.
    EXPECT_EQ(LoadError("12").rfind(file + "'layer' must be a layer name", 0), 0u);
}

TEST_F(SceneLayers, WithoutALayersFileANamedLayerSaysWhy) {
    const std::string error = LoadError(R"("Props")");
    EXPECT_NE(error.find("unknown layer 'Props'"), std::string::npos) << error;
    EXPECT_NE(error.find("layers.json"), std::string::npos) << error;
}

}  // namespace
}  // namespace kh
