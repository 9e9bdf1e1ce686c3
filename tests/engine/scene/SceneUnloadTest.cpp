// Unloading a scene: roots go front to back, each one's hooks seeing the roots not yet gone and
// none of those already released, and components that never started are forgotten with them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Engine.h"
#include "engine/scene/SceneManager.h"
#include "support/TestTypes.h"

namespace kh {
namespace {

using test::Journal;
using test::Recorder;

// Unloads scenes and reads the journal and the count of live objects to see how they went. One
// test builds its roots in code and lets each destroy hook look up all the roots by path; the
// other loads a crowd from JSON and unloads it before a frame has run. Each clears the journal
// just before the step it measures.
constexpr float kDt = 1.0f / 60;

class SceneUnload : public ::testing::Test, protected test::TestTypesFirst {
protected:
    test::TempContent content;
    Engine engine{content.options()};
};

TEST_F(SceneUnload, EachRootsHooksSeeOnlyTheRootsStillThere) {
    Scene* scene = engine.CreateScene("Yard");
    constexpr int kRoots = 5;
    for (int i = 0; i < kRoots; ++i) {
        SceneObject* root = engine.CreateObject("R" + std::to_string(i));
        Recorder* r = root->AddComponent<Recorder>();
        r->onDestroy = [this](Recorder& self) {
            std::string seen;
            // Writes a digit for a root that is still found and a dash for one that isn't, so R1
            // sees "--234".
            for (int j = 0; j < kRoots; ++j)
                seen += engine.FindByPath("R" + std::to_string(j)) ? std::to_string(j) : "-";
            Journal().push_back(self.object().name + " sees " + seen);
        };
    }
    engine.Frame(kDt);
    Journal().clear();
    const size_t live = engine.objects().LiveCount();
    engine.UnloadScene(*scene);
    std::vector<std::string> destroys;
    for (const auto& line : Journal())
        if (line.find(" sees ") != std::string::npos) destroys.push_back(line);
    // A root's own place is already a dash in its hook: it can't be found by path any more,
    // although its name can still be read.
    EXPECT_EQ(destroys, (std::vector<std::string>{"R0 sees -1234", "R1 sees --234", "R2 sees ---34", "R3 sees ----4",
                                                  "R4 sees -----"}));
    // Each root counts twice, once for the object and once for its recorder, so ten go.
    EXPECT_EQ(engine.objects().LiveCount(), live - 2 * kRoots);
    EXPECT_EQ(engine.FindByPath("R4"), nullptr);
}

TEST_F(SceneUnload, ComponentsUnloadedBeforeTheirFirstFrameNeverStart) {
    std::string objects;
    for (int i = 0; i < 200; ++i)
        objects +=
            std::string(i ? ", " : "") + R"({"name": "N)" + std::to_string(i) +
            R"(", "components": [{"type": "TestRecorder"}], "children": [{"name": "Leaf", "components": [{"type": "TestRecorder"}]}]})";
    content.WriteScene("Crowd", R"({"objects": [)" + objects + "]}");
    engine.CreateScene("Other");
    engine.CreateObject("Stays")->AddComponent<Recorder>();  // waits to start ahead of the crowd
    // Additive, so that Stays and its waiting recorder survive the load.
    Scene* crowd = engine.sceneManager().LoadSceneNow("Crowd", LoadMode::Additive);
    ASSERT_NE(crowd, nullptr);
    engine.UnloadScene(*crowd);
    Journal().clear();
    engine.Frame(kDt);
    // These recorders have no label and are journaled under their object's name; -1 means no such
    // line.
    EXPECT_EQ(test::JournalIndex("N0.OnStart"), -1);
    EXPECT_EQ(test::JournalIndex("Leaf.OnStart"), -1);
    EXPECT_GE(test::JournalIndex("Stays.OnStart"), 0);
    EXPECT_EQ(engine.FindByPath("N0"), nullptr);
}

}  // namespace
}  // namespace kh
