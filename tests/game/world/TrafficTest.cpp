// The town's traffic: cars that drive round fixed lanes, stop for what stands on the lane ahead and
// pull away when it clears; and the city's night look switched on and off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/scene/SceneManager.h"
#include "game/core/GameTypes.h"
#include "game/world/Curve.h"
#include "game/world/EnvironmentSky.h"
#include "game/world/LaneFollower.h"
#include "support/ScratchDir.h"
#include "support/StoryWorld.h"

namespace kh {
namespace {

using story::StoryScene;
using story::StoryWorld;

// Shortest distance in the ground plane from `p` to the closed polyline `lane`.
float OffLane(const Vec3& p, const std::vector<Vec3>& lane) {
    float best = 1e9f;
    for (size_t i = 0; i < lane.size(); ++i) {
        const Vec3 a(lane[i].x, 0, lane[i].z);
        const Vec3 b(lane[(i + 1) % lane.size()].x, 0, lane[(i + 1) % lane.size()].z);
        const Vec3 q(p.x, 0, p.z);
        const float t = std::clamp(glm::dot(q - a, b - a) / glm::dot(b - a, b - a), 0.0f, 1.0f);
        best = std::min(best, glm::length(q - (a + (b - a) * t)));
    }
    return best;
}

float Yaw(const Transform& t) { return glm::degrees(std::atan2(t.forward().x, t.forward().z)); }

// A 40 m square lane, driven anticlockwise seen from above, starting at its south-west corner
// heading east; the story world's car (inactive, at 40,0,0) is what the town car watches for.
std::string LaneScene(const std::string& follower, const std::string& extra = "") {
    return StoryScene(R"(
      {"id":"lane","name":"Lane","components":[{"type":"Curve","fields":{"points":
        [[0,0,0],[40,0,0],[40,0,40],[0,0,40]]}}]},
      {"id":"town","name":"TownCar","components":[
        {"type":"Rigidbody","fields":{"isKinematic":true,"useGravity":false}},
        {"type":"BoxCollider","fields":{"size":[1.8,1.2,4]}},
        {"type":"LaneFollower","fields":{"Lane":"#lane:Curve","Obstacles":["#car"],)" +
                      follower + "}}]}" + (extra.empty() ? "" : "," + extra));
}

TEST(Traffic, DrivesRoundItsLaneAtCruisingSpeedNeverOffItAndFacingTheWayItGoes) {
    StoryWorld w;
    ASSERT_TRUE(w.Start(LaneScene(R"("Speed":8,"Acceleration":100)")));
    SceneObject* town = w.Obj("TownCar");
    auto* follower = town->GetComponent<LaneFollower>();
    const std::vector<Vec3>& lane = w.Get<Curve>("Lane")->points;
    ASSERT_NEAR(follower->laneLength(), 160, 1e-3f);
    float worst = 0;
    bool headedNorthOnTheEastSide = false;
    for (int f = 0; f < 60 * 21; ++f) {  // a lap is 20 s at 8 m/s
        w.Frames(1);
        const Vec3 p = town->transform().position();
        worst = std::max(worst, OffLane(p, lane));
        if (std::abs(p.x - 40) < 1e-3f && p.z > 10 && p.z < 30) {
            headedNorthOnTheEastSide = true;
            EXPECT_NEAR(Yaw(town->transform()), 0, 0.5f) << "z " << p.z;
        }
    }
    EXPECT_LT(worst, 1e-3f);
    EXPECT_TRUE(headedNorthOnTheEastSide);
    EXPECT_NEAR(follower->currentSpeed(), 8, 1e-3f);
    // Round once and a second more: 8 m past the start, on the south side again.
    EXPECT_NEAR(town->transform().position().x, 8, 0.5f);
    EXPECT_NEAR(town->transform().position().z, 0, 1e-3f);
}

TEST(Traffic, StopsOnlyForWhatStandsOnTheLaneAheadAndPullsAwayWhenItClears) {
    struct Case {
        const char* name;
        Vec3 obstacle;
        bool active;
        bool stops;
    } cases[] = {
        {"the player's car ahead in its lane", {25, 0, 0}, true, true},
        {"ahead, half a lane to the side", {25, 0, 1.5f}, true, true},
        {"just round the corner ahead", {40, 0, 8}, true, true},
        {"ahead on the lane beside it", {25, 0, 5}, true, false},
        {"behind it", {-8, 0, 0}, true, false},
        {"ahead but switched off", {25, 0, 0}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoryWorld w;
        ASSERT_TRUE(w.Start(
            LaneScene(R"("Speed":8,"Acceleration":4,"Braking":6,"StopDistance":7,"LookAhead":25,"LaneHalfWidth":2)")));
        SceneObject* player = w.Obj("Car");
        SceneObject* town = w.Obj("TownCar");
        auto* follower = town->GetComponent<LaneFollower>();
        player->transform().SetPosition(c.obstacle);
        player->SetActive(c.active);
        w.Frames(60 * 8);
        const float gap = glm::length(player->transform().position() - town->transform().position());
        if (c.stops) {
            EXPECT_EQ(follower->currentSpeed(), 0);
            EXPECT_GE(gap, 6.9f);
            EXPECT_LT(gap, 9.0f) << "it drew up behind, not far back";
            // The way clears: it pulls away to its cruising speed.
            player->transform().SetPosition({-100, 0, -100});
            w.Frames(60 * 3);
            EXPECT_NEAR(follower->currentSpeed(), 8, 1e-3f);
        } else {
            EXPECT_NEAR(follower->currentSpeed(), 8, 1e-3f);
        }
    }
}

TEST(Traffic, AFasterCarFallsInBehindASlowerOneOnTheSameLane) {
    StoryWorld w;
    ASSERT_TRUE(w.Start(LaneScene(R"("Speed":9,"Acceleration":4,"StopDistance":7,"Obstacles":["#car","#slow"])",
                                  R"({"id":"slow","name":"SlowCar","components":[
        {"type":"LaneFollower","fields":{"Lane":"#lane:Curve","Speed":3,"StartDistance":20,
          "Obstacles":["#car","#town"]}}]})")));
    auto* fast = w.Get<LaneFollower>("TownCar");
    auto* slow = w.Get<LaneFollower>("SlowCar");
    float closest = 1e9f;
    for (int f = 0; f < 60 * 40; ++f) {
        w.Frames(1);
        const float along = std::fmod(slow->distanceAlong() - fast->distanceAlong() + 160, 160);
        closest = std::min(closest, along);
    }
    EXPECT_GE(closest, 6.5f) << "never closer than its stopping distance, counted along the lane";
    EXPECT_NEAR(fast->currentSpeed(), 3, 0.3f);
    EXPECT_NEAR(slow->currentSpeed(), 3, 1e-3f) << "the slow one ahead is not held up by the one behind";
}

TEST(Traffic, ALaneThatCannotBeDrivenIsReportedAndTheCarStaysPut) {
    struct Case {
        const char* name;
        std::string extra;  // the follower's lane field
    } cases[] = {
        {"no lane", R"("Lane":null)"},
        {"a single point", R"("Lane":"#dot:Curve")"},
        {"every point the same", R"("Lane":"#same:Curve")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoryWorld w;
        ASSERT_TRUE(w.Start(StoryScene(R"(
          {"id":"dot","name":"Dot","components":[{"type":"Curve","fields":{"points":[[1,0,1]]}}]},
          {"id":"same","name":"Same","components":[{"type":"Curve","fields":{"points":[[1,0,1],[1,0,1],[1,0,1]]}}]},
          {"name":"TownCar","transform":{"position":[5,0,5]},"components":[
            {"type":"LaneFollower","fields":{)" +
                                       c.extra + "}}]}")));
        w.Frames(60);
        EXPECT_EQ(w.Obj("TownCar")->transform().position(), Vec3(5, 0, 5));
        EXPECT_TRUE(w.engine().log().ContainsSubstring("LaneFollower on 'TownCar'"));
    }
}

TEST(Traffic, ALaneTakenAwayMidDriveStopsTheCarWhereItIs) {
    StoryWorld w;
    ASSERT_TRUE(w.Start(LaneScene(R"("Speed":8,"Acceleration":100)")));
    w.Frames(60);
    SceneObject* town = w.Obj("TownCar");
    w.engine().Destroy(w.Obj("Lane"));
    w.Frames(2);
    const Vec3 at = town->transform().position();
    EXPECT_EQ(town->GetComponent<LaneFollower>()->GapAhead(), std::numeric_limits<float>::infinity());
    w.Frames(60);
    EXPECT_EQ(town->transform().position(), at);
    EXPECT_TRUE(w.engine().log().ContainsSubstring("LaneFollower on 'TownCar': no Lane set"));
}

TEST(Environment, TheCityActivatorSwitchesTheNightOnAndSwitchingItOffBringsTheDaySkyBack) {
    StoryWorld w;
    ASSERT_TRUE(w.Start(StoryScene(R"(
      {"id":"cam","name":"Cam","components":[{"type":"Camera","fields":{"backgroundColor":"#93c5fd"}}]},
      {"id":"nightLook","name":"Night","active":false,"components":[
        {"type":"EnvironmentSky","fields":{"camera":"#cam:Camera","sky":"#0f172a"}}],
       "children":[{"name":"LampGlow","components":[{"type":"PrimitiveMesh","fields":{"shape":"Sphere"}}]}]},
      {"name":"TonightsDay","components":[{"type":"CityActivator","fields":{"_Env":["#nightLook"]}}]})")));
    Camera* cam = w.Get<Camera>("Cam");
    SceneObject* night = w.Obj("Night");
    EXPECT_TRUE(night->activeSelf());
    EXPECT_TRUE(w.Obj("Night/LampGlow")->activeInHierarchy());
    EXPECT_NEAR(cam->backgroundColor.b, 0x2a / 255.0f, 1e-3f);
    night->SetActive(false);
    EXPECT_NEAR(cam->backgroundColor.b, 0xfd / 255.0f, 1e-3f);
    EXPECT_NEAR(cam->backgroundColor.r, 0x93 / 255.0f, 1e-3f);
}

TEST(Environment, ASkyWithoutACameraSaysSoAndChangesNothing) {
    StoryWorld w;
    ASSERT_TRUE(w.Start(StoryScene(R"(
      {"name":"Night","components":[{"type":"EnvironmentSky","fields":{"sky":"#0f172a"}}]})")));
    EXPECT_TRUE(w.engine().log().ContainsSubstring("EnvironmentSky on 'Night': no camera set"));
    w.Obj("Night")->SetActive(false);  // nothing to put back, nothing to crash on
}

// The shipped town: its lanes are drawn on its roads, and a minute of traffic keeps every car on them.
TEST(ShippedCity, TheTrafficLanesLieOnTheRoadsAndTheCarsStayOnThem) {
    story::ShippedGame game{"city"};
    Engine& engine = game.engine();
    ASSERT_TRUE(game.Load("Splash"));
    ASSERT_TRUE(game.Load("City"));
    for (int f = 0; f < 120 && !engine.FindByPath("CityContent/Roads"); ++f) engine.Frame(story::kDt);
    SceneObject* roads = engine.FindByPath("CityContent/Roads");
    ASSERT_NE(roads, nullptr) << "the town was added";
    // The road surfaces, unrotated boxes, as x and z extents.
    struct Rect {
        float x0, x1, z0, z1;
    };
    std::vector<Rect> surfaces;
    for (SceneObject* r : roads->children()) {
        if (r->name.rfind("Road", 0) != 0) continue;
        const Vec3 c = r->transform().position();
        const Vec3 s = r->transform().localScale();
        surfaces.push_back({c.x - s.x / 2, c.x + s.x / 2, c.z - s.z / 2, c.z + s.z / 2});
    }
    ASSERT_FALSE(surfaces.empty());
    // Both wheels' tracks, not just the middle, are on the tarmac.
    auto onRoad = [&](const Vec3& p, float margin) {
        return std::any_of(surfaces.begin(), surfaces.end(), [&](const Rect& r) {
            return p.x >= r.x0 + margin && p.x <= r.x1 - margin && p.z >= r.z0 + margin && p.z <= r.z1 - margin;
        });
    };
    std::vector<LaneFollower*> cars = engine.FindObjectsOfType<LaneFollower>();
    // Parked cars are the same prefab with the follower off.
    std::erase_if(cars, [](LaneFollower* c) { return !c->enabled(); });
    ASSERT_GE(cars.size(), 4u);
    SceneObject* player = engine.FindByPath("Car");
    SceneObject* father = engine.FindByPath("Father");
    ASSERT_TRUE(player && father);
    for (LaneFollower* car : cars) {
        SCOPED_TRACE(car->object().Path());
        ASSERT_NE(car->Lane.get(), nullptr);
        const std::vector<Vec3>& pts = car->Lane->points;
        for (size_t i = 0; i < pts.size(); ++i) {
            const Vec3 a = pts[i], b = pts[(i + 1) % pts.size()];
            for (float t = 0; t <= 1; t += 0.01f) EXPECT_TRUE(onRoad(a + (b - a) * t, 0.9f)) << "segment " << i;
        }
        for (const SceneObject* watched : {player, father})
            EXPECT_TRUE(std::any_of(car->Obstacles.begin(), car->Obstacles.end(),
                                    [&](const Ref<SceneObject>& r) { return r.get() == watched; }))
                << "it watches for " << watched->name;
    }
    for (int f = 0; f < 60 * 60; ++f) {
        engine.Frame(story::kDt);
        if (f % 30) continue;
        for (LaneFollower* car : cars) ASSERT_TRUE(onRoad(car->object().transform().position(), 0.9f)) << f;
    }
    for (LaneFollower* car : cars) EXPECT_GT(car->currentSpeed(), 0) << car->object().Path() << " is not stuck";
    auto* sky = engine.FindByPath("Night") ? engine.FindByPath("Night")->GetComponent<EnvironmentSky>() : nullptr;
    ASSERT_NE(sky, nullptr);
    EXPECT_NE(sky->camera.get(), nullptr) << "the night look has the main camera to darken";
}

}  // namespace
}  // namespace kh
