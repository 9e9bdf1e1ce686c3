// The puzzle played headless from its input script on the fixture screen: scripted swipes and
// touches send pieces back, light the glows, and solve the picture.
#include <gtest/gtest.h>

#include <string>

#include "engine/input/InputScript.h"
#include "engine/ui/UIRect.h"
#include "game/minigames/learning/Dragger.h"
#include "game/minigames/learning/Droper.h"
#include "game/minigames/learning/PuzzleManager.h"
#include "support/StoryWorld.h"

namespace kh {
namespace {

const std::string kFolder = std::string(KINHOLD_SOURCE_DIR) + "/tests/scenarios/puzzle/";

class PuzzleScenario : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(w.Start(story::ReadAll(kFolder + "PuzzleTest.json")));
        std::string error;
        ASSERT_TRUE(LoadInputScript(w.engine(), kFolder + "solve.json", error)) << error;
        manager = PuzzleManager::Instance(w.engine());
        ASSERT_TRUE(manager);
    }
    void RunTo(double seconds) {
        while (frame_ * story::kDt <= seconds + 1e-9) {
            w.engine().Frame(story::kDt);
            ++frame_;
        }
    }
    SceneObject* Piece(int k) const {
        return manager->PuzzleContainer->GetChild(manager->currentPuzzle())->FindChild("Piece" + std::to_string(k));
    }
    SceneObject* Glow(int zone) const { return w.Obj("PuzzleScreen/Board/Zone" + std::to_string(zone) + "/Glow"); }
    void ExpectAt(int k, Vec2 want) const {
        const Vec2 got = Dragger::ScreenPositionOf(*Piece(k));
        EXPECT_NEAR(got.x, want.x, 0.01f) << "piece " << k;
        EXPECT_NEAR(got.y, want.y, 0.01f) << "piece " << k;
    }

    story::StoryWorld w;
    PuzzleManager* manager = nullptr;
    int frame_ = 0;
};

TEST_F(PuzzleScenario, ScriptedDragsSendPiecesBackLightTheZonesAndSolveThePicture) {
    RunTo(0.6);
    ASSERT_TRUE(manager->object().activeSelf());
    ASSERT_GE(manager->currentPuzzle(), 0);

    RunTo(1.45);  // piece 0 dropped on zone 1
    ExpectAt(0, {1030, 380});
    RunTo(2.05);  // piece 1 dropped off the board
    ExpectAt(1, {1170, 240});
    EXPECT_EQ(manager->solvedCount, 0);

    RunTo(2.5);  // piece 2 held over its own zone
    EXPECT_TRUE(Glow(2)->activeSelf());
    EXPECT_EQ(Glow(2)->GetComponent<Image>()->color, Droper::kOwnGlow);
    RunTo(2.7);  // then over zone 1
    EXPECT_FALSE(Glow(2)->activeSelf());
    EXPECT_TRUE(Glow(1)->activeSelf());
    EXPECT_EQ(Glow(1)->GetComponent<Image>()->color, Droper::kWrongGlow);
    RunTo(3.0);  // and let go back over its own
    EXPECT_EQ(manager->solvedCount, 1);
    EXPECT_FALSE(Piece(2)->GetComponent<Dragger>()->enabled());
    const Box2 glow = Glow(2)->GetComponent<UIRect>()->ScreenRect();
    EXPECT_NEAR(Piece(2)->GetComponent<UIRect>()->ScreenRect().min.x, glow.min.x, 0.01f);

    RunTo(3.65);  // piece 1 let go over the placed piece 2
    ExpectAt(1, {1170, 240});
    EXPECT_EQ(manager->solvedCount, 1);

    RunTo(8.6);
    EXPECT_EQ(manager->solvedCount, 9);
    EXPECT_EQ(w.engine().log().Count("puzzle Complete"), 1u);
    EXPECT_TRUE(w.Obj("Menu/Done")->activeSelf());
    EXPECT_TRUE(w.Obj("Menu/ExtraDone")->activeSelf());
    EXPECT_FALSE(manager->object().activeSelf());
}

}  // namespace
}  // namespace kh
