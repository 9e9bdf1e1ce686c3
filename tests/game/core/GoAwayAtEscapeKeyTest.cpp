// A screen's back-key handler: one release closes the topmost open panel, or runs OnBack when none is open, and
// does nothing while a blocker shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/input/Input.h"
#include "engine/scene/SceneManager.h"
#include "game/core/GameTypes.h"
#include "game/core/GoAwayAtEscapeKey.h"
#include "support/ScratchDir.h"

namespace kh {
namespace {

// Panels Top and Under, the Cover blocker and Asked, which OnBack switches on; all start hidden.
constexpr const char* kScreen = R"({"objects": [
  {"name": "Screen", "components": [{"type": "GoAwayAtEscapeKey", "fields": {
     "Panels": ["#top", "#under"], "BlockedBy": ["#cover"],
     "OnBack": [{"target": "#asked", "call": "SetActive", "arg": true}]}}]},
  {"id": "top", "name": "Top", "active": false},
  {"id": "under", "name": "Under", "active": false},
  {"id": "cover", "name": "Cover", "active": false},
  {"id": "asked", "name": "Asked", "active": false}]})";

struct ScreenRun {
    ScreenRun() { UseGameTypes(); }
    test::ScratchDir content{"back-key"}, data{"back-key"};
    Engine engine{[this] {
        std::filesystem::create_directories(content.path() + "/scenes");
        std::ofstream(content.path() + "/scenes/Screen.json") << kScreen;
        Engine::Options o;
        o.dataFolder = data.path();
        o.contentRoot = content.path();
        return o;
    }()};

    // Shown objects among Top, Under, Cover and Asked, as their initials.
    std::string Shown() const {
        std::string out;
        for (const char* name : {"Top", "Under", "Cover", "Asked"})
            if (engine.FindByPath(name)->activeSelf()) out += name[0];
        return out;
    }
};

TEST(GoAwayAtEscapeKey, OneReleaseClosesTheTopmostPanelOrGoesBack) {
    struct Case {
        const char* shown;  // initials of the objects shown before the release
        const char* after;
    };
    const Case cases[] = {
        {"", "A"},     // nothing open: OnBack
        {"U", ""},     // the one panel open closes, OnBack waits
        {"TU", "U"},   // only the topmost closes
        {"TC", "TC"},  // the blocker shows: nothing
        {"C", "C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("shown '") + c.shown + "'");
        ScreenRun t;
        std::string error;
        ASSERT_NE(t.engine.sceneManager().LoadSceneNow("Screen", LoadMode::Single, &error), nullptr) << error;
        for (const char* name : {"Top", "Under", "Cover", "Asked"})
            t.engine.FindByPath(name)->SetActive(std::string(c.shown).find(name[0]) != std::string::npos);
        t.engine.Frame(1.0f / 60);
        Input& input = t.engine.Service<Input>();
        input.SetKey(KeyCode::Escape, true);
        t.engine.Frame(1.0f / 60);
        EXPECT_EQ(t.Shown(), c.shown) << "a press alone does nothing";
        input.SetKey(KeyCode::Escape, false);
        t.engine.Frame(1.0f / 60);
        EXPECT_EQ(t.Shown(), c.after);
    }
}

}  // namespace
}  // namespace kh
