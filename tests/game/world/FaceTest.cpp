// Faces and the family's bodies: the mouth smiles and frowns and the eyes shut from two values, the
// shipped people and dog bind every limb their animators pose, and their limbs stay joined.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneManager.h"
#include "game/core/GameTypes.h"
#include "game/core/GroundMechanics.h"
#include "game/world/Face.h"
#include "support/TestTypes.h"

namespace kh {
namespace {

constexpr float kDt = 1.0f / 60;

// A face like the shipped one: two mouth halves turning about the middle, each with its lip reaching
// out to one side, and two eyes authored at a height of their own.
class FaceTest : public ::testing::Test {
protected:
    FaceTest() {
        SceneObject* root = engine.CreateObject("Face");
        left = engine.CreateObject("MouthLeft", root);
        right = engine.CreateObject("MouthRight", root);
        leftLip = engine.CreateObject("Lip", left);
        rightLip = engine.CreateObject("Lip", right);
        leftLip->transform().SetLocalPosition(Vec3(-0.1f, 0, 0));
        rightLip->transform().SetLocalPosition(Vec3(0.1f, 0, 0));
        for (SceneObject*& eye : eyes) {
            eye = engine.CreateObject("Eye", root);
            eye->transform().SetLocalScale(Vec3(0.5f, 2, 0.5f));
        }
        face = root->AddComponent<Face>();
        face->MouthLeft = Ref<SceneObject>(left);
        face->MouthRight = Ref<SceneObject>(right);
        face->Eyes = {Ref<SceneObject>(eyes[0]), Ref<SceneObject>(eyes[1])};
        engine.Frame(kDt);
    }
    // How far each lip's outer end sits above the middle of the mouth.
    float LeftLift() const { return leftLip->transform().position().y; }
    float RightLift() const { return rightLip->transform().position().y; }

    Engine engine;
    SceneObject* left = nullptr;
    SceneObject* right = nullptr;
    SceneObject* leftLip = nullptr;
    SceneObject* rightLip = nullptr;
    SceneObject* eyes[2] = {};
    Face* face = nullptr;
};

TEST_F(FaceTest, SmilingLiftsBothEndsOfTheMouthAndFrowningDropsThem) {
    const float full = 0.1f * std::sin(glm::radians(face->SmileAngle));
    struct Case {
        float smile;
        float lift;  // of each outer end
    } cases[] = {
        {1, full},   {-1, -full}, {0, 0}, {0.5f, 0.1f * std::sin(glm::radians(face->SmileAngle * 0.5f))},
        {4, full},    // beyond a broad smile is a broad smile
        {-9, -full},  // and beyond a frown a frown
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.smile);
        face->SetSmile(c.smile);
        EXPECT_NEAR(LeftLift(), c.lift, 1e-5f);
        EXPECT_NEAR(RightLift(), c.lift, 1e-5f);
        // The halves only turn: they still meet in the middle, and the lips keep their reach.
        EXPECT_NEAR(std::abs(leftLip->transform().position().x), std::abs(rightLip->transform().position().x), 1e-5f);
        EXPECT_NEAR(glm::length(leftLip->transform().position()), 0.1f, 1e-5f);
    }
}

TEST_F(FaceTest, TheStartingSmileIsShownWithoutACall) {
    EXPECT_GT(LeftLift(), 0) << "the default smile is posed at start";
    EXPECT_NEAR(LeftLift(), RightLift(), 1e-6f);
}

TEST_F(FaceTest, EyesShutToALineAndOpenToTheirAuthoredSize) {
    for (float open : {0.0f, 0.5f, 1.0f, -2.0f, 7.0f}) {
        SCOPED_TRACE(open);
        face->SetEyesOpen(open);
        const float held = std::clamp(open, 0.0f, 1.0f);
        for (SceneObject* eye : eyes) {
            const Vec3 s = eye->transform().localScale();
            EXPECT_FLOAT_EQ(s.x, 0.5f);
            EXPECT_FLOAT_EQ(s.z, 0.5f);
            EXPECT_NEAR(s.y, 2 * (0.12f + 0.88f * held), 1e-5f);
            EXPECT_GT(s.y, 0) << "a shut eye is still drawn";
        }
    }
    // Opening after shutting comes back to the authored size, not a shrunken one.
    face->SetEyesOpen(0);
    face->SetEyesOpen(1);
    EXPECT_FLOAT_EQ(eyes[0]->transform().localScale().y, 2);
}

TEST_F(FaceTest, ValuesThatAreNotNumbersAreRefusedAndThePoseKept) {
    face->SetSmile(1);
    face->SetEyesOpen(0.5f);
    const float lift = LeftLift();
    const float eye = eyes[0]->transform().localScale().y;
    engine.log().Clear();
    face->SetSmile(std::numeric_limits<float>::quiet_NaN());
    face->SetEyesOpen(std::numeric_limits<float>::infinity());
    EXPECT_FLOAT_EQ(face->Smile, 1);
    EXPECT_FLOAT_EQ(face->EyesOpen, 0.5f);
    EXPECT_NEAR(LeftLift(), lift, 1e-6f);
    EXPECT_FLOAT_EQ(eyes[0]->transform().localScale().y, eye);
    EXPECT_EQ(engine.log().Lines().size(), 2u);
}

TEST_F(FaceTest, PartsDestroyedSinceTheStartAreReportedAndTheRestStillPosed) {
    engine.DestroyImmediate(left);
    engine.DestroyImmediate(eyes[0]);
    engine.log().Clear();
    face->SetSmile(-1);
    EXPECT_LT(RightLift(), 0);
    EXPECT_EQ(engine.log().Lines().size(), 2u) << "the mouth half and the eye, each named once";
    face->SetEyesOpen(0);
    EXPECT_NEAR(eyes[1]->transform().localScale().y, 2 * 0.12f, 1e-5f);
}

TEST(FaceWithoutParts, PosesNothingAndSaysNothing) {
    Engine engine;
    Face* face = engine.CreateObject("Blank")->AddComponent<Face>();
    face->Eyes = {Ref<SceneObject>()};
    engine.Frame(kDt);
    face->SetSmile(1);
    face->SetEyesOpen(0);
    EXPECT_TRUE(engine.log().Lines().empty());
}

// ---- The shipped family ----------------------------------------------------------------------------

// The shipped prefabs and animators, copied beside a scene that places one of each.
class FamilyPrefabs : public ::testing::Test {
protected:
    FamilyPrefabs() : engine(Options()) {}
    Engine::Options Options() {
        UseGameTypes();
        test::UseTestTypes();
        const std::filesystem::path shipped = std::filesystem::path(KINHOLD_SOURCE_DIR) / "content";
        for (const char* folder : {"prefabs", "animators"})
            std::filesystem::copy(shipped / folder, std::filesystem::path(content.root()) / folder,
                                  std::filesystem::copy_options::recursive);
        std::filesystem::copy(shipped / "layers.json", std::filesystem::path(content.root()) / "layers.json");
        // A floor, since the family members are bodies that fall.
        content.WriteScene("Family", R"({"objects": [
            {"name": "Floor", "layer": "Ground", "transform": {"position": [0, -0.5, 0]},
             "components": [{"type": "BoxCollider", "fields": {"size": [40, 1, 40]}}]},
            {"prefab": "Father", "id": "father"},
            {"prefab": "Mother", "id": "mother", "transform": {"position": [2, 0, 0]}},
            {"prefab": "Boy", "id": "boy", "transform": {"position": [4, 0, 0]}},
            {"prefab": "Girl", "id": "girl", "transform": {"position": [6, 0, 0]}},
            {"prefab": "Dog", "id": "dog", "transform": {"position": [8, 0, 0]}},
            {"name": "Director", "components": [{"type": "TestProbe", "fields": {"onFire": [
                {"target": "#mother/face:Face", "call": "SetSmile", "arg": -1},
                {"target": "#boy/face:Face", "call": "SetEyesOpen", "arg": 0}]}}]}]})");
        return content.options();
    }
    void SetUp() override {
        std::string error;
        ASSERT_NE(engine.sceneManager().LoadSceneNow("Family", LoadMode::Single, &error), nullptr) << error;
        engine.Frame(kDt);
    }
    size_t LinesWith(const std::string& text) {
        size_t n = 0;
        for (const LogLine& line : engine.log().Lines()) n += line.text.find(text) != std::string::npos;
        return n;
    }

    test::TempContent content;
    Engine engine;
};

// A point of an object's own space in the world (the family is placed unscaled, so no shear).
Vec3 WorldPoint(SceneObject* o, const Vec3& local) {
    const Transform& t = o->transform();
    return t.position() + t.rotation() * (local * t.lossyScale());
}

TEST_F(FamilyPrefabs, EveryStateOfEachAnimatorFindsTheLimbsItPoses) {
    // Each state is held by the parameters that keep it (an action under way, walking, sitting).
    // The bodies stand apart, so a walk of half a second takes nobody into anybody.
    struct Body {
        const char* path;
        bool person;
        std::vector<const char*> states;
    } bodies[] = {
        {"Mother", true, {"Idle", "Walk", "Wave", "Cook", "Sit", "Hold"}},
        {"Boy", true, {"Walk", "Wave", "Sit", "Hold", "Idle"}},
        {"Girl", true, {"Hold", "Sit", "Wave", "Walk", "Idle"}},
        {"Dog", false, {"Idle", "Walk", "Sit", "Wag"}},
    };
    for (const Body& body : bodies) {
        SCOPED_TRACE(body.path);
        auto* animator = engine.FindByPath(body.path)->GetComponent<Animator>();
        ASSERT_NE(animator, nullptr);
        for (const std::string state : body.states) {
            SCOPED_TRACE(state);
            animator->SetFloat("Forward", state == "Walk" ? 1.0f : 0.0f);
            if (body.person) animator->SetBool("Action", state != "Idle" && state != "Walk");
            else animator->SetBool("Sit", state == "Sit");
            // The ground mover sets all of these on whatever body it moves.
            animator->SetFloat("Turn", 0);
            animator->SetBool("OnGround", true);
            animator->SetBool("CanMove", true);
            animator->SetFloat("JumpHeight", 0);
            animator->SetFloat("JumpForward", 0);
            animator->Play(state);
            // The ground mover drives each body, as it does the followers': forwards to walk, still otherwise.
            // A body that was walking coasts for one physics step, so measure from a few frames in.
            auto* mover = animator->object().GetComponent<GroundMechanics>();
            Vec3 from = animator->transform().position();
            for (int i = 0; i < 30; ++i) {
                if (mover) mover->Move(state == "Walk" ? animator->transform().forward() : Vec3(0), false, false);
                engine.Frame(kDt);
                if (i == 3) from = animator->transform().position();
            }
            EXPECT_TRUE(animator->IsCurrentState(0, state));
            // Walking is what moves the body, forwards; nothing else does.
            const float moved = glm::dot(animator->transform().position() - from, animator->transform().forward());
            if (state == "Walk") EXPECT_GT(moved, 0.5f);
            else EXPECT_NEAR(glm::distance(animator->transform().position(), from), 0, 1e-4f);
        }
    }
    for (int i = 0; i < 30; ++i) engine.Frame(kDt);  // the father stands and breathes
    EXPECT_EQ(LinesWith("no limb"), 0u);
    EXPECT_EQ(LinesWith("Animator"), 0u) << "no animator complained about a state, a parameter or a bone";
}

TEST_F(FamilyPrefabs, LimbsHangJoinedFromShoulderToHandAndHipToFoot) {
    struct Chain {
        const char *limb, *upper, *lower, *ball, *lowerMesh, *end;
    } chains[] = {
        {"LeftArm", "LeftArmMesh", "LeftForearm", "LeftElbow", "LeftForearmMesh", "LeftHand"},
        {"RightArm", "RightArmMesh", "RightForearm", "RightElbow", "RightForearmMesh", "RightHand"},
        {"LeftLeg", "LeftThigh", "LeftShin", "LeftKnee", "LeftShinMesh", "LeftFoot"},
        {"RightLeg", "RightThigh", "RightShin", "RightKnee", "RightShinMesh", "RightFoot"},
    };
    // The people sit (bent hips, knees and elbows), the father stands.
    for (const char* person : {"Mother", "Boy", "Girl"}) {
        auto* animator = engine.FindByPath(person)->GetComponent<Animator>();
        animator->SetBool("Action", true);
        animator->Play("Sit");
    }
    for (int i = 0; i < 30; ++i) engine.Frame(kDt);
    for (const char* person : {"Father/Model", "Mother", "Boy", "Girl"}) {
        for (const Chain& c : chains) {
            SCOPED_TRACE(std::string(person) + "/" + c.limb);
            const std::string hips = std::string(person) + "/Hips/";
            SceneObject* limb = engine.FindByPath(hips + c.limb);
            ASSERT_NE(limb, nullptr);
            SceneObject* upper = engine.FindByPath(hips + c.limb + "/" + c.upper);
            SceneObject* lower = engine.FindByPath(hips + c.limb + "/" + c.lower);
            ASSERT_TRUE(upper && lower);
            SceneObject* ball = engine.FindByPath(hips + c.limb + "/" + c.lower + "/" + c.ball);
            SceneObject* lowerMesh = engine.FindByPath(hips + c.limb + "/" + c.lower + "/" + c.lowerMesh);
            SceneObject* end = engine.FindByPath(hips + c.limb + "/" + c.lower + "/" + c.end);
            ASSERT_TRUE(ball && lowerMesh && end);
            // The upper part runs from its joint to the lower joint; the lower part starts there.
            EXPECT_NEAR(glm::distance(WorldPoint(upper, Vec3(0, 1, 0)), limb->transform().position()), 0, 1e-3f);
            EXPECT_NEAR(glm::distance(WorldPoint(upper, Vec3(0, -1, 0)), lower->transform().position()), 0, 1e-3f);
            EXPECT_NEAR(glm::distance(WorldPoint(lowerMesh, Vec3(0, 1, 0)), lower->transform().position()), 0, 1e-3f);
            // The ball at the bend is as wide as the parts it joins, so a bent joint shows no notch.
            const float width = std::max(upper->transform().lossyScale().x, lowerMesh->transform().lossyScale().x);
            EXPECT_GE(ball->transform().lossyScale().x, width * 0.95f);
            EXPECT_NEAR(glm::distance(ball->transform().position(), lower->transform().position()), 0, 1e-4f);
            // The hand or foot touches the end of the lower part.
            const float reach = glm::distance(end->transform().position(), WorldPoint(lowerMesh, Vec3(0, -1, 0)));
            EXPECT_LE(reach, end->transform().lossyScale().y * 0.5f + end->transform().lossyScale().z * 0.25f);
        }
    }
}

TEST_F(FamilyPrefabs, FacesAreReachedFromScenesAndPosedThroughTheirOperations) {
    auto* mother = engine.FindByPath("Mother/Hips/Spine/Head/Face")->GetComponent<Face>();
    auto* boy = engine.FindByPath("Boy/Hips/Spine/Head/Face")->GetComponent<Face>();
    ASSERT_TRUE(mother && boy);
    SceneObject* lip = engine.FindByPath("Mother/Hips/Spine/Head/Face/Mouth/MouthLeft/Lip");
    SceneObject* mouth = engine.FindByPath("Mother/Hips/Spine/Head/Face/Mouth");
    ASSERT_TRUE(lip && mouth);
    const auto lift = [&] {
        return glm::inverse(mouth->transform().rotation()) *
               (lip->transform().position() - mouth->transform().position());
    };
    EXPECT_GT(lift().y, 0) << "the family smile by default";
    engine.FindByPath("Director")->GetComponent<test::Probe>()->onFire.Invoke();
    EXPECT_FLOAT_EQ(mother->Smile, -1);
    EXPECT_LT(lift().y, 0);
    EXPECT_FLOAT_EQ(boy->EyesOpen, 0);
}

}  // namespace
}  // namespace kh
