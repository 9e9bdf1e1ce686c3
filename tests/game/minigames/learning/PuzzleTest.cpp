// The matching puzzle on its fixture screen, driven by pointer events: where a dropped piece ends
// up, the zones' glows while it hovers, completion through the lists and the relay, and restarts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/ui/UIEventSystem.h"
#include "engine/ui/UIRect.h"
#include "game/minigames/learning/Dragger.h"
#include "game/minigames/learning/Droper.h"
#include "game/minigames/learning/PuzzleManager.h"
#include "support/StoryWorld.h"

namespace kh {
namespace {

const std::string kScene = std::string(KINHOLD_SOURCE_DIR) + "/tests/scenarios/puzzle/PuzzleTest.json";

// Where the screen puts zone k's centre and piece k's tray place, in pixels at 1280x720.
Vec2 ZoneAt(int k) { return {350.0f + 160.0f * (k % 3), 490.0f - 160.0f * (k / 3)}; }
const int kTraySlot[9] = {4, 8, 1, 6, 0, 3, 7, 2, 5};
Vec2 TrayAt(int k) { return {890.0f + 140.0f * (kTraySlot[k] % 3), 520.0f - 140.0f * (kTraySlot[k] / 3)}; }
const Vec2 kOffBoard{150, 80};

void ExpectNear(Vec2 got, Vec2 want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 0.01f) << what;
    EXPECT_NEAR(got.y, want.y, 0.01f) << what;
}

class PuzzleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(w.Start(story::ReadAll(kScene)));
        ui = &w.engine().Service<UIEventSystem>();
        manager = PuzzleManager::Instance(w.engine());
        ASSERT_TRUE(manager);
        EXPECT_FALSE(manager->object().activeSelf());  // hidden until a task starts it
        manager->AddConditionalEvent(Ref<ConditionalTriggerEvents>(w.Get<ConditionalTriggerEvents>("ExtraRelay")));
        manager->StartPuzzle();
        w.Frames(2);  // the pieces' and zones' start hooks
    }

    // By name: a drag moves its piece to the end of the list.
    SceneObject* Piece(int k) const {
        return manager->PuzzleContainer->GetChild(manager->currentPuzzle())->FindChild("Piece" + std::to_string(k));
    }
    SceneObject* Glow(int zone) const { return w.Obj("PuzzleScreen/Board/Zone" + std::to_string(zone) + "/Glow"); }
    Vec2 PlaceOf(int k) const { return Dragger::ScreenPositionOf(*Piece(k)); }

    void Press(Vec2 at) { ui->OnPointerDown(0, at); }
    void MoveTo(Vec2 from, Vec2 to) {
        for (int step = 1; step <= 6; ++step) ui->OnPointerMove(0, from + (to - from) * (step / 6.0f));
    }
    void Drag(Vec2 from, Vec2 to) {
        Press(from);
        MoveTo(from, to);
        ui->OnPointerUp(0, to, false);
    }

    story::StoryWorld w;
    UIEventSystem* ui = nullptr;
    PuzzleManager* manager = nullptr;
};

// The first start comes before the pieces' start hooks, so they stay where the scene laid them out.
TEST_F(PuzzleTest, StartShowsOnePuzzleWithItsPreviewAndPiecesWhereTheSceneLaidThemOut) {
    EXPECT_TRUE(manager->object().activeSelf());
    const SceneObject* container = manager->PuzzleContainer.get();
    for (int i = 0; i < container->childCount(); ++i)
        EXPECT_EQ(container->GetChild(i)->activeSelf(), i == manager->currentPuzzle()) << i;
    EXPECT_EQ(manager->ViewImage->sprite, manager->PreviewSprite[static_cast<size_t>(manager->currentPuzzle())]);
    EXPECT_EQ(manager->solvedCount, 0);
    for (int k = 0; k < 9; ++k) {
        ExpectNear(PlaceOf(k), TrayAt(k), "piece " + std::to_string(k));
        // Each zone waits for its own piece of the puzzle on show.
        EXPECT_EQ(w.Get<Droper>("PuzzleScreen/Board/Zone" + std::to_string(k))->target.get(), Piece(k));
        EXPECT_FALSE(Glow(k)->activeSelf());
    }
}

TEST_F(PuzzleTest, APieceDroppedOnItsOwnZoneSnapsAndLocksAnywhereElseItGoesBack) {
    Drag(TrayAt(4), ZoneAt(4));  // fills zone 4 for the last case
    struct Case {
        const char* name;
        int piece;
        Vec2 to;
        bool placed;
        int zone;  // where it lands when placed
    };
    const Case cases[] = {
        {"own zone", 2, ZoneAt(2), true, 2},
        {"another zone", 0, ZoneAt(1), false, 0},
        {"outside any zone", 1, kOffBoard, false, 0},
        {"a zone whose piece is placed", 3, ZoneAt(4), false, 0},
    };
    int solved = manager->solvedCount;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Vec3 scaleBefore = Piece(c.piece)->transform().localScale();
        Drag(TrayAt(c.piece), c.to);
        Dragger* dragger = Piece(c.piece)->GetComponent<Dragger>();
        EXPECT_FALSE(manager->Draging);
        // A placed piece lets hits through to its zone, which then takes nothing more.
        EXPECT_EQ(dragger->canvasGroup->blocksRaycasts, !c.placed);
        if (c.placed) {
            ++solved;
            const Box2 glow = Glow(c.zone)->GetComponent<UIRect>()->ScreenRect();
            const Box2 piece = Piece(c.piece)->GetComponent<UIRect>()->ScreenRect();
            ExpectNear(piece.min, glow.min, "lined up with the glow");
            ExpectNear(piece.max, glow.max, "at the glow's size");
            EXPECT_FALSE(dragger->enabled());
            EXPECT_FALSE(w.Get<Droper>("PuzzleScreen/Board/Zone" + std::to_string(c.zone))->target);
            // Locked: another drag from there leaves it in place.
            Drag(ZoneAt(c.zone), kOffBoard);
            ExpectNear(Piece(c.piece)->GetComponent<UIRect>()->ScreenRect().min, glow.min, "still placed");
        } else {
            ExpectNear(PlaceOf(c.piece), TrayAt(c.piece), "back where the drag began");
            EXPECT_EQ(Piece(c.piece)->transform().localScale(), scaleBefore);
            EXPECT_TRUE(dragger->enabled());
        }
        EXPECT_EQ(manager->solvedCount, solved);
        for (int z = 0; z < 9; ++z) EXPECT_FALSE(Glow(z)->activeSelf()) << "zone " << z;
    }
}

TEST_F(PuzzleTest, ADraggedPieceFollowsTheFingerOverItsSiblingsAndLetsHitsThrough) {
    Press(TrayAt(5));
    MoveTo(TrayAt(5), ZoneAt(0));
    const Vec2 mid = PlaceOf(5);
    ExpectNear(mid, ZoneAt(0), "follows the finger");
    EXPECT_TRUE(manager->Draging);
    EXPECT_FALSE(Piece(5)->GetComponent<Dragger>()->canvasGroup->blocksRaycasts);
    EXPECT_EQ(Piece(5)->parent()->children().back(), Piece(5));  // drawn over its siblings
    ui->OnPointerUp(0, ZoneAt(0), false);
    ExpectNear(PlaceOf(5), TrayAt(5), "back at the drag's start");
}

TEST_F(PuzzleTest, HoveringLightsTheZoneWhiteForItsOwnPieceAndRedForAnother) {
    Press(TrayAt(2));
    MoveTo(TrayAt(2), ZoneAt(2));
    ASSERT_TRUE(Glow(2)->activeSelf());
    EXPECT_EQ(Glow(2)->GetComponent<Image>()->color, Droper::kOwnGlow);
    MoveTo(ZoneAt(2), ZoneAt(1));
    EXPECT_FALSE(Glow(2)->activeSelf());
    ASSERT_TRUE(Glow(1)->activeSelf());
    EXPECT_EQ(Glow(1)->GetComponent<Image>()->color, Droper::kWrongGlow);
    MoveTo(ZoneAt(1), kOffBoard);
    EXPECT_FALSE(Glow(1)->activeSelf());
    ui->OnPointerUp(0, kOffBoard, false);

    // No drag, no glow: a finger that just slides over the board lights nothing.
    Press(kOffBoard);
    MoveTo(kOffBoard, ZoneAt(1));
    EXPECT_FALSE(Glow(1)->activeSelf());
    ui->OnPointerUp(0, ZoneAt(1), false);
}

TEST_F(PuzzleTest, TheNinthPieceCompletesThroughTheListsAndTheRelayBeforeItsCorrectList) {
    std::vector<std::string> seen;
    manager->OnCorrect.AddListener([&] {
        seen.push_back(std::string("correct, done shown: ") + (w.Obj("Menu/Done")->activeSelf() ? "yes" : "no"));
    });
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(w.engine().log().Count("puzzle Complete"), 0u) << k;
        Drag(TrayAt(k), ZoneAt(k));
    }
    EXPECT_EQ(manager->solvedCount, 9);
    EXPECT_EQ(w.engine().log().Count("puzzle Complete"), 1u);
    EXPECT_TRUE(w.Obj("Menu/Done")->activeSelf());
    EXPECT_TRUE(w.Obj("Menu/ExtraDone")->activeSelf());
    EXPECT_FALSE(manager->object().activeSelf());  // the fixture's OnComplete hides the screen
    ASSERT_EQ(seen.size(), 9u);
    EXPECT_EQ(seen[7], "correct, done shown: no");
    EXPECT_EQ(seen[8], "correct, done shown: yes");
}

TEST_F(PuzzleTest, ADetachedRelayIsNotRun) {
    manager->RemoveConditionalEvent();
    for (int k = 0; k < 9; ++k) Drag(TrayAt(k), ZoneAt(k));
    EXPECT_TRUE(w.Obj("Menu/Done")->activeSelf());
    EXPECT_FALSE(w.Obj("Menu/ExtraDone")->activeSelf());
}

TEST_F(PuzzleTest, StartingAgainReturnsPlacedPiecesAndMakesThemDraggable) {
    const int first = manager->currentPuzzle();
    Drag(TrayAt(0), ZoneAt(0));
    Drag(TrayAt(1), ZoneAt(1));
    ASSERT_EQ(manager->solvedCount, 2);
    // Draw until the same picture comes up again (the source is seeded, so this is the same run each time).
    for (int tries = 0; tries < 100; ++tries) {
        manager->StartPuzzle();
        if (manager->currentPuzzle() == first) break;
    }
    ASSERT_EQ(manager->currentPuzzle(), first);
    EXPECT_EQ(manager->solvedCount, 0);
    for (int k = 0; k < 2; ++k) {
        ExpectNear(PlaceOf(k), TrayAt(k), "piece " + std::to_string(k));
        EXPECT_TRUE(Piece(k)->GetComponent<Dragger>()->enabled());
        EXPECT_EQ(Piece(k)->transform().localScale(), Piece(k)->GetComponent<Dragger>()->defualtSize);
        EXPECT_EQ(w.Get<Droper>("PuzzleScreen/Board/Zone" + std::to_string(k))->target.get(), Piece(k));
    }
    Drag(TrayAt(0), ZoneAt(0));
    EXPECT_EQ(manager->solvedCount, 1);
}

// A level may restrict the pictures its puzzle picks from: the garden day shows the garden and only that.
TEST_F(PuzzleTest, PicturesRestrictsTheRandomPickAndUnknownNamesAreSkipped) {
    struct Case {
        const char* name;
        std::vector<std::string> pictures;
        std::vector<int> allowed;  // child indices of Garden, Dinner, Sofa that may come up
        bool logsError;
    };
    const Case cases[] = {
        {"one picture", {"Garden"}, {0}, false},
        {"two of three", {"Sofa", "Garden"}, {0, 2}, false},
        {"an unknown name beside a known one", {"Beach", "Dinner"}, {1}, true},
        {"only unknown names: any picture", {"Beach"}, {0, 1, 2}, true},
        {"empty: any picture", {}, {0, 1, 2}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        manager->Pictures = c.pictures;
        w.engine().log().Clear();
        std::vector<int> seen;
        for (int start = 0; start < 60; ++start) {
            manager->StartPuzzle();
            const int pick = manager->currentPuzzle();
            ASSERT_NE(std::find(c.allowed.begin(), c.allowed.end(), pick), c.allowed.end()) << "picked " << pick;
            if (std::find(seen.begin(), seen.end(), pick) == seen.end()) seen.push_back(pick);
            // The chosen one is the only one shown, with its own preview.
            for (int i = 0; i < manager->PuzzleContainer->childCount(); ++i)
                EXPECT_EQ(manager->PuzzleContainer->GetChild(i)->activeSelf(), i == pick);
            EXPECT_EQ(manager->ViewImage->sprite, manager->PreviewSprite[static_cast<size_t>(pick)]);
        }
        // Still a random pick among the allowed ones, not the first of them every time.
        EXPECT_EQ(seen.size(), c.allowed.size());
        EXPECT_EQ(w.engine().log().ContainsSubstring("under PuzzleContainer"), c.logsError);
    }
}

}  // namespace
}  // namespace kh
