// UI placements are cached: every change to what a rectangle's place depends on must show at once.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/scene/Engine.h"
#include "engine/ui/UI.h"
#include "support/TestTypes.h"

namespace kh {
namespace {

// Checks that a UI rectangle whose place has been read, and so may be cached, still answers
// correctly after a change to itself, its parents, its canvas or the screen. The first test puts
// one long-lived tree through a list of changes, reading it before each one, and compares it with
// a newly built tree that gets the same changes and is read only at the end. The other two tests
// compare with numbers worked out by hand, for a copied canvas and for a laid-out column. The
// engine and the screen size are shared by all trees in a test.
constexpr float kDt = 1.0f / 60;

class UIPlacementCacheTest : public ::testing::Test, protected test::TestTypesFirst {
protected:
    UIPlacementCacheTest() : engine(Engine::Options{}), input(engine.Service<Input>()) {
        engine.CreateScene("UI");
        input.SetScreenSize(1280, 720);
    }

    // The pivot stays at its default, the centre, so `pos` places the middle of the rectangle: the
    // column below, at (100, 100) with size 200x200, starts exactly at its holder's lower left
    // corner.
    UIRect* Rect(SceneObject* parent, const std::string& name, Vec2 anchorMin, Vec2 anchorMax, Vec2 pos, Vec2 size) {
        UIRect* r = engine.CreateObject(name, parent)->AddComponent<UIRect>();
        r->anchorMin = anchorMin;
        r->anchorMax = anchorMax;
        r->anchoredPosition = pos;
        r->sizeDelta = size;
        return r;
    }
    void Frames(int n = 1) {
        for (int i = 0; i < n; ++i) engine.Frame(kDt);
    }

    // Must stay above `input`: members are built in the order of declaration, and the reference is
    // fetched from the finished engine.
    Engine engine;
    Input& input;
};

// Two canvases, a stretched panel, a plain object (no UIRect) that passes the panel's rectangle
// on, a box in it, a leaf in the box, and a spare parent on the second canvas.
struct Tree {
    Canvas* canvas;
    Canvas* other;
    UIRect* panel;
    SceneObject* plain;
    UIRect* box;
    UIRect* leaf;
    UIRect* spare;
    // Leaves out `plain`, which has no UIRect. The order is the same for each tree, so the test
    // can pair two trees by index.
    std::vector<UIRect*> rects() const { return {panel, box, leaf, spare}; }
};

// Stricter than comparing floats: even a last-bit difference, or 0 against -0, counts as a
// mismatch. Cached and fresh places should come from the same arithmetic, so no tolerance is
// needed.
bool SameBits(const Box2& a, const Box2& b) { return std::memcmp(&a, &b, sizeof(Box2)) == 0; }

TEST_F(UIPlacementCacheTest, CachedRectanglesMatchFreshOnesAfterEachKindOfChange) {
    int made = 0;
    auto build = [&] {
        const std::string n = std::to_string(made++);
        Tree t{};
        t.canvas = engine.CreateObject("Canvas" + n)->AddComponent<Canvas>();
        t.other = engine.CreateObject("Other" + n)->AddComponent<Canvas>();
        // Unlike the first canvas's, this reference gives a 1280x720 screen different ratios each
        // way, 1.6 across and 1.2 up, so a rectangle that kept its old canvas's scale would show.
        t.other->referenceResolution = {800, 600};
        t.panel = Rect(&t.canvas->object(), "Panel", {0, 0}, {1, 1}, {0, 0}, {-40, -40});
        t.plain = engine.CreateObject("Plain", &t.panel->object());
        t.box = Rect(t.plain, "Box", {0, 1}, {0, 1}, {60, -40}, {100, 50});
        t.leaf = Rect(&t.box->object(), "Leaf", {0.25f, 0.25f}, {0.75f, 0.75f}, {3, 4}, {10, 0});
        t.spare = Rect(&t.other->object(), "Spare", {0.5f, 0.5f}, {0.5f, 0.5f}, {-20, 30}, {300, 200});
        return t;
    };
    struct Change {
        const char* what;
        std::function<void(Tree&)> apply;
    };
    // The changes build on each other, so their order matters: the reactivating and enabling rows
    // undo the row that switched the same thing off, and the later ones find the box already under
    // the second canvas.
    const Change changes[] = {
        {"parent moved",
         [](Tree& t) {
             t.panel->anchoredPosition = {15, -7};
         }},
        {"parent resized",
         [](Tree& t) {
             t.panel->sizeDelta = {-100, -10};
         }},
        {"parent's pivot",
         [](Tree& t) {
             t.box->pivot = {0, 1};
         }},
        {"parent's anchors",
         [](Tree& t) {
             // From here the box's width depends on its parent's: half of the panel's 1180 units
             // plus its own 100 gives 690.
             t.box->anchorMax = {0.5f, 1};
         }},
        {"parent scaled",
         [](Tree& t) {
             t.panel->object().transform().SetLocalScale({0.5f, 2, 1});
         }},
        {"own scale",
         [](Tree& t) {
             t.leaf->object().transform().SetLocalScale({3, 3, 1});
         }},
        {"scaled again before any read",
         [](Tree& t) {
             // Only a fresh tree gets both scales with no read between them; the warm tree is read
             // after the first one.
             t.leaf->object().transform().SetLocalScale({1.5f, 1, 1});
         }},
        {"screen resized", [&](Tree&) { input.SetScreenSize(1920, 1080); }},
        {"canvas matches height", [](Tree& t) { t.canvas->matchWidthOrHeight = 1; }},
        {"screen turned", [&](Tree&) { input.SetScreenSize(720, 1280); }},
        {"canvas reference",
         [](Tree& t) {
             t.canvas->referenceResolution = {640, 360};
         }},
        {"plain object moved to the other canvas", [](Tree& t) { t.plain->SetParent(&t.spare->object(), false); }},
        {"leaf re-parented", [](Tree& t) { t.leaf->object().SetParent(&t.panel->object(), false); }},
        {"leaf back under the box", [](Tree& t) { t.leaf->object().SetParent(&t.box->object(), false); }},
        {"spare deactivated", [](Tree& t) { t.spare->object().SetActive(false); }},
        {"inactive spare moved",
         [](Tree& t) {
             t.spare->anchoredPosition = {40, 40};
         }},
        {"spare reactivated", [](Tree& t) { t.spare->object().SetActive(true); }},
        {"spare's UIRect disabled", [](Tree& t) { t.spare->SetEnabled(false); }},
        {"spare's UIRect enabled", [](Tree& t) { t.spare->SetEnabled(true); }},
        {"other canvas disabled", [](Tree& t) { t.other->SetEnabled(false); }},
        {"other canvas enabled", [](Tree& t) { t.other->SetEnabled(true); }},
        {"box set to a size",
         [](Tree& t) {
             // The box now hangs under the 300-wide spare with anchors spanning half of it, so a
             // width of 33 needs a sizeDelta.x of 33 - 150 = -117.
             t.box->SetSize({33, 44});
         }},
        {"back to the reference screen", [&](Tree&) { input.SetScreenSize(1280, 720); }},
    };
    Tree warm = build();
    const size_t count = std::size(changes);
    for (size_t step = 0; step < count; ++step) {
        // Without these reads nothing would be cached when the change comes, and a missed
        // invalidation could pass unnoticed.
        for (UIRect* r : warm.rects()) r->ScreenRect();  // fill the caches before the change
        changes[step].apply(warm);
        // A fresh tree with the same history has never cached anything.
        Tree fresh = build();
        // Replaying also sets the shared screen size again, but it ends on the size the warm tree
        // was left with, so both are read under the same screen.
        for (size_t i = 0; i <= step; ++i) changes[i].apply(fresh);
        const std::vector<UIRect*> got = warm.rects(), want = fresh.rects();
        for (size_t i = 0; i < got.size(); ++i) {
            const std::string what = std::string(changes[step].what) + ": " + got[i]->object().name;
            EXPECT_TRUE(SameBits(got[i]->ScreenRect(), want[i]->ScreenRect())) << what;
            EXPECT_TRUE(SameBits(got[i]->CanvasRect(), want[i]->CanvasRect())) << what;
            // The trees have different canvases, so only having one or none can be compared; the
            // exact canvas is checked below for the box.
            EXPECT_EQ(got[i]->canvas() == nullptr, want[i]->canvas() == nullptr) << what;
        }
        // Only a disabled canvas takes the box's canvas away. Deactivating the spare above it, or
        // disabling the spare's UIRect, must leave the answer as it was.
        Canvas* const above = warm.plain->parent() == &warm.spare->object() ? warm.other : warm.canvas;
        EXPECT_EQ(warm.box->canvas(), above->enabled() ? above : nullptr) << changes[step].what;
    }
}

TEST_F(UIPlacementCacheTest, ARectangleMovedUnderACopyOfItsCanvasBelongsToTheCopy) {
    Canvas* canvas = engine.CreateObject("Canvas")->AddComponent<Canvas>();
    UIRect* panel = Rect(&canvas->object(), "Panel", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    SceneObject* copy = engine.Instantiate(canvas->object(), nullptr);
    Canvas* copied = copy->GetComponent<Canvas>();
    ASSERT_NE(copied, nullptr);
    // Also gives the panel an answer that could go stale, before it is moved to the copy.
    EXPECT_EQ(panel->canvas(), canvas);
    copied->referenceResolution = {640, 360};
    panel->object().SetParent(copy, false);
    EXPECT_EQ(panel->canvas(), copied);
    // The panel fills its canvas, so its right edge tells which canvas measured it: 640 units
    // under the copy, 1280 under the original.
    EXPECT_FLOAT_EQ(panel->CanvasRect().max.x, 640);
}

TEST_F(UIPlacementCacheTest, AColumnFollowsChangesToItsChildrenAndItsParent) {
    Canvas* canvas = engine.CreateObject("Canvas")->AddComponent<Canvas>();
    UIRect* holder = Rect(&canvas->object(), "Holder", {0, 0}, {0, 0}, {300, 400}, {200, 200});
    UIRect* column = Rect(&holder->object(), "Column", {0, 0}, {0, 0}, {100, 100}, {200, 200});
    column->object().AddComponent<VerticalLayoutGroup>()->spacing = 10;
    UIRect* a = Rect(&column->object(), "A", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {50, 20});
    UIRect* b = Rect(&column->object(), "B", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {50, 30});
    UIRect* c = Rect(&column->object(), "C", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {50, 40});
    UIRect* loose = Rect(&canvas->object(), "Loose", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {50, 25});
    Frames();

    // The column's box spans 200..400 across and 300..500 up on the canvas (at the reference
    // screen); children stack down from its top, 10 apart, at its left edge. Tops of A, B and C as canvas y, or
    // -1 for a child left out of the column.
    struct Case {
        const char* what;
        std::function<void()> change;
        bool needsFrame;  // whether the column must lay out again before it shows
        float left, aTop, bTop, cTop;
    };
    const Case cases[] = {
        {"as built", [] {}, false, 200, 500, 470, 430},
        {"middle child deactivated", [&] { b->object().SetActive(false); }, true, 200, 500, -1, 470},
        {"middle child reactivated", [&] { b->object().SetActive(true); }, true, 200, 500, 470, 430},
        {"first child grows, as a longer label does",
         [&] {
             // With A 45 high, B's top goes to 500 - 45 - 10 = 445 and C's to 445 - 30 - 10 = 405.
             a->SetSize({50, 45});
         },
         true, 200, 500, 445, 405},
        {"holder moved: no frame needed",
         [&] {
             // The holder moves by (50, -20) and the column's children keep their places within
             // it, so reading them again is enough: 200 becomes 250 and 500 becomes 480.
             holder->anchoredPosition = {350, 380};
         },
         false, 250, 480, 425, 385},
        {"column grown downwards, laid out from its top",
         [&] {
             // The pivot is in the middle, at y 380 after the holder's move, so a height of 240
             // reaches up to 380 + 120 = 500.
             column->sizeDelta = {200, 240};
         },
         true, 250, 500, 445, 405},
        {"a child moved out", [&] { c->object().SetParent(&canvas->object(), false); }, true, 250, 500, 445, -1},
        {"another child moved in", [&] { loose->object().SetParent(&column->object(), false); }, true, 250, 500, 445,
         -1},
    };
    for (const Case& k : cases) {
        k.change();
        if (k.needsFrame) Frames();
        const float tops[] = {k.aTop, k.bTop, k.cTop};
        UIRect* const children[] = {a, b, c};
        for (int i = 0; i < 3; ++i) {
            if (tops[i] < 0) continue;
            const Box2 r = children[i]->CanvasRect();
            EXPECT_FLOAT_EQ(r.max.y, tops[i]) << k.what << ": child " << i;
            EXPECT_FLOAT_EQ(r.min.x, k.left) << k.what << ": child " << i;
        }
    }
    EXPECT_FLOAT_EQ(loose->CanvasRect().max.y, 405) << "the newcomer goes last";

    // A resized screen rescales the whole column at once.
    input.SetScreenSize(2560, 1440);
    // The screen is twice the reference each way, so 500 up becomes 1000 and 250 across becomes
    // 500, with no frame run in between.
    EXPECT_FLOAT_EQ(a->ScreenRect().max.y, 1000);
    EXPECT_FLOAT_EQ(a->ScreenRect().min.x, 500);
}

}  // namespace
}  // namespace kh
