// Cached world poses: after every kind of change they equal, bit for bit, the pose worked out
// from the parent chain, and their version moves for exactly the transforms that moved.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/scene/Engine.h"
#include "support/TestTypes.h"

namespace kh {
namespace {

// Works out world poses afresh from local values by walking up the parents, and holds the engine's
// transforms to them with exact comparisons. Because no tolerance is allowed, the helpers must do
// the same arithmetic in the same order as the engine: a change to one side, even a mathematically
// equal one, can break the tests. The fixture builds two small hierarchies, and the main test puts
// them through a list of changes, checking after each one both the poses and whose pose version
// moved.
Mat4 ChainMatrix(const SceneObject& o) {
    const Transform& t = o.transform();
    const Mat4 local = glm::translate(Mat4(1), t.localPosition()) * glm::mat4_cast(t.localRotation()) *
                       glm::scale(Mat4(1), t.localScale());
    return o.parent() ? ChainMatrix(*o.parent()) * local : local;
}
// The parent's matrix is applied to the point with w = 1, so that its translation counts. A root
// returns its local position untouched, with no matrix rounding.
Vec3 ChainPosition(const SceneObject& o) {
    const Vec3 p = o.transform().localPosition();
    return o.parent() ? Vec3(ChainMatrix(*o.parent()) * Vec4(p, 1)) : p;
}
// Normalizes at every level below the root, not once at the end, since the rounding would differ;
// a root's rotation is returned as it is.
Quat ChainRotation(const SceneObject& o) {
    const Quat r = o.transform().localRotation();
    return o.parent() ? glm::normalize(ChainRotation(*o.parent()) * r) : r;
}
// Multiplies axis by axis and ignores rotation. For Hand as built: (2, 2, 2) * (1, 0.5, 1) * (1,
// 1, 3) = (2, 1, 6).
Vec3 ChainScale(const SceneObject& o) {
    const Vec3 s = o.transform().localScale();
    return o.parent() ? ChainScale(*o.parent()) * s : s;
}

class TransformPose : public ::testing::Test, protected test::TestTypesFirst {
protected:
    // The members below are initialised in the order they are declared, so the engine must come
    // first and each parent before its children.
    Engine engine;
    // Root > Arm > Hand > Finger, and Other > Leaf beside them.
    SceneObject* root = Make("Root", nullptr, {1, 2, 3}, {0, 30, 0}, {2, 2, 2});
    SceneObject* arm = Make("Arm", root, {0.5f, 0, 0}, {10, 0, 5}, {1, 0.5f, 1});
    SceneObject* hand = Make("Hand", arm, {0, 1, 0.25f}, {0, 0, 45}, {1, 1, 3});
    SceneObject* finger = Make("Finger", hand, {0.1f, 0.2f, 0.3f}, {7, 11, 13}, {1, 1, 1});
    SceneObject* other = Make("Other", nullptr, {-4, 0, 2}, {0, -60, 0}, {1, 1, 1});
    SceneObject* leaf = Make("Leaf", other, {0, 3, 0}, {20, 0, 0}, {0.5f, 0.5f, 0.5f});

    SceneObject* Make(const char* name, SceneObject* parent, Vec3 p, Vec3 euler, Vec3 s) {
        SceneObject* o = engine.CreateObject(name, parent);
        o->transform().SetLocalPosition(p);
        o->transform().SetLocalEulerAngles(euler);
        o->transform().SetLocalScale(s);
        return o;
    }
    std::vector<SceneObject*> all() const { return {root, arm, hand, finger, other, leaf}; }

    static void ExpectExact(const SceneObject& o, const std::string& step) {
        const Transform& t = o.transform();
        EXPECT_EQ(ChainPosition(o), t.position()) << o.name << " after " << step;
        EXPECT_EQ(ChainRotation(o), t.rotation()) << o.name << " after " << step;
        EXPECT_EQ(ChainScale(o), t.lossyScale()) << o.name << " after " << step;
        EXPECT_EQ(ChainMatrix(o), t.localToWorld()) << o.name << " after " << step;
    }
};

TEST_F(TransformPose, EveryChangeLeavesTheCacheEqualToTheChainAndMovesOnlyWhatMoved) {
    struct Step {
        std::string name;
        std::function<void()> apply;
        std::vector<std::string> moved;  // whose pose version must change
    };
    // The steps build on one another, so their order matters: Hand moves under Leaf and then back
    // under Arm, which is why the later Arm steps list Hand and Finger as moved again. The listed
    // names are compared with the objects' own names.
    const std::vector<Step> steps = {
        {"root local position",
         [&] {
             root->transform().SetLocalPosition({3, 0, -1});
         },
         {"Root", "Arm", "Hand", "Finger"}},
        {"arm local rotation",
         [&] {
             arm->transform().SetLocalRotation(QuatFromEulerDegrees({0, 90, 0}));
         },
         {"Arm", "Hand", "Finger"}},
        {"hand scale",
         [&] {
             hand->transform().SetLocalScale({2, 1, 1});
         },
         {"Hand", "Finger"}},
        {"finger world position",
         [&] {
             finger->transform().SetPosition({0, 5, 0});
         },
         {"Finger"}},
        {"hand world rotation",
         [&] {
             hand->transform().SetRotation(QuatFromEulerDegrees({0, 0, 90}));
         },
         {"Hand", "Finger"}},
        {"hand re-parented keeping its world pose", [&] { hand->SetParent(leaf); }, {"Hand", "Finger"}},
        {"hand re-parented keeping its local pose", [&] { hand->SetParent(arm, false); }, {"Hand", "Finger"}},
        {"arm made a root", [&] { arm->SetParent(nullptr); }, {"Arm", "Hand", "Finger"}},
        {"other deactivated and moved",
         [&] {
             // An inactive object must still carry its child along when moved. Switching it on
             // again in the next step moves nothing, hence the empty list there.
             other->SetActive(false);
             other->transform().Translate({1, 1, 1});
         },
         {"Other", "Leaf"}},
        {"other activated", [&] { other->SetActive(true); }, {}},
        {"leaf rotated about its own axes",
         [&] {
             leaf->transform().Rotate({0, 15, 0});
         },
         {"Leaf"}},
        {"arm looks at a point",
         [&] {
             arm->transform().LookAt({10, 0, 10});
         },
         {"Arm", "Hand", "Finger"}},
    };
    for (SceneObject* o : all()) ExpectExact(*o, "building");
    for (const Step& step : steps) {
        std::vector<std::pair<SceneObject*, uint32_t>> before;
        // Versions are compared only for being different, so a step may raise one more than once.
        // All six objects are checked, which also catches a version that moves without need.
        for (SceneObject* o : all()) before.emplace_back(o, o->transform().poseVersion());
        step.apply();
        for (auto [o, version] : before) {
            ExpectExact(*o, step.name);
            const bool moved = std::find(step.moved.begin(), step.moved.end(), o->name) != step.moved.end();
            EXPECT_EQ(moved, o->transform().poseVersion() != version) << o->name << " after " << step.name;
        }
    }
}

TEST_F(TransformPose, AParentMovedUnderAStillChildCarriesItAndTheChildKeepsItsLocalPose) {
    const Vec3 local = finger->transform().localPosition();
    // Reading the position before the moves gives the child a cached pose that those moves must
    // make stale.
    const Vec3 before = finger->transform().position();
    // Several moves in a row while nobody reads the child: the child must still see the last.
    root->transform().SetPosition({10, 0, 0});
    arm->transform().SetLocalPosition({0, 4, 0});
    root->transform().SetPosition({20, 0, 0});
    EXPECT_EQ(local, finger->transform().localPosition());
    EXPECT_NE(before, finger->transform().position());
    ExpectExact(*finger, "the moves");
}

TEST_F(TransformPose, AnInstantiatedCopyPlacedUnderAParentTakesThatParentsPose) {
    (void)hand->transform().position();  // the template's cache is filled before it is copied
    // Leaf's pose differs from that of Arm, the template's parent, so a copy that kept the
    // template's cached world pose would fail the exact check.
    SceneObject* copy = engine.Instantiate(*hand, leaf, true);
    ASSERT_NE(copy, nullptr);
    ExpectExact(*copy, "instantiating");
    // The copy brings its own Finger, whose pose must follow from the copied Hand and not from the
    // original.
    ASSERT_EQ(copy->childCount(), 1);
    ExpectExact(*copy->GetChild(0), "instantiating");
}

}  // namespace
}  // namespace kh
