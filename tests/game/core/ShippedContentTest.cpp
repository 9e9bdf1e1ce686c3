// The shipped content as the code relies on it: Home's days come from its level files, and the
// layers the code knows by number have the names the content uses.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "engine/scene/Engine.h"
#include "engine/scene/LayerNames.h"
#include "engine/scene/SceneManager.h"
#include "game/activities/Activity.h"
#include "game/activities/ActivityManager.h"
#include "game/core/GameTypes.h"
#include "game/core/GroundMechanics.h"
#include "game/world/CameraManager.h"

namespace kh {
namespace {

// Loads Home and MovementTest from the source tree's content folder into a real engine and
// compares the loaded objects with names and numbers that the C++ code fixes. gtest builds a new
// fixture, and so a new engine, for each test, so a scene loaded by one test is not there in the
// other. Inside a test the load is asserted first, with its error text, because the lookups after
// it need the loaded scene.
class ShippedContent : public ::testing::Test {
protected:
    ShippedContent()
        : engine([] {
              // Called inside the lambda because its body finishes before the Engine constructor
              // receives the options, so this runs ahead of the engine.
              UseGameTypes();
              Engine::Options o;
              o.contentRoot = std::string(KINHOLD_SOURCE_DIR) + "/content";
              return o;
          }()) {}
    Engine engine;
};

TEST_F(ShippedContent, HomeListsItsDaysFromItsLevelFilesInIndexOrder) {
    std::string error;
    ASSERT_NE(engine.sceneManager().LoadSceneNow("Home", LoadMode::Single, &error), nullptr) << error;
    SceneObject* activities = engine.FindByPath("Activities");
    ASSERT_NE(activities, nullptr);
    auto* manager = activities->GetComponent<ActivityManager>();
    ASSERT_NE(manager, nullptr);
    // The days between are played in the city and the office.
    const std::pair<int, const char*> days[] = {
        {0, "MorningAtHome"}, {1, "OffToSchool"}, {5, "GardenDay"}, {6, "FamilyDinner"}, {7, "MovieNight"}};
    ASSERT_EQ(manager->Activity.size(), std::size(days));
    ASSERT_EQ(activities->childCount(), static_cast<int>(std::size(days)));
    for (size_t i = 0; i < std::size(days); ++i) {
        const auto& [index, name] = days[i];
        SCOPED_TRACE(name);
        EXPECT_EQ(manager->Activity[i].Index, index);
        ASSERT_TRUE(manager->Activity[i].Activity);
        EXPECT_EQ(manager->Activity[i].Activity->object().name, name);
        EXPECT_EQ(activities->GetChild(static_cast<int>(i))->name, name);
    }
}

TEST_F(ShippedContent, LayersTheCodeKnowsByNumberHaveTheirNames) {
    LayerNames& names = engine.Service<LayerNames>();
    ASSERT_EQ(names.error(), "");
    EXPECT_EQ(names.NameOf(CameraManager::kFarLayer), "SmallProps") << "the camera culls this layer by its number";

    // The father walks on Ground (and stands on a wall's or a table's top) and is stopped by Wall,
    // whatever numbers those are.
    std::string error;
    ASSERT_NE(engine.sceneManager().LoadSceneNow("MovementTest", LoadMode::Single, &error), nullptr) << error;
    auto* mover = engine.FindObjectOfType<GroundMechanics>();
    ASSERT_NE(mover, nullptr);
    EXPECT_EQ(mover->GroundMask.bits, static_cast<int>(LayerBit(names.Find("Ground")) | LayerBit(names.Find("Wall"))));
    EXPECT_EQ(mover->ForwardMask.bits, static_cast<int>(LayerBit(names.Find("Wall"))));
    EXPECT_EQ(engine.FindByPath("Floor")->layer, names.Find("Ground"));
    EXPECT_EQ(engine.FindByPath("Wall")->layer, names.Find("Wall"));
}

}  // namespace
}  // namespace kh
