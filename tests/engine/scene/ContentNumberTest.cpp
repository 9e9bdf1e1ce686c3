// Numbers too large for a double in any content file are refused like other broken JSON; the
// parser reports them with an exception of its own kind, which once escaped and ended the game.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/anim/AnimatorController.h"
#include "engine/anim/Timeline.h"
#include "engine/input/InputScript.h"
#include "engine/scene/LayerNames.h"
#include "engine/scene/SceneLoader.h"
#include "engine/types/EngineTypes.h"

namespace kh {
namespace {

// Gives five content parsers a JSON text holding a number beyond the range of a double, and
// expects an ordinary refusal from each. The parsers take different arguments, so each table row
// wraps its own in a lambda of one shared signature, which creates the object to fill and passes
// back the result and error. A single loop then makes the same three checks on every row.
TEST(ContentNumberTest, NumbersTooLargeForADoubleAreRefusedNotThrown) {
    UseEngineTypes();
    struct Case {
        const char* what;
        std::function<bool(const std::string& text, std::string& error)> parse;
        const char* text;
    };
    // A double ends near 1.8e308, so even the smallest exponent here, in -1e400, is out of range;
    // that row also covers the negative side.
    const Case cases[] = {
        {"scene",
         [](const std::string& text, std::string& error) {
             SceneDocument doc;
             doc.path = "scenes/Big.json";
             doc.text = text;
             return ParseSceneText(doc, error);
         },
         R"({"objects": [{"name": "A", "transform": {"position": [1e999, 0, 0]}}]})"},
        {"timeline",
         [](const std::string& text, std::string& error) {
             Timeline t;
             return ParseTimeline("Big", "timelines/Big.json", text, t, error);
         },
         R"({"duration": 99e19999, "tracks": []})"},
        {"animator controller",
         [](const std::string& text, std::string& error) {
             AnimatorController c;
             return ParseAnimatorController("Big", "animators/Big.json", text, c, error);
         },
         R"([77777777e777])"},
        {"input script",
         [](const std::string& text, std::string& error) {
             InputScriptData script;
             return ParseInputScript(text, "big.json", script, error);
         },
         R"([{"kind": "log", "at": 4e66666, "text": "x"}])"},
        {"layers",
         [](const std::string& text, std::string& error) {
             LayerNames layers;
             return layers.Parse("layers.json", text, error);
         },
         R"({"layers": {"0": "Default"}, "x": -1e400})"},
    };
    for (const Case& c : cases) {
        std::string error;
        // Starts true so that a parser that throws, and so never assigns it, also fails the
        // refusal check below.
        bool ok = true;
        EXPECT_NO_THROW(ok = c.parse(c.text, error)) << c.what;
        EXPECT_FALSE(ok) << c.what;
        // Ties the refusal to the number itself: a text turned down for its shape or a missing
        // field would not pass.
        EXPECT_NE(error.find("number overflow"), std::string::npos) << c.what << ": " << error;
    }
}

}  // namespace
}  // namespace kh
