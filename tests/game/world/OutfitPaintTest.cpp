// Outfits that colour the limbs: the father's three outfits switched as the game switches them, and
// pieces whose mesh is missing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/render/PrimitiveMesh.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneManager.h"
#include "game/core/GameTypes.h"
#include "game/world/OutfitPaint.h"
#include "support/TestTypes.h"

namespace kh {
namespace {

// Puts outfits on by switching their objects active, runs one frame and compares the colours of
// the limb meshes. Colours are read only after that frame, so each change of outfit is followed by
// one. The fixture fills a temporary content folder, builds its engine from it and loads the
// shipped father, while the last test makes two bare objects by hand to give one piece no mesh.
constexpr float kDt = 1.0f / 60;

// Allows for rounding in each channel and leaves alpha out of the comparison.
bool SameColor(const Color& a, const Color& b) {
    return std::abs(a.r - b.r) < 1e-3f && std::abs(a.g - b.g) < 1e-3f && std::abs(a.b - b.b) < 1e-3f;
}

// The shipped father alone in a scene.
class FatherOutfits : public ::testing::Test {
protected:
    FatherOutfits() : engine(Options()) {}
    // Runs inside the constructor's initialiser list, so the types are registered and the content
    // copied before the engine exists.
    Engine::Options Options() {
        UseGameTypes();
        const std::filesystem::path shipped = std::filesystem::path(KINHOLD_SOURCE_DIR) / "content";
        for (const char* folder : {"prefabs", "animators"})
            std::filesystem::copy(shipped / folder, std::filesystem::path(content.root()) / folder,
                                  std::filesystem::copy_options::recursive);
        std::filesystem::copy(shipped / "layers.json", std::filesystem::path(content.root()) / "layers.json");
        content.WriteScene("Father", R"({"objects": [{"prefab": "Father", "id": "father"}]})");
        return content.options();
    }
    void SetUp() override {
        std::string error;
        ASSERT_NE(engine.sceneManager().LoadSceneNow("Father", LoadMode::Single, &error), nullptr) << error;
        engine.Frame(kDt);
    }
    // Puts on one outfit the way the day's start does: every outfit off, then the one on.
    void Wear(const char* outfit) {
        // Switching all three off first leaves one outfit active at a time, whatever was worn
        // before.
        for (const char* o : {"Casual", "Night", "Suited"})
            engine.FindByPath(std::string("Father/Model/") + o)->SetActive(false);
        engine.FindByPath(std::string("Father/Model/") + outfit)->SetActive(true);
        engine.Frame(kDt);
    }
    // A missing object fails the test and names its path, but doesn't stop it. Without an object
    // or mesh the result is all zeros, so the caller can go on comparing.
    Color ColorOf(const std::string& path) {
        SceneObject* o = engine.FindByPath("Father/Model/" + path);
        EXPECT_NE(o, nullptr) << path;
        PrimitiveMesh* mesh = o ? o->GetComponent<PrimitiveMesh>() : nullptr;
        return mesh ? mesh->color : Color{0, 0, 0, 0};
    }

    // Must stay above `engine`: members are built in this order, and Options writes into this
    // folder while the engine is being constructed. It also outlives the engine.
    test::TempContent content;
    Engine engine;
};

TEST_F(FatherOutfits, EachOutfitColoursTheSleevesAndTrouserLegsItCovers) {
    // Sampled before the first Wear, as a long-sleeved outfit would replace the bare skin colour.
    const Color skin = ColorOf("Hips/LeftArm/LeftArmMesh");
    const Color hand = ColorOf("Hips/LeftArm/LeftForearm/LeftHand");
    // Worn in this order, so each outfit's colours replace the last one's, and casual comes back bare-armed.
    for (const char* outfit : {"Suited", "Night", "Casual", "Suited", "Casual"}) {
        SCOPED_TRACE(outfit);
        Wear(outfit);
        const Color shirt = ColorOf(std::string(outfit) + "/Shirt");
        // The pelvis stands for the trousers, and the leg pieces are compared with it.
        const Color trousers = ColorOf("Hips/Pelvis");
        const bool longSleeves = std::string(outfit) != "Casual";
        for (const char* arm : {"Hips/LeftArm/LeftArmMesh", "Hips/RightArm/RightForearm/RightForearmMesh",
                                "Hips/LeftArm/LeftForearm/LeftElbow"})
            EXPECT_TRUE(SameColor(ColorOf(arm), longSleeves ? shirt : skin)) << arm;
        for (const char* leg :
             {"Hips/LeftLeg/LeftThigh", "Hips/RightLeg/RightShin/RightShinMesh", "Hips/RightLeg/RightShin/RightKnee"})
            EXPECT_TRUE(SameColor(ColorOf(leg), trousers)) << leg;
        EXPECT_TRUE(SameColor(ColorOf(std::string(outfit) + "/LeftSleeve"), shirt));
        EXPECT_TRUE(SameColor(ColorOf("Hips/LeftArm/LeftForearm/LeftHand"), hand)) << "hands stay bare";
        // Every outfit has a Tie object, but only the suited one may show it.
        EXPECT_EQ(engine.FindByPath(std::string("Father/Model/") + outfit + "/Tie")->activeInHierarchy(),
                  std::string(outfit) == "Suited");
    }
    // The three outfits are told apart by their trousers too, not by the shirt alone.
    Wear("Casual");
    const Color casual = ColorOf("Hips/Pelvis");
    Wear("Night");
    const Color night = ColorOf("Hips/Pelvis");
    Wear("Suited");
    EXPECT_FALSE(SameColor(casual, night));
    EXPECT_FALSE(SameColor(night, ColorOf("Hips/Pelvis")));
}

TEST(OutfitPaintPieces, APieceWithoutItsMeshIsReportedAndTheOthersStillPainted) {
    UseGameTypes();
    Engine engine;
    SceneObject* limb = engine.CreateObject("Limb");
    auto* kept = limb->AddComponent<PrimitiveMesh>();
    SceneObject* outfit = engine.CreateObject("Outfit");
    // Switched off before the paint component is added, so that the first frame can show the limb
    // still unpainted.
    outfit->SetActive(false);
    auto* paint = outfit->AddComponent<OutfitPaint>();
    // The empty piece comes first on purpose: if painting stopped there, `kept` would stay white.
    paint->Pieces = {{Ref<PrimitiveMesh>(), Color{1, 0, 0, 1}}, {Ref<PrimitiveMesh>(kept), Color{0, 0, 1, 1}}};
    engine.Frame(kDt);
    EXPECT_TRUE(SameColor(kept->color, Color{1, 1, 1, 1})) << "nothing is painted before the outfit is worn";
    // Drops earlier messages, so the first line read below comes from wearing the outfit.
    engine.log().Clear();
    outfit->SetActive(true);
    engine.Frame(kDt);
    EXPECT_TRUE(SameColor(kept->color, Color{0, 0, 1, 1}));
    ASSERT_FALSE(engine.log().Lines().empty());
    // Pieces are counted from 0 in the message, so the empty one is "piece 0".
    EXPECT_NE(engine.log().Lines()[0].text.find("piece 0"), std::string::npos) << engine.log().Lines()[0].text;
}

}  // namespace
}  // namespace kh
