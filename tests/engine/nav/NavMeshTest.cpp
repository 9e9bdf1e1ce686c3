// Navigation: which colliders shape the mesh, routes around walls, partial and failed routes, and agents.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/nav/NavGeometry.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSettings.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/types/EngineTypes.h"

namespace kh {
namespace {

constexpr float kDt = 1.0f / 60;
constexpr int kGround = 9;
constexpr int kWall = 10;
constexpr int kOther = 11;
const LayerMask kWalkable = LayerMask(LayerBit(kGround).bits | LayerBit(kWall).bits);

float RouteLength(const std::vector<Vec3>& corners) {
    float total = 0;
    for (size_t i = 1; i < corners.size(); ++i) total += glm::length(corners[i] - corners[i - 1]);
    return total;
}

float Flat(const Vec3& a, const Vec3& b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }

struct TypesFirst {
    TypesFirst() { UseEngineTypes(); }
};

class Navigation : public ::testing::Test, protected TypesFirst {
protected:
    Engine engine;
    NavMesh& nav = engine.Service<NavMesh>();

    // A static box collider: an object at `center` scaled to `size` with a unit box.
    SceneObject* Box(const std::string& name, const Vec3& center, const Vec3& size, int layer) {
        SceneObject* o = engine.CreateObject(name);
        o->layer = layer;
        o->transform().SetPosition(center);
        o->transform().SetLocalScale(size);
        o->AddComponent<BoxCollider>();
        return o;
    }
    // A 20 by 20 floor whose top is at y 0.
    void Floor() { Box("Floor", Vec3(0, -0.5f, 0), Vec3(20, 1, 20), kGround); }
    // A wall across the floor along x from -5 to 5 at z 0.
    SceneObject* Wall(int layer = kWall) { return Box("Wall", Vec3(0, 1, 0), Vec3(10, 2, 0.4f), layer); }
    bool Build() {
        engine.Frame(kDt);  // colliders join the world
        NavBuildSettings s;
        s.cellSize = 0.2f;
        return nav.Build(s, NavGeometry::FromScene(engine, kWalkable));
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(kDt);
    }
};

TEST_F(Navigation, RouteGoesAroundAWall) {
    Floor();
    Wall();
    ASSERT_TRUE(Build());
    NavMeshPath path;
    const Vec3 from(0, 0, -3), to(0, 0, 3);
    ASSERT_TRUE(nav.CalculatePath(from, to, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    ASSERT_GE(path.corners.size(), 3u);
    EXPECT_LT(Flat(path.corners.front(), from), 0.05f);
    EXPECT_LT(Flat(path.corners.back(), to), 0.05f);
    // Every turn is past one end of the wall, kept off it by the agent's radius.
    for (size_t i = 1; i + 1 < path.corners.size(); ++i) EXPECT_GT(std::abs(path.corners[i].x), 5.0f) << i;
    EXPECT_GT(RouteLength(path.corners), 2 * std::hypot(5.0f, 3.0f));
}

// Which colliders count: only solid, static ones on the walkable layers block the way.
TEST_F(Navigation, OnlyStaticSolidWallsOnWalkableLayersBlock) {
    enum class Kind { Solid, OtherLayer, Trigger, OnRigidbody, Disabled };
    struct Row {
        const char* what;
        Kind kind;
        bool blocks;
    };
    const Row rows[] = {
        {"a wall on a walkable layer", Kind::Solid, true},
        {"a wall on another layer", Kind::OtherLayer, false},
        {"a trigger", Kind::Trigger, false},
        {"a collider on a rigidbody", Kind::OnRigidbody, false},
        {"a disabled collider", Kind::Disabled, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Engine e;
        NavMesh& n = e.Service<NavMesh>();
        auto box = [&](const Vec3& c, const Vec3& size, int layer) {
            SceneObject* o = e.CreateObject("Box");
            o->layer = layer;
            o->transform().SetPosition(c);
            o->transform().SetLocalScale(size);
            return o;
        };
        box(Vec3(0, -0.5f, 0), Vec3(20, 1, 20), kGround)->AddComponent<BoxCollider>();
        SceneObject* wall = box(Vec3(0, 1, 0), Vec3(10, 2, 0.4f), row.kind == Kind::OtherLayer ? kOther : kWall);
        if (row.kind == Kind::OnRigidbody) wall->AddComponent<Rigidbody>()->SetKinematic(true);
        BoxCollider* c = wall->AddComponent<BoxCollider>();
        if (row.kind == Kind::Trigger) c->SetTrigger(true);
        if (row.kind == Kind::Disabled) c->SetEnabled(false);
        e.Frame(kDt);
        NavBuildSettings s;
        s.cellSize = 0.2f;
        ASSERT_TRUE(n.Build(s, NavGeometry::FromScene(e, kWalkable)));
        NavMeshPath path;
        ASSERT_TRUE(n.CalculatePath(Vec3(0, 0, -3), Vec3(0, 0, 3), path));
        EXPECT_EQ(path.corners.size() > 2, row.blocks);
    }
}

// Routes that cannot reach their end: a closed room gives the nearest reachable point, a point far
// from any floor gives nothing, and so does a place without a mesh.
TEST_F(Navigation, UnreachableEndsGivePartialOrNoRoute) {
    Floor();
    // A closed 3 by 3 room around (6, 0, 6), taller than an agent can climb.
    Box("RoomN", Vec3(6, 1, 7.6f), Vec3(3.6f, 2, 0.4f), kWall);
    Box("RoomS", Vec3(6, 1, 4.4f), Vec3(3.6f, 2, 0.4f), kWall);
    Box("RoomE", Vec3(7.6f, 1, 6), Vec3(0.4f, 2, 3.6f), kWall);
    Box("RoomW", Vec3(4.4f, 1, 6), Vec3(0.4f, 2, 3.6f), kWall);
    ASSERT_TRUE(Build());

    NavMeshPath path;
    ASSERT_TRUE(nav.CalculatePath(Vec3(-5, 0, -5), Vec3(6, 0, 6), path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathPartial);
    ASSERT_FALSE(path.corners.empty());
    const Vec3 end = path.corners.back();
    // It stops outside the room, by its wall.
    EXPECT_TRUE(end.x < 4.2f || end.x > 7.8f || end.z < 4.2f || end.z > 7.8f) << end.x << "," << end.z;
    EXPECT_LT(Flat(end, Vec3(6, 0, 6)), 3.0f);

    // Far from every surface: no route, and the corners of the earlier one are gone.
    EXPECT_FALSE(nav.CalculatePath(Vec3(0, 0, 0), Vec3(0, 0, 60), path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathInvalid);
    EXPECT_TRUE(path.corners.empty());

    nav.Clear();
    EXPECT_FALSE(nav.CalculatePath(Vec3(0, 0, 0), Vec3(1, 0, 1), path));
}

TEST_F(Navigation, NothingWalkableIsAWarningNotAMesh) {
    Box("Pillar", Vec3(0, 1, 0), Vec3(1, 2, 1), kOther);
    EXPECT_FALSE(Build());
    EXPECT_FALSE(nav.ready());
    EXPECT_TRUE(engine.log().ContainsSubstring("no static colliders on the walkable layers"));
}

TEST_F(Navigation, SettingsBuildTheMeshOnceTheSceneHasSettled) {
    Floor();
    NavMeshSettings* settings = engine.CreateObject("Navigation")->AddComponent<NavMeshSettings>();
    settings->walkableLayers = kWalkable;
    settings->cellSize = 0.2f;
    EXPECT_FALSE(nav.ready());
    Frames(2);
    EXPECT_TRUE(nav.ready());
    const int version = nav.version();
    Frames(5);
    EXPECT_EQ(nav.version(), version) << "rebuilt without a new scene";
}

// An agent asked to walk somewhere: pending, then on its way, then arrived within its stopping distance.
TEST_F(Navigation, AgentWalksAroundTheWallAndStopsShortOfItsDestination) {
    Floor();
    Wall();
    ASSERT_TRUE(Build());
    SceneObject* walker = engine.CreateObject("Walker");
    walker->transform().SetPosition(Vec3(0, 0, -3));
    NavMeshAgent* agent = walker->AddComponent<NavMeshAgent>();
    agent->speed = 3;
    agent->stoppingDistance = 0.5f;
    agent->radius = 0.3f;
    const Vec3 goal(0, 0, 3);
    ASSERT_TRUE(agent->SetDestination(goal));
    EXPECT_TRUE(agent->pathPending());
    Frames(1);
    EXPECT_FALSE(agent->pathPending());
    EXPECT_TRUE(agent->hasPath());
    EXPECT_GT(agent->remainingDistance(), 10.0f) << "counted along the route, not across the wall";
    Frames(2);
    EXPECT_GT(glm::length(agent->desiredVelocity()), 0.5f);
    ASSERT_TRUE(agent->SetDestination(goal));
    EXPECT_FALSE(agent->pathPending()) << "the same destination again keeps the route";
    EXPECT_TRUE(agent->hasPath());

    float nearestToWall = 100;
    for (int i = 0; i < 60 * 10 && agent->remainingDistance() > agent->stoppingDistance; ++i) {
        Frames(1);
        const Vec3 p = walker->transform().position();
        if (std::abs(p.x) < 5) nearestToWall = std::min(nearestToWall, std::abs(p.z));
    }
    EXPECT_LE(agent->remainingDistance(), agent->stoppingDistance);
    EXPECT_LT(Flat(walker->transform().position(), goal), 1.0f);
    EXPECT_GT(nearestToWall, 0.2f) << "walked through the wall";
    Frames(60);  // braked and stands
    EXPECT_LT(glm::length(agent->velocity()), 0.1f);
    EXPECT_LT(glm::length(agent->desiredVelocity()), 0.1f);
}

TEST_F(Navigation, AgentControlsStopWarpAndLeaveTheObjectAlone) {
    Floor();
    ASSERT_TRUE(Build());
    SceneObject* walker = engine.CreateObject("Walker");
    walker->transform().SetPosition(Vec3(-5, 0, 0));
    NavMeshAgent* agent = walker->AddComponent<NavMeshAgent>();
    agent->radius = 0.3f;

    EXPECT_FALSE(agent->SetDestination(Vec3(0, 0, 80))) << "nowhere near the mesh";
    EXPECT_FALSE(agent->hasPath());

    ASSERT_TRUE(agent->SetDestination(Vec3(5, 0, 0)));
    agent->isStopped = true;
    Frames(30);
    EXPECT_LT(Flat(walker->transform().position(), Vec3(-5, 0, 0)), 0.05f) << "moved while stopped";
    EXPECT_TRUE(agent->hasPath()) << "stopping keeps the route";
    agent->isStopped = false;
    Frames(30);
    EXPECT_GT(walker->transform().position().x, -4.5f);
    // Walking +x turns the object toward +x, at 120 degrees a second.
    EXPECT_NEAR(walker->transform().eulerAngles().y, 60, 5);
    Frames(30);
    EXPECT_NEAR(walker->transform().eulerAngles().y, 90, 5);

    EXPECT_TRUE(agent->Warp(Vec3(0, 0, 5)));
    EXPECT_LT(Flat(walker->transform().position(), Vec3(0, 0, 5)), 0.05f);
    EXPECT_LT(Flat(agent->nextPosition(), Vec3(0, 0, 5)), 0.05f);
    Frames(1);
    EXPECT_TRUE(agent->pathPending() || agent->hasPath()) << "the destination survives a warp";

    agent->updatePosition = false;
    agent->updateRotation = false;
    const Vec3 held = walker->transform().position();
    Frames(30);
    EXPECT_EQ(walker->transform().position(), held);
    EXPECT_GT(Flat(agent->nextPosition(), held), 0.5f) << "the agent itself still walks";
    // A warp without moving the object puts the agent there all the same.
    EXPECT_TRUE(agent->Warp(Vec3(-6, 0, -6)));
    EXPECT_EQ(walker->transform().position(), held);
    EXPECT_LT(Flat(agent->nextPosition(), Vec3(-6, 0, -6)), 0.05f);
}

// Two agents swapping places along one line, and one passing the player standing in its way: nobody
// walks through anybody.
TEST_F(Navigation, AgentsAvoidEachOtherAndThePlayer) {
    Floor();
    ASSERT_TRUE(Build());
    auto make = [&](const char* name, const Vec3& at) {
        SceneObject* o = engine.CreateObject(name);
        o->transform().SetPosition(at);
        NavMeshAgent* a = o->AddComponent<NavMeshAgent>();
        a->radius = 0.4f;
        a->speed = 2;
        return a;
    };
    NavMeshAgent* a = make("A", Vec3(-4, 0, 0));
    NavMeshAgent* b = make("B", Vec3(4, 0, 0));
    SceneObject* player = engine.CreateObject("Player");
    player->transform().SetPosition(Vec3(0, 0, 5));
    player->AddComponent<NavMeshObstacle>()->radius = 0.4f;
    NavMeshAgent* c = make("C", Vec3(-4, 0, 5));

    ASSERT_TRUE(a->SetDestination(Vec3(4, 0, 0)));
    ASSERT_TRUE(b->SetDestination(Vec3(-4, 0, 0)));
    ASSERT_TRUE(c->SetDestination(Vec3(4, 0, 5)));
    float ab = 100, cp = 100;
    for (int i = 0; i < 60 * 8; ++i) {
        Frames(1);
        ab = std::min(ab, Flat(a->object().transform().position(), b->object().transform().position()));
        cp = std::min(cp, Flat(c->object().transform().position(), player->transform().position()));
    }
    EXPECT_GT(ab, 0.6f);
    EXPECT_GT(cp, 0.6f);
    EXPECT_LT(Flat(a->object().transform().position(), Vec3(4, 0, 0)), 1.0f);
    EXPECT_LT(Flat(c->object().transform().position(), Vec3(4, 0, 5)), 1.0f);
}

// A car (1.8 by 4, its length along its forward) parked in an agent's way, or driving at it: the
// agent keeps out of its body end to end and still arrives. A car coming at walking agents is seen
// from far enough off to step aside in time.
TEST_F(Navigation, AgentsWalkAroundACarEndToEnd) {
    struct Case {
        const char* name;
        float yaw;      // the car's heading, degrees about y
        Vec3 from, to;  // the agent's walk
        Vec3 carFrom, carVelocity;
        float near = 1;  // how close to `to` it ends
    } cases[] = {
        {"parked in line with the way", 0, {0.3f, 0, -8}, {0.3f, 0, 8}, {0, 0, 0}, {0, 0, 0}},
        {"parked across the way", 90, {0.3f, 0, -8}, {0.3f, 0, 8}, {0, 0, 0}, {0, 0, 0}},
        {"sent to its boot: stops outside", 0, {0.3f, 0, -8}, {0.3f, 0, -1.7f}, {0, 0, 0}, {0, 0, 0}, 1.5f},
        {"driving at the agent along its way", 0, {0.5f, 0, 7}, {0.5f, 0, -7}, {0, 0, -8}, {0, 0, 2.5f}},
        {"pulling out across the way", 0, {-6, 0, 0}, {6, 0, 0}, {0, 0, -5}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine fresh;
        NavMesh& mesh = fresh.Service<NavMesh>();
        auto box = [&](const Vec3& center, const Vec3& size) {
            SceneObject* o = fresh.CreateObject("Floor");
            o->layer = kGround;
            o->transform().SetPosition(center);
            o->transform().SetLocalScale(size);
            o->AddComponent<BoxCollider>();
        };
        box(Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
        fresh.Frame(kDt);
        NavBuildSettings settings;
        settings.cellSize = 0.2f;
        ASSERT_TRUE(mesh.Build(settings, NavGeometry::FromScene(fresh, kWalkable)));

        SceneObject* car = fresh.CreateObject("Car");
        car->transform().SetPosition(c.carFrom);
        car->transform().SetEulerAngles(Vec3(0, c.yaw, 0));
        NavMeshObstacle* obstacle = car->AddComponent<NavMeshObstacle>();
        obstacle->radius = 0.9f;
        obstacle->length = 4;
        SceneObject* walker = fresh.CreateObject("Walker");
        walker->transform().SetPosition(c.from);
        NavMeshAgent* agent = walker->AddComponent<NavMeshAgent>();
        agent->radius = 0.4f;
        agent->speed = 2;
        fresh.Frame(kDt);
        ASSERT_TRUE(agent->SetDestination(c.to));

        float deepest = -100;  // how far the agent's centre got inside the car's body (negative: outside)
        for (int i = 0; i < 60 * 20; ++i) {
            car->transform().SetPosition(car->transform().position() + c.carVelocity * kDt);
            fresh.Frame(kDt);
            // The agent's place in the car's own frame: x across (half 0.9), z along (half 2).
            const Vec3 rel = walker->transform().position() - car->transform().position();
            const Vec3 along = car->transform().forward(), across = car->transform().right();
            const float x = std::abs(glm::dot(rel, across)), z = std::abs(glm::dot(rel, along));
            deepest = std::max(deepest, std::min(0.9f - x, 2.0f - z));
        }
        EXPECT_LT(deepest, 0) << "the agent walked into the car";
        EXPECT_LT(Flat(walker->transform().position(), c.to), c.near) << "and still got there";
    }
}

TEST_F(Navigation, AgentsRejoinARebuiltMesh) {
    Floor();
    ASSERT_TRUE(Build());
    SceneObject* walker = engine.CreateObject("Walker");
    NavMeshAgent* agent = walker->AddComponent<NavMeshAgent>();
    ASSERT_TRUE(agent->SetDestination(Vec3(5, 0, 5)));
    nav.Clear();
    EXPECT_FALSE(agent->isOnNavMesh());
    ASSERT_TRUE(Build());
    EXPECT_TRUE(agent->isOnNavMesh());
    Frames(60);
    EXPECT_GT(walker->transform().position().x, 0.5f) << "kept walking to its destination";
    walker->SetActive(false);
    EXPECT_EQ(agent->crowdIndex(), -1);
}

}  // namespace
}  // namespace kh
