// The city errands day as shipped: it starts at the wheel with the children in the back and the
// town's boards facing the car; the ribbon's route between its driving stops runs on the town's
// roads (and the driveway onto the forecourt), never across a lawn, a pavement or a building.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/nav/NavMesh.h"
#include "engine/scene/SceneManager.h"
#include "game/activities/Activity.h"
#include "game/activities/ActivityManager.h"
#include "game/core/DataManager.h"
#include "game/core/GameTypes.h"
#include "game/world/HouseLookAt.h"
#include "support/ScratchDir.h"
#include "support/StoryWorld.h"

namespace kh {
namespace {

struct Rect {
    float x0, x1, z0, z1;
    bool Holds(const Vec3& p) const { return p.x >= x0 && p.x <= x1 && p.z >= z0 && p.z <= z1; }
};

Rect Extent(const SceneObject& box) {
    const Vec3 c = box.transform().position();
    const Vec3 s = box.transform().localScale();
    return {c.x - s.x / 2, c.x + s.x / 2, c.z - s.z / 2, c.z + s.z / 2};
}

TEST(ShippedCityErrands, TheRibbonBetweenTheDrivingStopsKeepsToTheRoads) {
    story::ShippedGame game{"city-errands"};
    Engine& engine = game.engine();
    ASSERT_TRUE(game.Load("Splash"));
    ASSERT_TRUE(game.Load("City"));
    NavMesh& nav = engine.Service<NavMesh>();
    NavMeshPath probe;
    for (int f = 0; f < 240 && !nav.CalculatePath(Vec3(-70, 0, 7.5), Vec3(-60, 0, 7.5), probe); ++f)
        engine.Frame(story::kDt);
    ASSERT_FALSE(probe.corners.empty()) << "the town's mesh is there";

    std::vector<Rect> drivable;
    SceneObject* roads = engine.FindByPath("CityContent/Roads");
    ASSERT_NE(roads, nullptr);
    for (SceneObject* r : roads->children())
        if (r->name.rfind("Road", 0) == 0) drivable.push_back(Extent(*r));
    SceneObject* driveway = engine.FindByPath("CityContent/Places/FuelStation/Driveway");
    SceneObject* forecourt = engine.FindByPath("CityContent/Places/FuelStation/Forecourt");
    ASSERT_TRUE(driveway && forecourt);
    drivable.push_back(Extent(*driveway));
    drivable.push_back(Extent(*forecourt));

    // The day's stops in order: where the car starts, then each car zone's ribbon target. The walk
    // at the bakery is on foot and leaves the car at its bay, where the last drive starts.
    const std::string day = "Activities/CityErrands/";
    const std::vector<std::pair<std::string, std::string>> legs = {
        {day + "CarStart", day + "PostTheLetter/Guide"},
        {day + "PostTheLetter/Guide", day + "DropTheKids/Guide"},
        {day + "DropTheKids/Guide", day + "StopAtTheBakery/Guide"},
        {day + "BakeryBay", day + "FillUp/Guide"},
    };
    for (const auto& [from, to] : legs) {
        SCOPED_TRACE(from + " to " + to);
        SceneObject* a = engine.FindByPath(from);
        SceneObject* b = engine.FindByPath(to);
        ASSERT_TRUE(a && b);
        NavMeshPath path;
        ASSERT_TRUE(nav.CalculatePath(a->transform().position(), b->transform().position(), path));
        EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
        ASSERT_GE(path.corners.size(), 2u);
        int offRoad = 0;
        Vec3 firstOff{};
        for (size_t i = 0; i + 1 < path.corners.size(); ++i)
            for (float t = 0; t <= 1; t += 0.02f) {
                const Vec3 p = path.corners[i] + (path.corners[i + 1] - path.corners[i]) * t;
                if (std::any_of(drivable.begin(), drivable.end(), [&](const Rect& r) { return r.Holds(p); })) continue;
                if (offRoad++ == 0) firstOff = p;
            }
        EXPECT_EQ(offRoad, 0) << "off the road first at (" << firstOff.x << ", " << firstOff.z << ")";
    }
}

TEST(ShippedCityErrands, TheDayStartsAtTheWheelAndTheBoardFacesTheCar) {
    story::ShippedGame game{"city-errands-start"};
    Engine& engine = game.engine();
    ASSERT_TRUE(game.Load("Splash"));
    DataManager* dm = DataManager::Instance(engine);
    ASSERT_TRUE(dm && dm->Data);
    dm->Data->Activity = 2;
    ASSERT_TRUE(game.Load("City"));
    auto started = [&] {
        ActivityManager* am = ActivityManager::Instance(engine);
        return am && am->currentActivity.get() && am->currentActivity->object().name == "CityErrands";
    };
    for (int f = 0; f < 240 && !started(); ++f) engine.Frame(story::kDt);
    ASSERT_TRUE(started());
    for (int f = 0; f < 10; ++f) engine.Frame(story::kDt);

    SceneObject* car = engine.FindByPath("Car");
    SceneObject* father = engine.FindByPath("Father");
    ASSERT_TRUE(car && father);
    EXPECT_TRUE(car->activeInHierarchy());
    EXPECT_FALSE(father->activeInHierarchy()) << "he is in the driving seat";
    EXPECT_TRUE(engine.FindByPath("Car/Boy")->activeSelf());
    EXPECT_TRUE(engine.FindByPath("Car/Girl")->activeSelf());
    EXPECT_FALSE(engine.FindByPath("Car/Mother")->activeSelf());
    const Vec3 start = engine.FindByPath("Activities/CityErrands/CarStart")->transform().position();
    EXPECT_LT(glm::length(car->transform().position() - start), 0.5f);

    SceneObject* board = engine.FindByPath("Activities/CityErrands/BreadBoard/Face");
    ASSERT_NE(board, nullptr);
    HouseLookAt* look = board->GetComponent<HouseLookAt>();
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(look->Target.get(), car) << "the day's board looks for the player once he is at the wheel";
    const Vec3 toCar = glm::normalize(car->transform().position() - board->transform().position());
    EXPECT_GT(glm::dot(board->transform().forward(), toCar), 0.99f);
}

}  // namespace
}  // namespace kh
