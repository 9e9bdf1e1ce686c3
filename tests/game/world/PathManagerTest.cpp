// The guidance ribbon: its route and lift, the fade and the gate, failures, and the follow marker's run.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/nav/NavGeometry.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/Colliders.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Engine.h"
#include "game/activities/Activity.h"
#include "game/activities/ActivityManager.h"
#include "game/activities/Task.h"
#include "game/core/GameManager.h"
#include "game/core/GameTypes.h"
#include "game/world/PathManager.h"
#include "game/world/PathTarget.h"

namespace kh {
namespace {

constexpr float kDt = 1.0f / 60;
constexpr int kGround = 9;

struct TypesFirst {
    TypesFirst() { UseGameTypes(); }
};

class Guidance : public ::testing::Test, protected TypesFirst {
protected:
    Engine engine;
    PathManager* guide = nullptr;
    SceneObject* player = nullptr;
    SceneObject* target = nullptr;
    SceneObject* marker = nullptr;
    ParticleSystem* trail = nullptr;

    SceneObject* Box(const Vec3& center, const Vec3& size) {
        SceneObject* o = engine.CreateObject("Box");
        o->layer = kGround;
        o->transform().SetPosition(center);
        o->transform().SetLocalScale(size);
        o->AddComponent<BoxCollider>();
        return o;
    }
    // A 30 by 30 floor at y 0, optionally a wall across it from x -5 to 5 at z 0; the father at
    // `from`, one target at `to`, and the manager with a marker whose child carries the trail.
    void SetUp(bool wall, const Vec3& from, const Vec3& to, bool followTrail) {
        Box(Vec3(0, -0.5f, 0), Vec3(30, 1, 30));
        if (wall) Box(Vec3(0, 1, 0), Vec3(10, 2, 0.4f));
        player = engine.CreateObject("Father");
        player->tag = "Player";
        player->transform().SetPosition(from);
        target = engine.CreateObject("Zone");
        target->transform().SetPosition(to);
        target->AddComponent<PathTarget>();
        marker = engine.CreateObject("Marker");
        SceneObject* sparks = engine.CreateObject("Sparks", marker);
        trail = sparks->AddComponent<ParticleSystem>();
        trail->playOnAwake = false;
        marker->SetActive(false);
        guide = engine.CreateObject("Guide")->AddComponent<PathManager>();
        guide->pathOffset = 0.2f;
        guide->pathWidth = 0.6f;
        guide->hasFollowTrail = followTrail;
        guide->followObject = Ref<SceneObject>(marker);
        engine.Frame(kDt);  // start hooks; colliders join the world
        NavBuildSettings s;
        s.cellSize = 0.2f;
        ASSERT_TRUE(engine.Service<NavMesh>().Build(s, NavGeometry::FromScene(engine, LayerBit(kGround))));
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(kDt);
    }
    LineRenderer* Ribbon() const { return guide->pathLine.get(); }
    int RibbonCount() const {
        int n = 0;
        for (const SceneObject* root : engine.activeScene()->roots)
            if (root->alive() && root->name == "PathLine") ++n;
        return n;
    }
};

TEST_F(Guidance, RibbonFollowsTheRouteLiftedAndLiesFlat) {
    SetUp(true, Vec3(0, 0, -3), Vec3(0, 1, 3), false);
    EXPECT_EQ(RibbonCount(), 1) << "the start hook makes an empty ribbon";
    EXPECT_EQ(Ribbon()->positionCount(), 0);

    guide->FindPath();
    LineRenderer* line = Ribbon();
    ASSERT_TRUE(line);
    EXPECT_EQ(RibbonCount(), 1) << "the old ribbon goes first";
    EXPECT_EQ(line->object().name, "PathLine");
    EXPECT_EQ(line->object().parent(), nullptr);
    EXPECT_EQ(line->alignment, LineAlignment::TransformZ);
    EXPECT_NEAR(line->object().transform().eulerAngles().x, 90, 0.01f);
    EXPECT_EQ(line->startWidth, 0.6f);
    EXPECT_EQ(line->endWidth, 0.6f);
    ASSERT_GE(guide->corners.size(), 3u) << "around the wall";
    ASSERT_EQ(guide->path.corners.size(), guide->corners.size());
    for (size_t i = 0; i < guide->corners.size(); ++i) {
        EXPECT_NEAR(guide->corners[i].y, guide->path.corners[i].y + 0.2f, 1e-5f) << i;
        EXPECT_EQ(line->positions[i], guide->corners[i]) << i;
    }
    EXPECT_EQ(guide->m_PlayerNode.get(), player);
    ASSERT_EQ(guide->pathtargets.size(), 1u);

    // A route that fails keeps the last corners on a fresh ribbon.
    const std::vector<Vec3> before = guide->corners;
    const Ref<LineRenderer> shown = guide->pathLine;
    SceneObject* nowhere = engine.CreateObject("Nowhere");
    nowhere->transform().SetPosition(Vec3(0, 0, 90));
    guide->AssignPath(player, nowhere);
    EXPECT_EQ(guide->corners, before);
    EXPECT_EQ(Ribbon()->positions, before);
    EXPECT_FALSE(shown) << "a fresh ribbon replaced it";
}

// With the defaults "_Alpha" holds 0.5 for 2 s, then steps down by 0.05 every 0.05 s to 0, and the
// gate reopens with the last step, 2.55 s after the route was shown.
TEST_F(Guidance, FadeStepsDownAndReopensTheGate) {
    SetUp(false, Vec3(0, 0, -3), Vec3(0, 0, 3), false);
    guide->FindPath();
    EXPECT_FALSE(guide->canFindPath);
    std::vector<float> seen{guide->pathMaterial._Alpha};
    float reopenedAt = -1;
    for (int frame = 1; frame <= 60 * 3; ++frame) {
        Frames(1);
        const float t = frame * kDt;
        const float alpha = Ribbon()->alpha;
        EXPECT_EQ(alpha, guide->pathMaterial._Alpha) << "ribbon and material agree";
        if (t < 1.99f) {
            EXPECT_EQ(alpha, 0.5f) << t;
        }
        if (std::abs(alpha - seen.back()) > 1e-4f) seen.push_back(alpha);
        if (reopenedAt < 0 && guide->canFindPath) reopenedAt = t;
    }
    ASSERT_EQ(seen.size(), 11u) << "0.5 down to 0 in steps of 0.05";
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_NEAR(seen[i], 0.5f - 0.05f * i, 1e-4f) << i;
    EXPECT_NEAR(reopenedAt, 2.55f, 2 * kDt);
}

TEST_F(Guidance, GateGuardsOnlyFindPath) {
    SetUp(false, Vec3(0, 0, -3), Vec3(0, 0, 3), false);
    guide->FindPath();
    const Ref<LineRenderer> first = guide->pathLine;
    Frames(60);
    target->transform().SetPosition(Vec3(5, 0, 3));
    guide->FindPath();  // within 2.55 s: nothing happens
    EXPECT_TRUE(first);

    // The argument-less AssignPath runs with the gate closed, closes it, and plays the trail.
    guide->m_PlayerNode = Ref<SceneObject>(player);
    guide->m_TargetNode = Ref<SceneObject>(target);
    guide->AssignPath();
    EXPECT_FALSE(first);
    EXPECT_FALSE(guide->canFindPath);
    EXPECT_TRUE(trail->isPlaying());
    EXPECT_LT(glm::length(Vec2(guide->corners.back().x - 5, guide->corners.back().z - 3)), 0.1f);

    Frames(60 * 3);
    ASSERT_TRUE(guide->canFindPath);
    // The two-point form leaves the gate alone.
    guide->AssignPath(player, target);
    EXPECT_TRUE(guide->canFindPath);
    // DeletePath removes the ribbon at once and nothing else.
    guide->DeletePath();
    EXPECT_EQ(RibbonCount(), 0);
    EXPECT_TRUE(guide->canFindPath);
}

TEST_F(Guidance, MissingPlayerOrTargetIsLoggedAndChangesNothing) {
    SetUp(false, Vec3(0, 0, -3), Vec3(0, 0, 3), false);
    const Ref<LineRenderer> empty = guide->pathLine;
    player->SetActive(false);
    guide->FindPath();
    EXPECT_TRUE(engine.log().Contains("No Player TAG Found"));
    player->SetActive(true);
    target->SetActive(false);
    guide->FindPath();
    EXPECT_TRUE(engine.log().Contains("No Path Found"));
    EXPECT_TRUE(guide->pathtargets.empty());
    EXPECT_TRUE(guide->canFindPath);
    EXPECT_TRUE(empty) << "the start hook's ribbon is still there";
    EXPECT_EQ(guide->m_PlayerNode.get(), nullptr);
}

// On a straight two-corner route the marker runs from the father to the target and stops within
// 1.0 of it: the wrap from the last corner back to 0 ends the run.
TEST_F(Guidance, MarkerRunsAStraightRouteAndStopsNearTheTarget) {
    SetUp(false, Vec3(0, 0, -4), Vec3(0, 0, 4), true);
    guide->FindPath();
    EXPECT_TRUE(marker->activeSelf());
    EXPECT_TRUE(trail->isPlaying());
    ASSERT_EQ(guide->corners.size(), 2u);
    // 8 units at 5 a second, stopping 1.0 short: about 1.4 s.
    int frames = 0;
    while (trail->isPlaying() && frames < 60 * 5) {
        Frames(1);
        ++frames;
        // The ribbon is rebuilt every frame of the run, one at a time.
        EXPECT_EQ(RibbonCount(), 1);
    }
    EXPECT_FALSE(trail->isPlaying());
    EXPECT_NEAR(frames * kDt, 7.0f / 5, 0.1f);
    const float left = glm::length(Vec2(marker->transform().position().x, marker->transform().position().z - 4));
    EXPECT_LT(left, 1.0f);
    EXPECT_GT(left, 0.8f);
    EXPECT_TRUE(marker->activeSelf()) << "stays where it ended";
}

TEST_F(Guidance, DeletedRibbonComesBackWhileTheMarkerRuns) {
    SetUp(false, Vec3(0, 0, -4), Vec3(0, 0, 4), true);
    guide->FindPath();
    Frames(5);
    guide->DeletePath();
    EXPECT_EQ(RibbonCount(), 0);
    Frames(1);
    EXPECT_EQ(RibbonCount(), 1);
    EXPECT_EQ(Ribbon()->positionCount(), 2);
}

// The father walks past the wall's end while the marker heads for the route's third corner: the
// rebuilt route has only two, and the run ends as at the end of the route.
TEST_F(Guidance, MarkerStopsWhenTheRebuiltRouteIsShorterThanItsCorner) {
    SetUp(true, Vec3(0, 0, -3), Vec3(0, 0, 3), true);
    guide->followSpeed = 50;  // reaches the first turn within a frame or two
    guide->FindPath();
    ASSERT_GE(guide->corners.size(), 3u);
    int frames = 0;
    while (guide->corners.size() >= 3 && frames < 10) {
        Frames(1);
        ++frames;
    }
    ASSERT_TRUE(trail->isPlaying());
    guide->followSpeed = 0;  // the marker waits at its corner
    player->transform().SetPosition(Vec3(6, 0, 2));
    Frames(2);
    EXPECT_EQ(guide->corners.size(), 2u);
    Frames(1);
    EXPECT_FALSE(trail->isPlaying());
}

// A ride or a game takes the father's controls: the ribbon and the marker with its trail leave the
// screen for as long as that lasts, the run carries on unseen, and both come back with the controls.
TEST_F(Guidance, TakingTheControlsHidesTheRibbonAndMarkerUntilTheyComeBack) {
    SetUp(false, Vec3(0, 0, -4), Vec3(0, 0, 12), true);
    GameManager* hub = engine.CreateObject("Hub")->AddComponent<GameManager>();
    guide->FindPath();
    Frames(3);
    ASSERT_TRUE(marker->activeSelf());
    hub->SetControlls(false);
    EXPECT_TRUE(guide->hidden());
    EXPECT_FALSE(marker->activeSelf());
    EXPECT_FALSE(Ribbon()->enabled());
    const Vec3 before = marker->transform().position();
    Frames(10);
    // Rebuilt every frame of the run, and each new ribbon is born hidden.
    EXPECT_EQ(RibbonCount(), 1);
    EXPECT_FALSE(Ribbon()->enabled());
    EXPECT_FALSE(marker->activeSelf());
    EXPECT_NE(marker->transform().position(), before) << "the run goes on";
    hub->SetControlls(true);
    EXPECT_FALSE(guide->hidden());
    EXPECT_TRUE(marker->activeSelf());
    EXPECT_TRUE(Ribbon()->enabled());
    Frames(1);
    EXPECT_TRUE(Ribbon()->enabled());
}

TEST_F(Guidance, AMarkerThatWasNotOutStaysAwayWhenTheControlsComeBack) {
    SetUp(false, Vec3(0, 0, -4), Vec3(0, 0, 4), false);
    guide->FindPath();  // no follow trail: only the ribbon
    ASSERT_FALSE(marker->activeSelf());
    guide->SetHidden(true);
    EXPECT_FALSE(Ribbon()->enabled());
    guide->SetHidden(true);  // twice is once
    guide->SetHidden(false);
    EXPECT_FALSE(marker->activeSelf());
    EXPECT_TRUE(Ribbon()->enabled());
    // Hidden before any route: the first route drawn is hidden too.
    guide->DeletePath();
    guide->SetHidden(true);
    Frames(60 * 4);  // the fade reopens the gate
    guide->FindPath();
    ASSERT_TRUE(Ribbon());
    EXPECT_FALSE(Ribbon()->enabled());
}

// The sparkles over the day's task zones go too (the swing's own zone would fizz in the ride's view),
// and only those that were on come back.
TEST_F(Guidance, TakingTheControlsAlsoSwitchesOffTheDaysTaskSparklesUntilTheyComeBack) {
    SetUp(false, Vec3(0, 0, -4), Vec3(0, 0, 4), false);
    ActivityManager* days = engine.CreateObject("Activities")->AddComponent<ActivityManager>();
    Activity* day = engine.CreateObject("Day")->AddComponent<Activity>();
    ParticleSystem* sparkles[2] = {};
    for (int i = 0; i < 2; ++i) {
        SceneObject* zone = engine.CreateObject("Zone" + std::to_string(i));
        day->Tasks.emplace_back(zone->AddComponent<Task>());
        sparkles[i] = engine.CreateObject("Marker", zone)->AddComponent<ParticleSystem>();
    }
    sparkles[1]->SetEnabled(false);  // a zone whose sparkle a level switched off stays off
    days->currentActivity = Ref<Activity>(day);
    Frames(30);
    ASSERT_GT(sparkles[0]->particleCount(), 0);
    guide->SetHidden(true);
    EXPECT_FALSE(sparkles[0]->enabled());
    EXPECT_EQ(sparkles[0]->particleCount(), 0) << "gone from the view at once, not left to fade";
    guide->SetHidden(false);
    EXPECT_TRUE(sparkles[0]->enabled());
    EXPECT_FALSE(sparkles[1]->enabled());
    Frames(30);
    EXPECT_GT(sparkles[0]->particleCount(), 0) << "emitting again";
}

}  // namespace
}  // namespace kh
