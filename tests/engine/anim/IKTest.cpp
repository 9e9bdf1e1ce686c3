// IK: two-bone hand reach, rotation goals, look-at, foot grounding, hand poses, and their scene fields.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/anim/IK.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneManager.h"
#include "support/TestTypes.h"

namespace kh {
namespace {

// Builds small bone hierarchies in a fresh engine, attaches solver components, steps whole frames
// and compares the resulting transforms with hand-worked positions and angles. Each test runs in
// its own fixture, so content, engine and log start new, and the helpers there make the arm, the
// targets and the frame steps. Solver results appear only after a frame has run, so a test sets
// its fields, calls Run and then reads the transforms. Most checks use a tolerance, and loops pass
// a label so that a failure names its case. The last test loads the same components from scene
// JSON instead of creating them in code.
void ExpectNear(const Vec3& want, const Vec3& got, float tol, const std::string& what) {
    EXPECT_NEAR(want.x, got.x, tol) << what;
    EXPECT_NEAR(want.y, got.y, tol) << what;
    EXPECT_NEAR(want.z, got.z, tol) << what;
}

// Gives the unsigned angle, 0 to 180, so a caller that cares about the side must check it
// separately. Rounding can push the dot product of two unit vectors just past 1, where acos
// returns NaN, hence the clamp. Neither vector may have zero length, since normalizing it divides
// by zero.
float DegreesBetween(const Vec3& a, const Vec3& b) {
    return glm::degrees(std::acos(std::clamp(glm::dot(glm::normalize(a), glm::normalize(b)), -1.0f, 1.0f)));
}

// Base classes are constructed before members, so TestTypesFirst has run by the time the engine is
// built.
class IKTest : public ::testing::Test, protected test::TestTypesFirst {
protected:
    test::TempContent content;
    // Must stay declared after content, because members initialize in declaration order and the
    // options are read from it.
    Engine engine{content.options()};
    static constexpr float kDt = 1.0f / 60;

    // A body with a straight left arm along +X from the shoulder at (0.2, 1.4, 0): 0.3 + 0.3 long.
    struct Arm {
        SceneObject* body;
        SceneObject* upper;
        SceneObject* lower;
        SceneObject* hand;
    };
    // The object names matter: without an Animator the bones are found by name below the body.
    // With every rotation at identity the offsets add up, so the hand rests at 0.2 + 0.3 + 0.3 =
    // 0.8 along X, at height 1.4.
    Arm MakeArm(bool withAnimator = true) {
        Arm a;
        a.body = engine.CreateObject("Body");
        if (withAnimator) a.body->AddComponent<Animator>();
        a.upper = engine.CreateObject("LeftUpperArm", a.body);
        a.upper->transform().SetLocalPosition({0.2f, 1.4f, 0});
        a.lower = engine.CreateObject("LeftLowerArm", a.upper);
        a.lower->transform().SetLocalPosition({0.3f, 0, 0});
        a.hand = engine.CreateObject("LeftHand", a.lower);
        a.hand->transform().SetLocalPosition({0.3f, 0, 0});
        return a;
    }
    // The target has no parent, so it does not move with the body and it outlives a body destroyed
    // at the end of a loop pass.
    SceneObject* Target(const Vec3& at) {
        SceneObject* t = engine.CreateObject("Target");
        t->transform().SetPosition(at);
        return t;
    }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) engine.Frame(kDt);
    }
};

// ---- Hands -----------------------------------------------------------------------------------

TEST_F(IKTest, HandReachesAReachableTargetByWeightWithoutDrifting) {
    const Vec3 goal{0.5f, 1.2f, 0.3f};  // 0.47 from the shoulder
    const Vec3 rest{0.8f, 1.4f, 0};
    // The flags pick which end the hand must match exactly. With both false it must lie clear of
    // both ends, which are 0.47 apart.
    struct Case {
        float weight;
        bool atGoal, atRest;
    };
    for (const Case c : {Case{1, true, false}, Case{0, false, true}, Case{0.5f, false, false}}) {
        Arm arm = MakeArm();
        auto* ik = arm.body->AddComponent<FullBodyIK>();
        ik->leftHand.target = Ref<SceneObject>(Target(goal));
        ik->leftHand.positionWeight = c.weight;
        Run(1);
        const Vec3 first = arm.hand->transform().position();
        const std::string what = "weight " + std::to_string(c.weight);
        if (c.atGoal) ExpectNear(goal, first, 1e-3f, what);
        if (c.atRest) ExpectNear(rest, first, 1e-6f, what);
        if (!c.atGoal && !c.atRest) {
            EXPECT_GT(glm::length(first - rest), 0.05f) << what;
            EXPECT_GT(glm::length(first - goal), 0.05f) << what;
        }
        // The bones keep their lengths.
        EXPECT_NEAR(glm::length(arm.lower->transform().position() - arm.upper->transform().position()), 0.3f, 1e-4f);
        EXPECT_NEAR(glm::length(first - arm.lower->transform().position()), 0.3f, 1e-4f);
        // Each frame solves from the animated pose, so a partial weight does not creep further.
        Run(10);
        ExpectNear(first, arm.hand->transform().position(), 1e-5f, what + " after more frames");
        // Removes the rig so that the next weight starts from a new arm at rest.
        engine.DestroyImmediate(arm.body);
    }
}

TEST_F(IKTest, AnUnreachableTargetStretchesTheArmTowardIt) {
    Arm arm = MakeArm();
    auto* ik = arm.body->AddComponent<FullBodyIK>();
    // About 2.06 from the shoulder, against a reach of 0.6.
    const Vec3 far{2, 1.4f, 1};
    ik->leftHand.target = Ref<SceneObject>(Target(far));
    ik->leftHand.positionWeight = 1;
    Run(1);
    const Vec3 shoulder = arm.upper->transform().position();
    const Vec3 hand = arm.hand->transform().position();
    // Full extension is 0.3 + 0.3. Length and direction are checked separately, as a bent arm
    // could still point the right way.
    EXPECT_NEAR(glm::length(hand - shoulder), 0.6f, 1e-3f);
    EXPECT_LT(DegreesBetween(hand - shoulder, far - shoulder), 0.5f);
}

TEST_F(IKTest, HandTakesTheTargetRotationByRotationWeightAndBonesComeByNameWithoutAnAnimator) {
    Arm arm = MakeArm(false);
    auto* ik = arm.body->AddComponent<FullBodyIK>();
    SceneObject* target = Target({0.5f, 1.2f, 0.3f});
    target->transform().SetEulerAngles({0, 90, 30});
    ik->leftHand.target = Ref<SceneObject>(target);
    ik->leftHand.positionWeight = 1;
    ik->leftHand.rotationWeight = 1;
    Run(1);
    ExpectNear(target->transform().position(), arm.hand->transform().position(), 1e-3f, "reached");
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped. The dot is the cosine of half the angle between them, so 1e-4 allows roughly 1.6
    // degrees.
    EXPECT_NEAR(std::abs(glm::dot(arm.hand->transform().rotation(), target->transform().rotation())), 1.0f, 1e-4f);
    EXPECT_EQ(engine.log().Lines().size(), 0u) << "the right hand's bones are only looked for when it has a target";
}

TEST_F(IKTest, DisablingTheSolverPutsTheAnimatedPoseBack) {
    Arm arm = MakeArm();
    auto* ik = arm.body->AddComponent<FullBodyIK>();
    ik->leftHand.target = Ref<SceneObject>(Target({0.5f, 1.2f, 0.3f}));
    ik->leftHand.positionWeight = 1;
    Run(1);
    // The pose is read before another frame runs, so disabling itself has to restore it. The frame
    // after that shows the solver does not apply it again.
    ik->SetEnabled(false);
    ExpectNear({0.8f, 1.4f, 0}, arm.hand->transform().position(), 1e-5f, "restored");
    Run(1);
    ExpectNear({0.8f, 1.4f, 0}, arm.hand->transform().position(), 1e-5f, "and left alone");
}

// ---- Head ------------------------------------------------------------------------------------

TEST_F(IKTest, HeadTurnsTowardTheLookAtTargetByWeightWithinItsLimit) {
    struct Case {
        float weight;
        float targetDegrees;  // to the right of straight ahead
        float maxAngle;
        float wantDegrees;
    };
    // The limit applies before the weight: a target at 90 with limit 30 and weight 0.5 gives 30 *
    // 0.5 = 15. Weighting first would give 45, cut to 30.
    const Case cases[] = {{1, 45, 70, 45}, {0.5f, 45, 70, 22.5f}, {1, 90, 30, 30}, {0.5f, 90, 30, 15}, {0, 45, 70, 0}};
    for (const Case& c : cases) {
        SceneObject* body = engine.CreateObject("Body");
        body->AddComponent<Animator>();
        SceneObject* neck = engine.CreateObject("Neck", body);
        neck->transform().SetLocalPosition({0, 1.5f, 0});
        SceneObject* head = engine.CreateObject("Head", neck);
        head->transform().SetLocalPosition({0, 0.2f, 0});
        const float r = glm::radians(c.targetDegrees);
        auto* look = body->AddComponent<LookAtIK>();
        // Two units from the head, which sits at 1.5 + 0.2 = 1.7, so the target is level with it
        // and only a sideways turn is needed.
        look->target = Ref<SceneObject>(Target(Vec3(0, 1.7f, 0) + 2.0f * Vec3(std::sin(r), 0, std::cos(r))));
        look->weight = c.weight;
        look->maxAngle = c.maxAngle;
        // More than one frame, so a turn that added up from frame to frame would overshoot the
        // partial weights.
        Run(3);
        const Vec3 facing = head->transform().forward();
        const std::string what = "weight " + std::to_string(c.weight) + " target " + std::to_string(c.targetDegrees) +
                                 " limit " + std::to_string(c.maxAngle);
        EXPECT_NEAR(DegreesBetween(kForward, facing), c.wantDegrees, 0.05f) << what;
        // The angle has no sign, so a turn to the wrong side would pass without this. At zero the
        // facing has no side to check.
        if (c.wantDegrees > 0) {
            EXPECT_GT(facing.x, 0) << what << ": toward the target's side";
        }
        EXPECT_NEAR(facing.y, 0, 1e-4f) << what << ": no tilt for a target at eye height";
        engine.DestroyImmediate(body);
    }
}

// ---- Feet ------------------------------------------------------------------------------------

TEST_F(IKTest, GrounderMovesFeetTowardTheGroundByWeight) {
    float groundY = 0.1f;
    // Stands in for a flat floor at groundY: it misses when the ray does not point down, starts
    // below the floor or ends above it. groundY is captured by reference, so changing it later
    // moves the floor without setting the ray again.
    engine.Service<IKSystem>().SetGroundRay([&](Vec3 from, Vec3 dir, float len, Vec3& hit) {
        if (dir.y >= 0 || from.y < groundY || from.y - len > groundY) return false;
        hit = {from.x, groundY, from.z};
        return true;
    });
    // A straight leg from the hip at 0.9 to the foot at 0, and a foot with no leg above it.
    SceneObject* body = engine.CreateObject("Body");
    body->AddComponent<Animator>();
    SceneObject* upper = engine.CreateObject("LeftUpperLeg", body);
    upper->transform().SetLocalPosition({0.1f, 0.9f, 0});
    SceneObject* lower = engine.CreateObject("LeftLowerLeg", upper);
    lower->transform().SetLocalPosition({0, -0.45f, 0});
    SceneObject* foot = engine.CreateObject("LeftFoot", lower);
    foot->transform().SetLocalPosition({0, -0.45f, 0});
    SceneObject* loneFoot = engine.CreateObject("RightFoot", body);
    loneFoot->transform().SetLocalPosition({-0.1f, 0, 0});
    auto* grounder = body->AddComponent<GrounderIK>();

    grounder->weight = 1;
    Run(2);
    EXPECT_NEAR(foot->transform().position().y, 0.1f, 1e-3f) << "the knee bends to lift the foot onto the step";
    EXPECT_NEAR(foot->transform().position().x, 0.1f, 1e-3f);
    EXPECT_NEAR(loneFoot->transform().position().y, 0.1f, 1e-5f) << "a foot alone is shifted";

    // Half of the 0.1 lift, measured from the animated height of 0 and not from the lifted foot of
    // the previous frames.
    grounder->weight = 0.5f;
    Run(2);
    EXPECT_NEAR(foot->transform().position().y, 0.05f, 1e-3f);
    EXPECT_NEAR(loneFoot->transform().position().y, 0.05f, 1e-5f);

    groundY = -0.1f;  // lower ground: the straight leg cannot reach, the lone foot can
    grounder->weight = 1;
    Run(2);
    // Hip height 0.9 equals the leg length 0.45 + 0.45, so the foot is already as low as it can
    // go.
    EXPECT_NEAR(foot->transform().position().y, 0.0f, 1e-3f);
    EXPECT_NEAR(loneFoot->transform().position().y, -0.1f, 1e-5f);

    grounder->SetEnabled(false);
    Run(1);
    EXPECT_NEAR(loneFoot->transform().position().y, 0, 1e-6f) << "disabled: the animated pose again";

    // Also drops the lambda's reference to the local groundY, while the engine itself lives on
    // past the test body.
    engine.Service<IKSystem>().SetGroundRay(nullptr);
    grounder->SetEnabled(true);
    Run(1);
    EXPECT_NEAR(loneFoot->transform().position().y, 0, 1e-6f) << "no ground ray, nothing to do";
}

// ---- Hand poses ------------------------------------------------------------------------------

TEST_F(IKTest, HandPoserCopiesTheFingerPose) {
    SceneObject* hand = engine.CreateObject("Hand");
    SceneObject* index = engine.CreateObject("Index", hand);
    SceneObject* tip = engine.CreateObject("IndexTip", index);
    // The pose root has a different name from the hand, while the objects below it repeat the
    // hand's names and nesting.
    SceneObject* pose = engine.CreateObject("GripPose");
    SceneObject* poseIndex = engine.CreateObject("Index", pose);
    SceneObject* poseTip = engine.CreateObject("IndexTip", poseIndex);
    poseIndex->transform().SetLocalEulerAngles({40, 0, 0});
    poseTip->transform().SetLocalEulerAngles({60, 0, 0});
    auto* poser = hand->AddComponent<HandPoser>();
    Run(1);
    EXPECT_TRUE(Approximately(index->transform().localEulerAngles().x, 0)) << "no pose root, no pose";
    poser->poseRoot = Ref<SceneObject>(pose);
    Run(1);
    // Local rotations are compared, so where the pose object stands in the scene does not matter.
    EXPECT_NEAR(std::abs(glm::dot(index->transform().localRotation(), poseIndex->transform().localRotation())), 1,
                1e-6f);
    EXPECT_NEAR(std::abs(glm::dot(tip->transform().localRotation(), poseTip->transform().localRotation())), 1, 1e-6f);
    poser->SetEnabled(false);
    // The quaternion takes w first, so this is the identity, the finger's rotation before posing.
    // No frame runs in between, so disabling alone must bring it back.
    EXPECT_NEAR(std::abs(glm::dot(index->transform().localRotation(), Quat(1, 0, 0, 0))), 1, 1e-6f);
}

// ---- Scene data ------------------------------------------------------------------------------

TEST_F(IKTest, SceneFilesSetTheSolversFields) {
    // A "#" reference names another object's id, not its display name. The rightHand entry is left
    // out on purpose to check that its target stays empty.
    content.WriteScene("Rig", R"({ "objects": [
      { "id": "goal", "name": "Goal", "transform": { "position": [0.5, 1.2, 0.3] } },
      { "id": "grip", "name": "Grip" },
      { "id": "body", "name": "Body",
        "components": [
          { "type": "Animator" },
          { "type": "FullBodyIK", "fields": { "leftHand": { "target": "#goal", "positionWeight": 1, "rotationWeight": 0.5 } } },
          { "type": "LookAtIK", "fields": { "weight": 0.8, "target": "#goal", "maxAngle": 45 } },
          { "type": "GrounderIK", "enabled": false, "fields": { "weight": 0.25, "maxStep": 0.3, "footHeight": 0.05 } },
          { "type": "HandPoser", "fields": { "poseRoot": "#grip" } } ] } ] })");
    std::string error;
    // Asserts rather than expects, since the lines below dereference objects from the loaded
    // scene.
    ASSERT_NE(engine.sceneManager().LoadSceneNow("Rig", LoadMode::Single, &error), nullptr) << error;
    SceneObject* body = engine.FindByPath("Body");
    SceneObject* goal = engine.FindByPath("Goal");
    auto* full = body->GetComponent<FullBodyIK>();
    EXPECT_EQ(full->leftHand.target.get(), goal);
    EXPECT_FLOAT_EQ(full->leftHand.positionWeight, 1);
    EXPECT_FLOAT_EQ(full->leftHand.rotationWeight, 0.5f);
    EXPECT_FALSE(full->rightHand.target);
    auto* look = body->GetComponent<LookAtIK>();
    EXPECT_FLOAT_EQ(look->weight, 0.8f);
    EXPECT_EQ(look->target.get(), goal);
    EXPECT_FLOAT_EQ(look->maxAngle, 45);
    auto* grounder = body->GetComponent<GrounderIK>();
    // A component that starts disabled still gets its fields from the file.
    EXPECT_FALSE(grounder->enabled());
    EXPECT_FLOAT_EQ(grounder->weight, 0.25f);
    EXPECT_FLOAT_EQ(grounder->maxStep, 0.3f);
    EXPECT_FLOAT_EQ(grounder->footHeight, 0.05f);
    EXPECT_EQ(body->GetComponent<HandPoser>()->poseRoot.get(), engine.FindByPath("Grip"));
    // A body without bones: the solvers find nothing and say so once per bone.
    Run(3);
    // Three frames have run, so a warning repeated per frame would count 3 here.
    EXPECT_EQ(engine.log().Count("Animator on 'Body': no bone Head below the object"), 1u);
}

}  // namespace
}  // namespace kh
