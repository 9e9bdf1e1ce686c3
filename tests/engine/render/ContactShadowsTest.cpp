// Contact shadows: which primitives cast a disc, where it lies and how dark, and how seldom the
// ground below a caster is probed.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/ContactShadows.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneLoader.h"
#include "engine/types/EngineTypes.h"

namespace kh {
namespace {

Mat4 Placed(Vec3 position, Vec3 scale, float yawDegrees = 0) {
    return glm::scale(glm::rotate(glm::translate(Mat4(1), position), glm::radians(yawDegrees), Vec3(0, 1, 0)), scale);
}

TEST(ContactShadowPlacement, DiscsFollowTheCastersBoundsAndFadeWithHeight) {
    ContactShadows::Blob onGround;
    ASSERT_TRUE(ContactShadows::Place(PrimitiveShape::Box, Placed({2, 0.5f, 3}, {1, 1, 2}), 0, onGround));
    // Centred under the caster, just above the ground, a little wider than its footprint.
    EXPECT_FLOAT_EQ(onGround.centre.x, 2);
    EXPECT_FLOAT_EQ(onGround.centre.z, 3);
    EXPECT_GT(onGround.centre.y, 0);
    EXPECT_LT(onGround.centre.y, 0.06f);
    EXPECT_GT(onGround.halfX, 0.5f);
    EXPECT_GT(onGround.halfZ, 1.0f);
    EXPECT_GT(onGround.halfZ - onGround.halfX, 0.4f) << "twice as long as wide, so longer along Z";

    // Turned a quarter, the long side runs along X.
    ContactShadows::Blob turned;
    ASSERT_TRUE(ContactShadows::Place(PrimitiveShape::Box, Placed({2, 0.5f, 3}, {1, 1, 2}, 90), 0, turned));
    EXPECT_NEAR(turned.halfX, onGround.halfZ, 1e-4f);
    EXPECT_NEAR(turned.halfZ, onGround.halfX, 1e-4f);

    // Raised a metre, the same box casts a wider, fainter disc, still on the ground.
    ContactShadows::Blob raised;
    ASSERT_TRUE(ContactShadows::Place(PrimitiveShape::Box, Placed({2, 1.5f, 3}, {1, 1, 2}), 0, raised));
    EXPECT_FLOAT_EQ(raised.centre.y, onGround.centre.y);
    EXPECT_GT(raised.halfX, onGround.halfX);
    EXPECT_LT(raised.strength, onGround.strength);
    EXPECT_GT(raised.strength, 0);

    // On a table top the disc lies on the table.
    ContactShadows::Blob onTable;
    ASSERT_TRUE(ContactShadows::Place(PrimitiveShape::Sphere, Placed({0, 1.2f, 0}, Vec3(0.8f)), 0.8f, onTable));
    EXPECT_NEAR(onTable.centre.y, 0.8f, 0.05f);
    EXPECT_FLOAT_EQ(onTable.strength, onGround.strength);

    // A small part (a foot) casts a fainter disc with a tighter halo, so a figure's many parts do
    // not pool into a blot.
    ContactShadows::Blob foot;
    ASSERT_TRUE(ContactShadows::Place(PrimitiveShape::Box, Placed({0, 0.05f, 0}, {0.12f, 0.1f, 0.25f}), 0, foot));
    EXPECT_LT(foot.strength, 0.5f * onGround.strength);
    EXPECT_LT(foot.halfZ - 0.125f, onGround.halfX - 0.5f);

    // A capsule is two high at scale one: standing on the ground its centre is at 1.
    ContactShadows::Blob capsule;
    ASSERT_TRUE(ContactShadows::Place(PrimitiveShape::Capsule, Placed({0, 1, 0}, Vec3(1)), 0, capsule));
    EXPECT_FLOAT_EQ(capsule.strength, onGround.strength);
}

TEST(ContactShadowPlacement, WhatCastsNone) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        PrimitiveShape shape;
        Mat4 model;
        float groundY;
    };
    const Case cases[] = {
        {"a plane", PrimitiveShape::Plane, Placed({0, 0.5f, 0}, Vec3(0.1f)), 0},
        {"the ground slab itself", PrimitiveShape::Box, Placed({0, -0.5f, 0}, {240, 1, 240}), 0},
        {"a long wall", PrimitiveShape::Box, Placed({0, 1.5f, 0}, {0.2f, 3, 16}), 0},
        {"a floor slab", PrimitiveShape::Box, Placed({0, 0.01f, 0}, {3, 0.02f, 3}), 0},
        {"a caster far above the ground", PrimitiveShape::Sphere, Placed({0, 6, 0}, Vec3(0.5f)), 0},
        {"a caster sunk below what the probe found", PrimitiveShape::Box, Placed({0, -2, 0}, Vec3(1)), 0},
        {"a caster scaled by nonsense", PrimitiveShape::Box, Placed({0, 0.5f, 0}, {nan, 1, 1}), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContactShadows::Blob blob;
        EXPECT_FALSE(ContactShadows::Place(c.shape, c.model, c.groundY, blob));
    }
}

class ContactShadowProbes : public ::testing::Test {
protected:
    ContactShadowProbes() {
        UseEngineTypes();
        SceneDocument doc;
        doc.path = "shadows";
        doc.text = R"({"objects":[
            {"name":"Crate","transform":{"position":[0,0.5,0]},"components":[{"type":"PrimitiveMesh"}]},
            {"name":"Ghost","transform":{"position":[3,0.5,0]},
             "components":[{"type":"PrimitiveMesh","fields":{"castShadows":false}}]},
            {"name":"Far","transform":{"position":[500,0.5,0]},"components":[{"type":"PrimitiveMesh"}]}]})";
        std::string error;
        EXPECT_TRUE(ParseSceneText(doc, error)) << error;
        std::vector<SceneObject*> roots;
        EXPECT_TRUE(BuildSceneObjects(engine, doc, roots, error)) << error;
        engine.ActivateStagedRoots(*engine.CreateScene("Shadows"), roots);
        shadows.SetGroundProbe([this](const SceneObject& caster, const Vec3& from, float, float& y) {
            probed.push_back(caster.name);
            from_ = from;
            y = groundY;
            return groundFound;
        });
    }
    void Update(int frame) {
        shadows.Update(engine.Service<PrimitiveMeshRegistry>().meshes(), frame, Vec3(0, 2, -5), 60);
    }
    int ProbesOf(const std::string& name) const {
        int n = 0;
        for (const std::string& p : probed) n += p == name;
        return n;
    }

    Engine engine;
    ContactShadows shadows;
    std::vector<std::string> probed;
    Vec3 from_{0};
    float groundY = 0;
    bool groundFound = true;
};

TEST_F(ContactShadowProbes, OnlyNearCastersAreProbedAndAStillOneSeldom) {
    Update(0);
    // The ghost casts no shadow and the far crate is out of range: neither is probed.
    EXPECT_EQ(probed, std::vector<std::string>{"Crate"});
    EXPECT_NEAR(from_.y, 0.05f, 1e-4f) << "probed from just above the caster's bottom";
    ASSERT_EQ(shadows.blobs().size(), 1u);

    int frame = 1;
    for (; frame < ContactShadows::kStillProbeFrames / 2; ++frame) Update(frame);
    // Still, it keeps its disc from the one answer, and looks again now and then in case its ground moved.
    EXPECT_EQ(ProbesOf("Crate"), 1);
    EXPECT_EQ(shadows.blobs().size(), 1u);
    for (; frame < 10 * ContactShadows::kStillProbeFrames; ++frame) Update(frame);
    // About once every kStillProbeFrames; the first look again comes a little early, to spread them out.
    EXPECT_NEAR(ProbesOf("Crate"), 10, 1) << "once every " << ContactShadows::kStillProbeFrames << " frames";
}

TEST_F(ContactShadowProbes, AMovingCasterIsProbedAtMostEveryFewFrames) {
    Update(0);
    SceneObject* crate = engine.FindByPath("Crate");
    ASSERT_NE(crate, nullptr);
    groundY = 0.4f;  // it moves onto a step
    int frame = 1;
    for (; frame <= ContactShadows::kMovingProbeFrames * 3; ++frame) {
        crate->transform().SetPosition(Vec3(0.1f * static_cast<float>(frame), 0.9f, 0));
        Update(frame);
    }
    EXPECT_EQ(ProbesOf("Crate"), 4) << "once at the start, then every " << ContactShadows::kMovingProbeFrames;
    ASSERT_EQ(shadows.blobs().size(), 1u);
    EXPECT_NEAR(shadows.blobs()[0].centre.y, 0.4f, 0.05f);
    EXPECT_NEAR(shadows.blobs()[0].centre.x, 0.1f * static_cast<float>(frame - 1), 1e-4f)
        << "the disc follows the caster every frame, between probes too";

    // With no ground under it (off the edge of the world), it casts none.
    groundFound = false;
    crate->transform().SetPosition(Vec3(-10, 0.5f, 0));
    Update(frame + ContactShadows::kMovingProbeFrames);
    EXPECT_TRUE(shadows.blobs().empty());
}

TEST_F(ContactShadowProbes, WithoutAProbeNothingCasts) {
    ContactShadows bare;
    bare.Update(engine.Service<PrimitiveMeshRegistry>().meshes(), 0, Vec3(0), 60);
    EXPECT_TRUE(bare.blobs().empty());
}

}  // namespace
}  // namespace kh
