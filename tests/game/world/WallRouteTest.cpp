// No holes in the places: seeded routes walk the father along every wall and edge of each place's
// walkable world, and drive the family car along the town's kerbs and into its outer walls, headless
// at a fixed step. He must never leave the world, sink into a collider, fall through a floor or get
// stuck while the route leads him on; the car must never tip over or leave the ground.
//
// Every failure names the place, the seed and the leg; replay one with
//   KINHOLD_ROUTE_SEED=<seed> KINHOLD_ROUTE_LEG=<leg> build/kinhold_game_tests --gtest_filter='*Route*<Place>*'
// (KINHOLD_ROUTE_TRACE=1 as well prints the leg frame by frame; docs/routes.md).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/CarMove.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Engine.h"
#include "game/core/ControllerInputManager.h"
#include "game/core/GameManager.h"
#include "game/core/GroundMechanics.h"
#include "game/core/KillPlane.h"
#include "game/world/CarControl.h"
#include "support/StoryWorld.h"
#include "support/WallRoute.h"

namespace kh {
namespace {

constexpr float kInset = 0.45f;    // how far inside the mesh's edge the walk keeps (the mesh is 0.25 off the walls)
constexpr float kCarInset = 1.5f;  // the car's centre line from a kerb
constexpr int kMaxFaults = 12;
constexpr float kBackOff = 0.5f;  // seconds of steering off the boundary after a push or when blocked

// A place and what is driven in it. A new place is one row.
struct Place {
    const char* scene;
    const char* roads = nullptr;          // the group of road boxes whose kerbs the car drives along; none: no driving
    const char* walls = nullptr;          // the group of outer walls the car is driven into
    std::vector<std::string> areas = {};  // objects whose surroundings the car is driven into from the road
};

const Place kPlaces[] = {
    {"Home"},
    {"City", "CityContent/Roads", "CityContent/Boundary", {"CityContent/Places/Park"}},
    {"Office"},
    {"ShopingMall"},
};
const uint32_t kSeeds[] = {1, 2, 3, 4};

struct Case {
    Place place;
    uint32_t seed;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.place.scene << " seed " << c.seed; }
std::vector<Case> Cases(bool driving) {
    std::vector<uint32_t> seeds(std::begin(kSeeds), std::end(kSeeds));
    if (const char* s = std::getenv("KINHOLD_ROUTE_SEED"))
        seeds = {static_cast<uint32_t>(std::strtoul(s, nullptr, 10))};
    std::vector<Case> out;
    for (const Place& p : kPlaces)
        if (!driving || p.roads)
            for (uint32_t seed : seeds) out.push_back({p, seed});
    return out;
}
// Odd seeds play at 30 frames a second, the slowest the game runs at; even ones at 60.
float FrameStep(uint32_t seed) { return seed % 2 ? 1.0f / 30 : 1.0f / 60; }
int OnlyLeg() {
    const char* s = std::getenv("KINHOLD_ROUTE_LEG");
    return s ? std::atoi(s) : -1;
}

Vec3 Flat(const Vec3& v) { return {v.x, 0, v.z}; }
Vec3 FlatUnit(const Vec3& v) {
    const Vec3 f = Flat(v);
    const float l = glm::length(f);
    return l > 1e-6f ? f / l : Vec3(0);
}
float WalkLength(const NavMeshPath& path) {
    float total = 0;
    for (size_t i = 1; i < path.corners.size(); ++i) total += glm::length(Flat(path.corners[i] - path.corners[i - 1]));
    return total;
}
Quat Facing(const Vec3& dir) { return QuatFromEulerDegrees({0, glm::degrees(std::atan2(dir.x, dir.z)), 0}); }
std::string Where(const Vec3& p) {
    char text[64];
    std::snprintf(text, sizeof text, "(%.2f, %.2f, %.2f)", p.x, p.y, p.z);
    return text;
}

// A solid box the place is built of, in world space: centre, unit axes and half sizes.
struct SolidBox {
    const BoxCollider* collider;
    Vec3 centre, axis[3];
    float half[3];
    // How deep a ball of `radius` at `p` reaches into the box (0 or less: clear of it).
    float Penetration(const Vec3& p, float radius) const {
        const Vec3 q = p - centre;
        float outside = 0, inside = 1e9f;
        for (int i = 0; i < 3; ++i) {
            const float t = std::abs(glm::dot(q, axis[i]));
            outside += std::max(0.0f, t - half[i]) * std::max(0.0f, t - half[i]);
            inside = std::min(inside, half[i] - t);
        }
        return outside > 0 ? radius - std::sqrt(outside) : radius + inside;
    }
};

// A shipped place loaded headless with its day switched off: only the world, the father and, when
// asked, the car. Whatever moves (the family, the traffic, props on bodies) is taken out, as the
// walkable mesh is cut from the still world alone.
class RoutePlace {
public:
    explicit RoutePlace(const Place& place) : place_(place), game_(std::string("route-") + place.scene) {}

    // False with a gtest failure when the place does not come up.
    bool Load(bool driving) {
        Engine& e = engine();
        if (!game_.Load("Splash") || !game_.Load(place_.scene)) return false;
        nav_ = &e.Service<NavMesh>();
        father_ = e.FindByPath("Father");
        if (!father_) return Fail("no Father");
        Vec3 probe;
        for (int f = 0; f < 300 && !(nav_->ready() && nav_->SamplePosition(father_->transform().position(), 2, probe));
             ++f)
            e.Frame(1.0f / 60);
        if (!nav_->ready()) return Fail("no walkable mesh");
        for (const char* story : {"Activities", "Cutscenes", "Traffic", "GuideDelay"})
            if (SceneObject* o = e.FindByPath(story)) o->SetActive(false);
        car_ = e.FindByPath("Car");
        for (Rigidbody* b : e.FindObjectsOfType<Rigidbody>()) {
            SceneObject& o = b->object();
            if (&o == father_ || (&o == car_ && driving)) continue;
            o.SetActive(false);
        }
        if (car_ && !driving) car_->SetActive(false);
        e.Frame(1.0f / 60);
        if (!father_->activeInHierarchy()) father_->SetActive(true);
        if (!route::ReachableRegion(*nav_, father_->transform().position(), region_))
            return Fail("the father does not stand on the walkable mesh at " + Where(father_->transform().position()));
        body_ = father_->GetComponent<Rigidbody>();
        ground_ = father_->GetComponent<GroundMechanics>();
        control_ = father_->GetComponent<ControllerInputManager>();
        plane_ = e.FindObjectOfType<KillPlane>();
        if (!body_ || !ground_ || !control_ || !plane_) return Fail("the father's parts or the kill plane are missing");
        for (BoxCollider* c : e.FindObjectsOfType<BoxCollider>()) {
            if (c->isTrigger() || !c->enabled() || c->attachedRigidbody()) continue;
            const Mat4 m = c->object().transform().localToWorld();
            SolidBox box{c, c->object().transform().TransformPoint(c->center()), {}, {}};
            for (int i = 0; i < 3; ++i) {
                Vec3 half(0);
                half[i] = c->size()[i] * 0.5f;
                const Vec3 w = Vec3(m * Vec4(half, 0));
                box.half[i] = glm::length(w);
                box.axis[i] = box.half[i] > 1e-6f ? w / box.half[i] : Vec3(0);
            }
            solids_.push_back(box);
        }
        return true;
    }

    Engine& engine() { return game_.engine(); }
    const route::Region& region() const { return region_; }
    NavMesh& nav() { return *nav_; }

    // The deepest any static box holds one of `points` (balls of `radius`), and which box.
    float Penetration(const Vec3* points, int count, float radius, const SolidBox** which) const {
        float worst = 0;
        for (const SolidBox& b : solids_)
            for (int i = 0; i < count; ++i) {
                const float d = b.Penetration(points[i], radius);
                if (d > worst) worst = d, *which = &b;
            }
        return worst;
    }
    bool OutsideThePlace(const Vec3& p, float margin) const {
        return p.x < region_.min.x - margin || p.x > region_.max.x + margin || p.z < region_.min.z - margin ||
               p.z > region_.max.z + margin;
    }
    // The first floor on `mask` below `from` metres above `p`, or `p.y` when there is none.
    float FloorBelow(const Vec3& p, float from, LayerMask mask) {
        RaycastHit hit;
        if (engine().Service<PhysicsWorld>().Raycast(p + kUp * from, -kUp, from + 2, mask, QueryTriggers::Ignore, &hit))
            return hit.point.y;
        return p.y;
    }

    SceneObject* father_ = nullptr;
    SceneObject* car_ = nullptr;
    Rigidbody* body_ = nullptr;
    GroundMechanics* ground_ = nullptr;
    ControllerInputManager* control_ = nullptr;
    KillPlane* plane_ = nullptr;

private:
    bool Fail(const std::string& why) {
        ADD_FAILURE() << place_.scene << ": " << why;
        return false;
    }
    Place place_;
    story::ShippedGame game_;
    NavMesh* nav_ = nullptr;
    route::Region region_;
    std::vector<SolidBox> solids_;
};

// What went wrong where, for the log.
struct Faults {
    std::string place;
    uint32_t seed;
    std::vector<std::string> lines;
    int count = 0;
    void Add(int leg, const std::string& what, const Vec3& at) {
        if (count++ < kMaxFaults)
            lines.push_back(place + " seed " + std::to_string(seed) + " leg " + std::to_string(leg) + ": " + what +
                            " at " + Where(at));
    }
    std::string Text() const {
        std::string out;
        for (const std::string& l : lines) out += l + "\n";
        if (count > kMaxFaults) out += "... and " + std::to_string(count - kMaxFaults) + " more\n";
        return out;
    }
};

class WalkRoute : public ::testing::TestWithParam<Case> {};
class DriveRoute : public ::testing::TestWithParam<Case> {};

TEST_P(WalkRoute, HeFollowsEveryWallAndEdgeWithoutLeavingTheWorldOrGettingStuck) {
    const Case& c = GetParam();
    const float dt = FrameStep(c.seed);
    RoutePlace place(c.place);
    ASSERT_TRUE(place.Load(false));
    Engine& engine = place.engine();
    Input& input = engine.Service<Input>();
    GameManager* hub = GameManager::Instance(engine);
    SceneObject* father = place.father_;
    const route::Region& region = place.region();
    const std::vector<route::WalkLeg> legs = route::WalkLegs(region, place.nav(), c.seed, kInset);
    ASSERT_FALSE(legs.empty());
    Faults faults{c.place.scene, c.seed, {}, 0};
    const int only = OnlyLeg();
    const bool trace = only >= 0 && std::getenv("KINHOLD_ROUTE_TRACE");
    float routeLength = 0, walked = 0;
    int frames = 0, leftRoute = 0;
    NavMeshPath way;
    const auto started = std::chrono::steady_clock::now();

    auto stick = [&](const Vec3& dir) {
        // The stick is read against the camera: forward and right flattened.
        const SceneObject* cam = place.control_->m_Cam.get();
        const Vec3 f = cam ? FlatUnit(cam->transform().forward()) : kForward;
        const Vec3 r = cam ? FlatUnit(cam->transform().right()) : kRight;
        input.SetVirtualAxis("Vertical", glm::dot(dir, f), InputSource::Script);
        input.SetVirtualAxis("Horizontal", glm::dot(dir, r), InputSource::Script);
    };
    const Vec3 axis[3] = {Vec3(0, 0.5f, 0), Vec3(0, 1.0f, 0), Vec3(0, 1.5f, 0)};  // his capsule's spine
    const float radius = 0.3f, allowedPenetration = 0.1f;

    for (size_t li = 0; li < legs.size() && faults.count < kMaxFaults; ++li) {
        if (only >= 0 && static_cast<int>(li) != only) continue;
        const route::WalkLeg& leg = legs[li];
        const int L = static_cast<int>(li);
        const float length = leg.Length();
        routeLength += length;
        if (hub) hub->SetControlls(true);
        place.control_->CanControl = true;
        const Vec3 dir0 = FlatUnit(route::PointAt(leg.path, 0.5f) - leg.path[0]);
        const Vec3 start = leg.path[0];
        father->transform().SetPositionAndRotation(
            {start.x, place.FloorBelow(start, 1, place.ground_->GroundMask) + 0.02f, start.z}, Facing(dir0));
        place.body_->SetVelocity(Vec3(0));
        stick(Vec3(0));
        input.SetVirtualButton("Run", place.control_->m_Run == leg.halfPace, InputSource::Script);
        engine.Frame(dt);
        input.SetVirtualButton("Run", false, InputSource::Script);

        if (trace) {
            std::printf("leg %d: push at %.1f m for %.1f s toward %s, %s pace, path", L, leg.pushAt, leg.pushSeconds,
                        Where(leg.push).c_str(), leg.halfPace ? "half" : "full");
            for (const Vec3& q : leg.path) std::printf(" %s", Where(q).c_str());
            std::printf("\n");
        }
        size_t segment = 0;
        float progress = 0, best = 0, bestAt = 0, air = 0, sunk = 0, off = 0, pushLeft = -1, backOff = 0, blocked = 0,
              t = 0;
        Vec3 backDir(0);
        bool pushed = false, stuckSeen = false, perched = false;
        size_t nextJump = 0;
        int putBacks = place.plane_->putBackCount();
        const float limit = length / (leg.halfPace ? 1.6f : 3.2f) * 2 + leg.pushSeconds + 4;
        Vec3 last = father->transform().position();
        for (; t < limit; t += dt, ++frames) {
            const Vec3 p = father->transform().position();
            progress = route::Progress(leg.path, p, segment);
            if (progress >= length - 0.3f) break;
            bool jump = false;
            if (!pushed && progress >= leg.pushAt) pushed = true, pushLeft = leg.pushSeconds;
            if (nextJump < leg.jumpsAt.size() && progress >= leg.jumpsAt[nextJump]) ++nextJump, jump = true;
            if (perched) {
                // Resting in the air on something the ground rays miss, he cannot turn: the way off is
                // straight ahead.
                stick(FlatUnit(father->transform().forward()));
            } else if (pushLeft > 0) {
                stick(leg.push);
                pushLeft -= dt;
                if (pushLeft <= 0) best = progress, bestAt = t, backOff = kBackOff, backDir = -leg.push;
            } else if (backOff > 0) {
                // Back the way he came, as a player steers off a wall he has walked into.
                stick(backDir);
                backOff -= dt;
            } else {
                // A metre ahead on the route; straight back to it when he has left it.
                stick(FlatUnit(route::PointAt(leg.path, progress + (off > 0 ? 0.0f : 1.0f)) - Flat(p)));
            }
            input.SetVirtualButton("Jump", jump, InputSource::Script);
            engine.Frame(dt);

            const Vec3 now = father->transform().position();
            if (trace)
                std::printf("  %.2f s %s grounded=%d ahead=%d v=%s along=%.2f\n", t, Where(now).c_str(),
                            place.ground_->m_IsGrounded, place.ground_->CanMoveForward,
                            Where(place.body_->velocity()).c_str(), progress);
            walked += glm::length(Flat(now - last));
            if (place.plane_->putBackCount() != putBacks) {
                faults.Add(L, "fell out of the world (put back by the kill plane)", last);
                break;
            }
            last = now;
            if (now.y < place.plane_->Height) {
                faults.Add(L, "below the kill plane", now);
                break;
            }
            if (place.OutsideThePlace(now, 1.5f)) {
                faults.Add(L, "outside the place", now);
                break;
            }
            if (now.y < region.lowestFloor - 0.5f) {
                faults.Add(L, "fell through the floor", now);
                break;
            }
            Vec3 spine[3];
            for (int i = 0; i < 3; ++i) spine[i] = now + axis[i];
            const SolidBox* box = nullptr;
            // A hard landing may dip into the floor for a step or two; staying in is the fault.
            sunk = place.Penetration(spine, 3, radius, &box) > allowedPenetration ? sunk + dt : 0;
            if (sunk > 0.25f) {
                faults.Add(L, "inside " + box->collider->object().Path(), now);
                break;
            }
            if (!place.ground_->m_IsGrounded) {
                air += dt;
                perched = air > 0.5f && std::abs(place.body_->velocity().y) < 0.5f;
                if (air > 4) {
                    faults.Add(L, "trapped in the air (on a top the ground rays miss, facing a wall)", now);
                    break;
                }
                continue;
            }
            perched = false;
            if (air > 0.3f || off > 0) {
                // Landed after a jump or a fall, or still finding the way back: he must reach floor the
                // route's walk leads to again (off a table top, out of a corner).
                Vec3 onMesh;
                const bool back = place.nav().SamplePosition(now, 1.0f, onMesh) &&
                                  glm::length(Flat(onMesh - now)) < 1.0f && std::abs(onMesh.y - now.y) < 0.5f &&
                                  place.nav().CalculatePath(onMesh, leg.path[0], way) &&
                                  way.status == NavMeshPathStatus::PathComplete;
                air = 0;
                if (!back) {
                    off += dt;
                    if (off > 6) {
                        faults.Add(L, "trapped where no walk leads back", now);
                        break;
                    }
                    continue;
                }
                off = 0;
                // Over a wall or down off a ledge, on floor that leads back the long way: this leg is done.
                size_t from = 0;
                const float along = route::Progress(leg.path, now, from, leg.path.size());
                const Vec3 nearest = route::PointAt(leg.path, along);
                const float flat = glm::length(Flat(nearest - now));
                if (flat > 0.75f || std::abs(along - progress) > 1.5f || std::abs(nearest.y - now.y) > 0.5f ||
                    !place.nav().CalculatePath(onMesh, nearest, way) || WalkLength(way) > flat + 1) {
                    ++leftRoute;
                    break;
                }
                best = progress, bestAt = t;
            }
            air = 0;
            if (pushLeft > 0) continue;
            blocked = place.ground_->CanMoveForward || backOff > 0 ? 0 : blocked + dt;
            if (blocked > 0.6f) blocked = 0, backOff = kBackOff, backDir = -FlatUnit(father->transform().forward());
            if (progress > best + 0.3f) best = progress, bestAt = t;
            if (t - bestAt > 2.5f && !stuckSeen) {
                stuckSeen = true;
                faults.Add(L, "stuck for 2.5 s walking along the edge", now);
                break;
            }
        }
        if (t >= limit && !stuckSeen)
            faults.Add(L, "did not reach the leg's end in time", father->transform().position());
    }
    input.SetVirtualButton("Jump", false, InputSource::Script);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf(
        "[route] %s seed %u: %zu legs round %zu loops, %.0f m of route, %.0f m walked, left it %d times, %.1f s "
        "played in %.1f s\n",
        c.place.scene, c.seed, legs.size(), region.contours.size(), routeLength, walked, leftRoute, frames * dt,
        seconds);
    EXPECT_EQ(faults.count, 0) << faults.Text();
}

TEST_P(DriveRoute, TheCarKeepsToTheWorldOnItsWheelsAlongEveryKerbAndIntoTheWalls) {
    const Case& c = GetParam();
    const float dt = FrameStep(c.seed);
    RoutePlace place(c.place);
    ASSERT_TRUE(place.Load(true));
    Engine& engine = place.engine();
    Input& input = engine.Service<Input>();
    SceneObject* car = place.car_;
    ASSERT_NE(car, nullptr);
    auto* move = car->GetComponent<CarMove>();
    auto* body = car->GetComponent<Rigidbody>();
    auto* control = car->GetComponent<CarControl>();
    ASSERT_TRUE(move && body && control);
    place.father_->SetActive(false);  // at the wheel
    car->SetActive(true);
    body->SetKinematic(false);
    body->SetUseGravity(true);
    control->SetEnabled(true);
    const std::vector<route::DriveLeg> legs = route::DriveLegs(engine, place.nav(), c.place.roads, c.place.walls,
                                                               c.place.areas, place.region(), c.seed, kCarInset);
    ASSERT_FALSE(legs.empty());
    Faults faults{c.place.scene, c.seed, {}, 0};
    const int only = OnlyLeg();
    const bool trace = only >= 0 && std::getenv("KINHOLD_ROUTE_TRACE");
    float routeLength = 0;
    int frames = 0;
    const auto started = std::chrono::steady_clock::now();
    // The shell's corners and middle at its waist.
    const Vec3 shell[5] = {
        {0, 0.62f, 0}, {0.8f, 0.62f, 1.9f}, {-0.8f, 0.62f, 1.9f}, {0.8f, 0.62f, -1.9f}, {-0.8f, 0.62f, -1.9f}};

    for (size_t li = 0; li < legs.size() && faults.count < kMaxFaults; ++li) {
        if (only >= 0 && static_cast<int>(li) != only) continue;
        const route::DriveLeg& leg = legs[li];
        const int L = static_cast<int>(li);
        const std::string what = std::string(route::Name(leg.kind)) + " " + leg.what;
        const float length = leg.Length();
        routeLength += length;
        const Vec3 start = leg.path[0];
        const Vec3 dir0 = FlatUnit(leg.path[1] - start);
        if (trace) {
            Vec3 q(0);
            const bool on = place.nav().SamplePosition(start, 0.5f, q);
            std::printf("leg %d: %s at %.1f m/s from %s (mesh %d %s), swerve at %.1f, path", L, what.c_str(), leg.speed,
                        Where(start).c_str(), on, Where(q).c_str(), leg.swerveAt);
            for (const Vec3& v : leg.path) std::printf(" %s", Where(v).c_str());
            std::printf("\n");
        }
        car->transform().SetPositionAndRotation(
            {start.x, place.FloorBelow(Vec3(start.x, 0, start.z), 5, place.plane_->GroundMask) + 0.4f, start.z},
            Facing(dir0));
        body->SetVelocity(Vec3(0));
        body->SetAngularVelocity(Vec3(0));
        input.SetVirtualAxis("Vertical", 0, InputSource::Script);
        input.SetVirtualAxis("Horizontal", 0, InputSource::Script);
        for (int i = 0; i < 15; ++i) {
            engine.Frame(dt);  // down on its springs
            if (trace)
                std::printf("  settling %s wheels=%d\n", Where(car->transform().position()).c_str(),
                            move->wheelsOnGround());
        }
        move->SetCurrentSpeed(leg.speed);

        size_t segment = 0;
        float best = 0, bestAt = 0, airborne = 0, t = 0;
        int putBacks = place.plane_->putBackCount();
        const float limit = length / leg.speed * 1.5f + 4;
        Vec3 last = car->transform().position();
        for (; t < limit; t += dt, ++frames) {
            const Vec3 p = car->transform().position();
            const float progress = route::Progress(leg.path, p, segment);
            if (progress >= length - 0.5f) break;
            const float ahead = std::max(4.0f, std::abs(move->currentSpeed()) * 0.6f);
            const Vec3 want = FlatUnit(route::PointAt(leg.path, progress + ahead) - Flat(p));
            const Vec3 heading = FlatUnit(car->transform().forward()), right = FlatUnit(car->transform().right());
            const float angle = std::atan2(glm::dot(want, right), glm::dot(want, heading));
            const bool ram = leg.kind != route::DriveKind::AlongEdge;
            const float throttle = ram ? 1.0f
                                       : std::clamp((leg.speed - move->currentSpeed()) * 0.5f + 0.2f, -1.0f, 1.0f);
            input.SetVirtualAxis("Horizontal", std::clamp(angle / glm::radians(20.0f), -1.0f, 1.0f),
                                 InputSource::Script);
            input.SetVirtualAxis("Vertical", throttle, InputSource::Script);
            engine.Frame(dt);

            const Vec3 now = car->transform().position();
            if (trace)
                std::printf("  %.2f s %s up=%.2f wheels=%d speed=%.1f along=%.1f\n", t, Where(now).c_str(),
                            car->transform().up().y, move->wheelsOnGround(), move->currentSpeed(), progress);
            if (place.plane_->putBackCount() != putBacks) {
                faults.Add(L, what + ": fell out of the world", last);
                break;
            }
            last = now;
            if (now.y < place.plane_->Height || place.OutsideThePlace(now, 1.5f)) {
                faults.Add(L, what + ": left the world", now);
                break;
            }
            if (car->transform().up().y < 0.5f) {
                faults.Add(L, what + ": tipped over", now);
                break;
            }
            Vec3 points[5];
            for (int i = 0; i < 5; ++i) points[i] = car->transform().TransformPoint(shell[i]);
            const SolidBox* box = nullptr;
            if (place.Penetration(points, 5, 0.05f, &box) > 0.3f) {
                faults.Add(L, what + ": inside " + box->collider->object().Path(), now);
                break;
            }
            airborne = move->wheelsOnGround() == 0 ? airborne + dt : 0;
            if (airborne > 0.6f) {
                faults.Add(L, what + ": off the ground", now);
                break;
            }
            if (progress > best + 1) best = progress, bestAt = t;
            if (!ram && t - bestAt > 3) {
                faults.Add(L, what + ": stuck", now);
                break;
            }
        }
        frames += 15;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("[route] %s seed %u: %zu driving legs, %.0f m of route, %.1f s played in %.1f s\n", c.place.scene,
                c.seed, legs.size(), routeLength, frames * dt, seconds);
    EXPECT_EQ(faults.count, 0) << faults.Text();
}

std::string CaseName(const ::testing::TestParamInfo<Case>& i) {
    return std::string(i.param.place.scene) + "_seed" + std::to_string(i.param.seed);
}
INSTANTIATE_TEST_SUITE_P(Places, WalkRoute, ::testing::ValuesIn(Cases(false)), CaseName);
INSTANTIATE_TEST_SUITE_P(Places, DriveRoute, ::testing::ValuesIn(Cases(true)), CaseName);

}  // namespace
}  // namespace kh
