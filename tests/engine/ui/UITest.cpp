// UI: rect layout, hit order, clicks, drags, pointer-over, sliders, input fields, layout groups, sprites, taps by path.
#include <gtest/gtest.h>

#include <functional>

#include <string>
#include <string_view>
#include <vector>

#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/reflect/TypeRegistrar.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneLoader.h"
#include "engine/types/EngineTypes.h"
#include "engine/ui/Tween.h"
#include "engine/ui/UI.h"
#include "support/TestTypes.h"

namespace kh {
namespace {

// Drives the UI through a real engine: tests build canvases and widgets in code or from scene
// text, feed touches, mouse, keys or typed text into Input, run frames, and then look at
// rectangles, events, values and log lines. Input is only acted on when a frame runs, so a press
// and its release are given separate frames, and layout groups place their children during a frame
// too. Rectangles, hit tests and canvas scales can be read at once. With the screen at the
// 1280x720 reference one canvas unit is one pixel, which is why most positions are counted from
// (640, 360).
constexpr float kDt = 1.0f / 60;
using Lines = std::vector<std::string>;

// Every pointer event a handler sees, as "Object.Event", into a shared list.
class PointerProbe : public Script,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler,
                     public IDropHandler {
public:
    static constexpr std::string_view kContentName = "UITestPointerProbe";
    // Borrowed from the test, which must keep the list alive while events can still arrive. While
    // it is null, events are dropped.
    Lines* out = nullptr;
    void OnPointerEnter(PointerEventData&) override { Note("Enter"); }
    void OnPointerExit(PointerEventData&) override { Note("Exit"); }
    void OnPointerDown(PointerEventData&) override { Note("Down"); }
    void OnPointerUp(PointerEventData&) override { Note("Up"); }
    void OnPointerClick(PointerEventData&) override { Note("Click"); }
    void OnBeginDrag(PointerEventData&) override { Note("BeginDrag"); }
    void OnDrag(PointerEventData&) override { Note("Drag"); }
    void OnEndDrag(PointerEventData&) override { Note("EndDrag"); }
    void OnDrop(PointerEventData&) override { Note("Drop"); }

private:
    // The object's name goes in front so that several probes can write into one list, which then
    // also shows the order of events between objects.
    void Note(const char* what) {
        if (out) out->push_back(object().name + "." + what);
    }
};

// Asks IsPointerOverUI each frame, as a touch-driven camera script would before taking a touch.
class OverProbe : public Script {
public:
    std::vector<bool> seen;
    // Adds one entry per frame for finger 0, so the list's index is the number of frames since the
    // probe was added.
    void OnFrame() override { seen.push_back(engine().Service<UIEventSystem>().IsPointerOverUI(0)); }
};

struct UITestTypes {
    using Needs = TypeModules<EngineTypes>;
    static void Register(TypeRegistrar& r) { r.Add<PointerProbe, Script>(); }
};

class UITest : public ::testing::Test, protected test::TestTypesFirst {
protected:
    // The members are filled in the order they are declared: the two services are references
    // fetched from the engine, so it has to be complete first.
    UITest() : engine(Options()), input(engine.Service<Input>()), ui(engine.Service<UIEventSystem>()) {
        engine.CreateScene("UI");
        input.SetScreenSize(1280, 720);
    }
    // Static because it runs before any member exists. It installs the probe's type on the way, so
    // that the type is known before the engine is constructed. Each test makes its own fixture, so
    // the same install is asked for again in every test.
    static Engine::Options Options() {
        Registry().Install<UITestTypes>();
        Engine::Options o;
        o.contentRoot = std::string(KINHOLD_SOURCE_DIR) + "/content";
        return o;
    }

    Canvas* MakeCanvas(const std::string& name, int sortingOrder = 0) {
        Canvas* c = engine.CreateObject(name)->AddComponent<Canvas>();
        c->sortingOrder = sortingOrder;
        return c;
    }
    // Sets all five layout fields, so nothing depends on a UIRect's defaults, and hands the
    // rectangle back so that creating and placing fit in one expression.
    static UIRect* Place(UIRect* r, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 pos, Vec2 size) {
        r->anchorMin = anchorMin;
        r->anchorMax = anchorMax;
        r->pivot = pivot;
        r->anchoredPosition = pos;
        r->sizeDelta = size;
        return r;
    }
    // A centred rectangle of `size` at `pos` from the parent's centre.
    UIRect* Box(SceneObject* parent, const std::string& name, Vec2 pos, Vec2 size) {
        SceneObject* o = engine.CreateObject(name, parent);
        return Place(o->AddComponent<UIRect>(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size);
    }
    // A Button can be hit without an Image, so none is added. The listener keeps the `clicks`
    // pointer, so the counter must outlive any press of the button; null means no counting.
    Button* MakeButton(SceneObject* parent, const std::string& name, Vec2 pos, Vec2 size, int* clicks) {
        UIRect* r = Box(parent, name, pos, size);
        Button* b = r->object().AddComponent<Button>();
        if (clicks) b->onClick.AddListener([clicks] { ++*clicks; });
        return b;
    }
    void Frames(int n = 1) {
        for (int i = 0; i < n; ++i) engine.Frame(kDt);
    }
    // The frame between touch and release lets the event system see them as two steps. The second
    // one delivers the release, and with it the click, before the caller checks anything.
    void Tap(Vec2 p, int finger = 0) {
        input.TouchBegin(finger, p);
        Frames();
        input.TouchEnd(finger, p);
        Frames();
    }
    void PressKey(KeyCode k) {
        input.SetKey(k, true);
        Frames();
        input.SetKey(k, false);
        Frames();
    }
    std::string HitName(Vec2 p) {
        SceneObject* o = ui.Raycast(p);
        return o ? o->name : "(none)";
    }
    // Collects the errors logged since the log was last cleared, oldest first; tests that count
    // errors clear it beforehand.
    Lines Errors() {
        Lines out;
        for (const auto& l : engine.log().Lines())
            if (l.level == LogLevel::Error) out.push_back(l.text);
        return out;
    }

    Engine engine;
    Input& input;
    UIEventSystem& ui;
};

// The tolerance is for scales such as the square root of 2, which floats cannot hold exactly.
// EXPECT rather than ASSERT lets one failure report all the edges that are off.
void ExpectBox(const Box2& b, Vec2 min, Vec2 max, const std::string& what) {
    EXPECT_NEAR(b.min.x, min.x, 1e-3f) << what;
    EXPECT_NEAR(b.min.y, min.y, 1e-3f) << what;
    EXPECT_NEAR(b.max.x, max.x, 1e-3f) << what;
    EXPECT_NEAR(b.max.y, max.y, 1e-3f) << what;
}

// ---- Layout ----------------------------------------------------------------------------------

TEST_F(UITest, RectsFollowAnchorsPivotsAndTheCanvasScaleAtEachScreenSize) {
    Canvas* canvas = MakeCanvas("Canvas");
    // Stretched with a 20-unit margin; in it, a box hung from the top-left corner.
    SceneObject* panelObj = engine.CreateObject("Panel", &canvas->object());
    Place(panelObj->AddComponent<UIRect>(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -40});
    SceneObject* cornerObj = engine.CreateObject("Corner", panelObj);
    // The pivot is the top-left corner, so that is the point placed 10 in and 10 down from the
    // panel's own corner. With the panel's margin of 20 it lies at (30, H - 30) on a canvas H
    // units high.
    UIRect* corner = Place(cornerObj->AddComponent<UIRect>(), {0, 1}, {0, 1}, {0, 1}, {10, -10}, {100, 50});
    UIRect* centred = Box(&canvas->object(), "Centred", {10, 20}, {200, 100});

    struct Case {
        int w, h;
        float match;
        float scale;  // expected canvas scale
        ScreenMatchMode mode = ScreenMatchMode::MatchWidthOrHeight;
    };
    // Each row sets screen, match and mode together, so no row depends on the one before it. For
    // 2400x1080 the two ratios are 1.875 and 1.5: Expand takes 1.5 and Shrink 1.875.
    const Case cases[] = {
        {1280, 720, 0, 1},                   // the reference resolution
        {2560, 1440, 0, 2},                  // twice as big each way
        {1280, 1440, 1, 2},                  // taller screen, matching the height
        {1280, 1440, 0, 1},                  // the same screen matching the width
        {2560, 720, 0.5f, std::sqrt(2.0f)},  // halfway in log space
        // Expand takes the smaller ratio whatever the match, so the canvas holds the whole reference.
        {2400, 1080, 0.5f, 1.5f, ScreenMatchMode::Expand},  // a phone: 1600x720 units
        {1024, 768, 1, 0.8f, ScreenMatchMode::Expand},      // 4:3: 1280x960 units
        {720, 1280, 0, 0.5625f, ScreenMatchMode::Expand},   // portrait: 1280x2275 units
        // Shrink takes the larger one: the reference holds the whole canvas.
        {2400, 1080, 0, 1.875f, ScreenMatchMode::Shrink},
    };
    for (const Case& c : cases) {
        input.SetScreenSize(c.w, c.h);
        canvas->matchWidthOrHeight = c.match;
        canvas->screenMatchMode = c.mode;
        const std::string what = std::to_string(c.w) + "x" + std::to_string(c.h) + " match " + std::to_string(c.match) +
                                 " mode " + std::to_string(static_cast<int>(c.mode));
        EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4f) << what;
        const float s = canvas->scaleFactor();
        // The canvas's size in its own units follows from the scale: 2560x720 at a scale of about
        // 1.414 is about 1810x509 units. The expected boxes are written in these units and
        // multiplied by the scale for the screen.
        const float W = static_cast<float>(c.w) / s, H = static_cast<float>(c.h) / s;  // canvas units

        ExpectBox(corner->CanvasRect(), {30, H - 80}, {130, H - 30}, what + " corner");
        ExpectBox(corner->ScreenRect(), Vec2(30, H - 80) * s, Vec2(130, H - 30) * s, what + " corner on screen");
        // The box's centre is (10, 20) from the canvas's centre and its size 200x100, so it runs
        // from -90 to 110 across and from -30 to 70 up.
        ExpectBox(centred->ScreenRect(), Vec2(W / 2 - 90, H / 2 - 30) * s, Vec2(W / 2 + 110, H / 2 + 70) * s,
                  what + " centred");
        const Vec2 centre = centred->ScreenCenter();
        EXPECT_NEAR(centre.x, (W / 2 + 10) * s, 1e-3f) << what;
        EXPECT_TRUE(centred->ContainsScreenPoint(centre)) << what;
        EXPECT_TRUE(centred->ContainsScreenPoint(centred->ScreenRect().min)) << what;
        // Lower edges belong to the rectangle and upper edges do not, so a point on the border
        // between two neighbours is in one of them, not both.
        EXPECT_FALSE(centred->ContainsScreenPoint(centred->ScreenRect().max)) << what << ": max edges are outside";
    }

    // A scaled parent scales its children about its pivot.
    input.SetScreenSize(1280, 720);
    canvas->matchWidthOrHeight = 0;
    canvas->screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    // The corner box's offset and size shrink with the panel: 10 units in from the edge become 5,
    // and 100x50 becomes 50x25.
    panelObj->transform().SetLocalScale({0.5f, 0.5f, 1});
    // Panel: 1240x680 about (640, 360) becomes 620x340 from (330, 190).
    ExpectBox(corner->CanvasRect(), {330 + 5, 530 - 5 - 25}, {330 + 5 + 50, 530 - 5}, "under a half-scale panel");
    // Without a canvas above there is no rectangle to be in.
    UIRect* loose = Place(engine.CreateObject("Loose")->AddComponent<UIRect>(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0},
                          {0, 0});
    EXPECT_EQ(loose->canvas(), nullptr);
    EXPECT_FALSE(loose->ContainsScreenPoint({1, 1}));
}

TEST_F(UITest, SetSizeAccountsForStretchedAnchors) {
    Canvas* canvas = MakeCanvas("Canvas");
    SceneObject* o = engine.CreateObject("Bar", &canvas->object());
    UIRect* r = Place(o->AddComponent<UIRect>(), {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 0});
    r->SetSize({1000, 64});
    // Across, the anchors already span the canvas's 1280 units, so sizeDelta holds only the
    // difference, -280. Up, both anchors are at 0 and sizeDelta is the height itself.
    EXPECT_EQ(r->sizeDelta, Vec2(1000 - 1280, 64));
    EXPECT_EQ(r->rectSize(), Vec2(1000, 64));
}

// ---- Hit tests -------------------------------------------------------------------------------

TEST_F(UITest, HitsFollowSortingOrderThenHierarchyAndSkipWhatCannotBeHit) {
    Canvas* back = MakeCanvas("BackCanvas", 0);
    Canvas* front = MakeCanvas("FrontCanvas", 1);
    const Vec2 centre{640, 360};
    Box(&back->object(), "Wall", {0, 0}, {1280, 720})->object().AddComponent<Image>();
    UIRect* card = Box(&front->object(), "Card", {0, 0}, {300, 300});
    card->object().AddComponent<Image>();
    // Two overlapping children of the card: the later sibling is on top of the earlier.
    Box(&card->object(), "Under", {0, 0}, {100, 100})->object().AddComponent<Image>();
    UIRect* over = Box(&card->object(), "Over", {20, 0}, {100, 100});
    over->object().AddComponent<Button>();
    // A label on top that is not a raycast target.
    Box(&card->object(), "Label", {0, 0}, {300, 300})->object().AddComponent<Text>();

    // Three images, a button and a label cover the centre. The label is the last sibling and
    // covers the whole card, yet hits pass through it to the button.
    EXPECT_EQ(HitName(centre), "Over");
    EXPECT_EQ(HitName({600, 360}), "Under");  // only Under reaches this far left
    // x 780 lies on the card, which spans 490 to 790, but beyond Over, which ends at 710.
    EXPECT_EQ(HitName({640 + 140, 360}), "Card") << "children over their parent, parents still hit around them";
    EXPECT_EQ(HitName({20, 20}), "Wall");

    front->sortingOrder = -1;
    EXPECT_EQ(HitName(centre), "Wall") << "the back canvas now sorts in front";
    front->sortingOrder = 1;

    over->object().SetActive(false);
    EXPECT_EQ(HitName(centre), "Under") << "inactive objects are not hit";
    over->object().SetActive(true);

    over->object().GetComponent<Button>()->SetEnabled(false);
    EXPECT_EQ(HitName(centre), "Under") << "a disabled button is not a target";
    over->object().GetComponent<Button>()->SetEnabled(true);

    // Stays off for the rest of the test; from here the card's own image no longer stops a hit.
    card->object().GetComponent<Image>()->raycastTarget = false;
    EXPECT_EQ(HitName({640 + 140, 360}), "Wall") << "an image with raycastTarget off lets hits through";

    // A group that does not block hides its whole subtree, so hits reach the back canvas.
    CanvasGroup* group = card->object().AddComponent<CanvasGroup>();
    group->blocksRaycasts = false;
    EXPECT_EQ(HitName(centre), "Wall");
    // A group that ignores its parents brings its own subtree back.
    CanvasGroup* own = over->object().AddComponent<CanvasGroup>();
    own->ignoreParentGroups = true;
    EXPECT_EQ(HitName(centre), "Over");
    // The button's own group still blocks raycasts, but the card's group above it does not, and
    // one such group in the chain is enough to let hits through.
    own->ignoreParentGroups = false;
    EXPECT_EQ(HitName(centre), "Wall");
    group->SetEnabled(false);
    EXPECT_EQ(HitName(centre), "Over") << "a disabled group does nothing";
}

TEST_F(UITest, GroupsMultiplyAlphaAndStopAtIgnoreParentGroups) {
    Canvas* canvas = MakeCanvas("Canvas");
    CanvasGroup* outer = canvas->object().AddComponent<CanvasGroup>();
    outer->alpha = 0.5f;
    outer->interactable = false;
    UIRect* panel = Box(&canvas->object(), "Panel", {0, 0}, {100, 100});
    CanvasGroup* inner = panel->object().AddComponent<CanvasGroup>();
    inner->alpha = 0.5f;
    Text* label = Box(&panel->object(), "Label", {0, 0}, {50, 50})->object().AddComponent<Text>();
    label->color.a = 0.8f;
    EXPECT_FLOAT_EQ(label->EffectiveAlpha(), 0.8f * 0.5f * 0.5f);
    // The inner group leaves interactable alone, so the false comes from the outer one: the flag
    // holds only if every group that counts allows it, while alphas multiply, here to 0.8 * 0.5 *
    // 0.5 = 0.2.
    EXPECT_FALSE(CanvasGroup::EffectOn(label->object()).interactable);
    // Cuts off the outer group, for its alpha and its interactable flag alike. The label keeps 0.8
    // * 0.5 = 0.4.
    inner->ignoreParentGroups = true;
    EXPECT_FLOAT_EQ(label->EffectiveAlpha(), 0.8f * 0.5f);
    EXPECT_TRUE(CanvasGroup::EffectOn(label->object()).interactable);
}

// ---- Clicks ----------------------------------------------------------------------------------

TEST_F(UITest, AClickNeedsDownAndUpOnTheSameInteractableButton) {
    Canvas* canvas = MakeCanvas("Canvas");
    int clicks = 0;
    Button* play = MakeButton(&canvas->object(), "Play", {0, 0}, {200, 100}, &clicks);
    const Vec2 on{640, 360}, off{100, 100};

    Tap(on);
    EXPECT_EQ(clicks, 1) << "a tap on the button";

    struct Case {
        const char* what;
        Vec2 down, up;
    };
    // The finger moves in a frame of its own, so the event system has seen it at the new place
    // before it lifts. Both orders must leave the count at 1.
    for (const Case& c : {Case{"down on it, up elsewhere", on, off}, Case{"down elsewhere, up on it", off, on}}) {
        input.TouchBegin(0, c.down);
        Frames();
        input.TouchMove(0, c.up);
        Frames();
        input.TouchEnd(0, c.up);
        Frames();
        EXPECT_EQ(clicks, 1) << c.what;
    }

    input.TouchBegin(0, on);
    Frames();
    // The touch ends over the button it began on, just as in a tap; only the cancel makes the
    // difference.
    input.TouchCancel(0);
    Frames();
    EXPECT_EQ(clicks, 1) << "a canceled touch is no click";

    play->interactable = false;
    Tap(on);
    EXPECT_EQ(clicks, 1) << "a non-interactable button";
    play->interactable = true;

    CanvasGroup* group = canvas->object().AddComponent<CanvasGroup>();
    group->interactable = false;
    Tap(on);
    EXPECT_EQ(clicks, 1) << "under a non-interactable group";
    group->interactable = true;

    // The mouse clicks as pointer -1 when it is not standing in for a finger.
    input.SetMouse(on);
    input.SetMouseButton(0, true);
    Frames();
    input.SetMouseButton(0, false);
    Frames();
    // The second click of the whole test, after the first tap; the attempts in between added
    // nothing.
    EXPECT_EQ(clicks, 2) << "a mouse click";
}

TEST_F(UITest, APressedButtonEasesIntoItsPressedLookAndBackFromWhereItWas) {
    Canvas* canvas = MakeCanvas("Canvas");
    Button* b = MakeButton(&canvas->object(), "Play", {0, 0}, {200, 100}, nullptr);
    const Vec2 on{640, 360};
    EXPECT_EQ(b->pressAmount(), 0.0f);

    input.TouchBegin(0, on);
    Frames(2);  // the press lands in the first; one frame of time has gone by after the second
    const float afterOneFrame = b->pressAmount();
    EXPECT_GT(afterOneFrame, 0.0f);
    EXPECT_LT(afterOneFrame, 1.0f) << "eases in, no jump";
    // The cast drops any fraction of a frame, and the extra frame makes up for it: 5.4 frames
    // would become 5 + 1 = 6. The ease must then sit at exactly 1, not near it or beyond.
    Frames(static_cast<int>(Button::kPressIn / kDt) + 1);
    EXPECT_EQ(b->pressAmount(), 1.0f) << "held";

    // At time scale 0 scaled time stands still, so the release can only ease out if the button
    // counts unscaled time.
    engine.time().timeScale = 0;  // a paused game's buttons still answer
    input.TouchEnd(0, on);
    Frames(2);
    const float released = b->pressAmount();
    EXPECT_LT(released, 1.0f);
    EXPECT_GT(released, 0.5f) << "eases out, slower than in";
    Frames(static_cast<int>(Button::kPressOut / kDt) + 1);
    EXPECT_EQ(b->pressAmount(), 0.0f) << "back up";
    engine.time().timeScale = 1;

    // A tap shorter than the ease-in goes back from where it got to, not from fully pressed.
    input.TouchBegin(0, on);
    Frames(2);
    const float reached = b->pressAmount();
    // The check after the release means something only if the press was cut short well before
    // full, so the test stops here if it was not.
    ASSERT_LT(reached, 0.5f);
    input.TouchEnd(0, on);
    Frames(2);
    EXPECT_GT(b->pressAmount(), 0.0f);
    EXPECT_LT(b->pressAmount(), 0.6f) << "a release from fully held would still be near 1";

    // Presses that must leave no pressed look behind.
    const auto nothing = [] {};
    // `before` runs ahead of the touch and `whileHeld` while the finger is down, so one loop
    // covers buttons that are refused a press and buttons that lose one.
    struct Case {
        const char* what;
        std::function<void()> before, whileHeld;
    };
    const Case cases[] = {
        {"switched off while held", nothing, [&] { b->object().SetActive(false); }},
        {"not interactable", [&] { b->interactable = false; }, nothing},
    };
    for (const Case& c : cases) {
        // Half a second for the earlier press to ease out, so that the zeros below say something
        // about this case alone.
        Frames(30);
        c.before();
        input.TouchBegin(0, on);
        Frames(10);
        c.whileHeld();
        // Read with no frame in between: switching the object off must drop the pressed look at
        // once, not ease it out.
        EXPECT_EQ(b->pressAmount(), 0.0f) << c.what;
        input.TouchEnd(0, on);
        Frames();
        // The finger lifted while the button was off, so a press remembered across the switch
        // would show up again here.
        b->object().SetActive(true);
        b->interactable = true;
        EXPECT_EQ(b->pressAmount(), 0.0f) << c.what << ", then back";
    }
}

TEST_F(UITest, RemovingListenersLeavesTheSceneEntries) {
    Canvas* canvas = MakeCanvas("Canvas");
    int clicks = 0;
    Button* b = MakeButton(&canvas->object(), "Play", {0, 0}, {200, 100}, &clicks);
    auto* probe = engine.CreateObject("Listener")->AddComponent<test::Probe>();
    ASSERT_NE(probe->type(), nullptr);
    // A scene entry names its target by id and an operation by name, as scene data does, whereas
    // AddListener takes a function. The two kinds are kept apart, and only the functions are
    // cleared further down.
    b->onClick.AddEntry(EventEntry{probe->id(), &engine.objects(), probe->type()->FindOp("Ping"), {}});

    Tap({640, 360});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(probe->pings, 1);
    b->onClick.RemoveAllListeners();
    Tap({640, 360});
    EXPECT_EQ(clicks, 1);
    // The second tap still reaches the scene entry, so pings goes to 2 while clicks stays at 1.
    EXPECT_EQ(probe->pings, 2);
    b->Press();
    EXPECT_EQ(probe->pings, 3) << "Press works as a click does";
}

// ---- Handlers, drags, bubbling ---------------------------------------------------------------

TEST_F(UITest, DragPastTheThresholdThenDropOnAnotherObject) {
    Canvas* canvas = MakeCanvas("Canvas");
    Lines events;
    // Each object needs both parts: the Image makes it something a touch can hit, and the probe
    // handles the events and notes them.
    auto make = [&](const char* name, Vec2 pos) {
        UIRect* r = Box(&canvas->object(), name, pos, {100, 100});
        r->object().AddComponent<Image>();
        r->object().AddComponent<PointerProbe>()->out = &events;
    };
    make("Source", {-200, 0});
    make("Slot", {200, 0});
    const Vec2 source{440, 360}, slot{840, 360};

    input.TouchBegin(0, source);
    Frames();
    // Two pixels short of the threshold: the finger has moved, but it is still a press and not yet
    // a drag.
    input.TouchMove(0, source + Vec2(UIEventSystem::kDragThreshold - 2, 0));
    Frames();
    EXPECT_EQ(events, (Lines{"Source.Enter", "Source.Down"})) << "no drag before the threshold";
    input.TouchMove(0, slot);
    Frames();
    input.TouchMove(0, slot + Vec2(5, 5));
    Frames();
    input.TouchEnd(0, slot + Vec2(5, 5));
    Frames();
    // In the frame that crosses the threshold, hover changes first, then the drag begins and its
    // first Drag follows at once. On release the source hears Up before the slot hears Drop, and
    // EndDrag comes after that. There is no Click, since the finger lifted over another object.
    EXPECT_EQ(events, (Lines{"Source.Enter", "Source.Down", "Source.Exit", "Slot.Enter", "Source.BeginDrag",
                             "Source.Drag", "Source.Drag", "Source.Up", "Slot.Drop", "Source.EndDrag", "Slot.Exit"}));

    // A drag that is canceled ends without a drop.
    events.clear();
    input.TouchBegin(1, source);
    Frames();
    input.TouchMove(1, slot);
    Frames();
    input.TouchCancel(1);
    Frames();
    // One move gives one Drag. The source still hears Up and EndDrag after the cancel, so a
    // handler can clean up in the same place either way; only Drop is left out.
    EXPECT_EQ(events, (Lines{"Source.Enter", "Source.Down", "Source.Exit", "Slot.Enter", "Source.BeginDrag",
                             "Source.Drag", "Source.Up", "Source.EndDrag", "Slot.Exit"}));
}

TEST_F(UITest, EventsBubbleToTheNearestParentWithAHandler) {
    Canvas* canvas = MakeCanvas("Canvas");
    Lines events;
    UIRect* card = Box(&canvas->object(), "Card", {0, 0}, {300, 300});
    // The card has a probe but no graphic, so it is not hit itself. The touch lands on the icon,
    // which handles nothing, and each event climbs to the card.
    card->object().AddComponent<PointerProbe>()->out = &events;
    Box(&card->object(), "Icon", {0, 0}, {50, 50})->object().AddComponent<Image>();
    Tap({640, 360});
    EXPECT_EQ(events, (Lines{"Card.Enter", "Card.Down", "Card.Up", "Card.Click", "Card.Exit"}));

    // A button in between takes the click and the parent hears nothing of it but the hover.
    events.clear();
    int clicks = 0;
    UIRect* inner = Box(&card->object(), "Inner", {100, 100}, {50, 50});
    inner->object().AddComponent<Button>()->onClick.AddListener([&] { ++clicks; });
    // The inner button's centre is (100, 100) from the card's, so at (740, 460) on the screen,
    // clear of the icon.
    Tap({740, 460});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(events, (Lines{"Card.Enter", "Card.Exit"}))
        << "the button takes the down, up and click; hover still reaches every object entered";
}

TEST_F(UITest, IsPointerOverUIWhileDownAndInTheFrameItLifts) {
    Canvas* canvas = MakeCanvas("Canvas");
    MakeButton(&canvas->object(), "Play", {0, 0}, {200, 100}, nullptr);
    OverProbe* probe = engine.CreateObject("Camera")->AddComponent<OverProbe>();

    input.TouchBegin(0, {640, 360});
    Frames();
    Frames();
    input.TouchEnd(0, {640, 360});
    Frames();
    Frames();
    input.TouchBegin(0, {10, 10});  // on no UI
    Frames();
    input.TouchEnd(0, {10, 10});
    Frames();
    // One answer per frame: touched, held, lifted, gone, then two frames for a touch on empty
    // screen. The first is already true, so pointers are brought up to date before scripts get
    // OnFrame. The third lets a script that looks at the lifting touch still see that it belonged
    // to the UI.
    EXPECT_EQ(probe->seen, (std::vector<bool>{true, true, true, false, false, false}));

    EXPECT_FALSE(ui.IsPointerOverUI(PointerSink::kMousePointer));
    input.SetMouse({640, 360});
    Frames();
    EXPECT_TRUE(ui.IsPointerOverUI(PointerSink::kMousePointer)) << "the mouse hovers without a press";
    EXPECT_FALSE(ui.IsPointerOverUI(7)) << "a finger never seen";
}

// ---- Slider ----------------------------------------------------------------------------------

TEST_F(UITest, SliderClampsRoundsAndReportsOnlyChanges) {
    Canvas* canvas = MakeCanvas("Canvas");
    UIRect* r = Box(&canvas->object(), "Volume", {0, 0}, {400, 40});
    Slider* s = r->object().AddComponent<Slider>();
    std::vector<float> heard;
    s->valueListeners.AddListener([&](float v) { heard.push_back(v); });
    auto* probe = engine.CreateObject("Listener")->AddComponent<test::Probe>();
    // Code listeners and scene entries are two separate channels; the checks below want both to
    // hear the same changes.
    s->onValueChanged.AddEntry(EventEntry{probe->id(), &engine.objects(), probe->type()->FindOp("Ping"), {}});

    struct Case {
        float min, max;
        bool whole;
        float set, expect;
    };
    // Whole numbers stay inside the range: for 0.5 to 2.5, a value of 9 gives 2, the largest whole
    // number that fits, and -9 gives 1. With min above max, the range runs between the two all the
    // same.
    const Case cases[] = {
        {0, 10, false, 3.25f, 3.25f}, {0, 10, false, -4, 0},  {0, 10, false, 12, 10},
        {0, 10, true, 3.6f, 4},       {0, 10, true, 3.4f, 3}, {0.5f, 2.5f, true, 9, 2},
        {0.5f, 2.5f, true, -9, 1},    {10, 0, false, 5, 5},   {10, 0, false, 11, 10},
    };
    for (const Case& c : cases) {
        s->minValue = c.min;
        s->maxValue = c.max;
        s->wholeNumbers = c.whole;
        // Starts each row from its own minimum, so the value left by the row before cannot pass
        // for the result.
        s->SetValueWithoutNotify(c.min);
        s->SetValue(c.set);
        EXPECT_FLOAT_EQ(s->value, c.expect) << c.min << ".." << c.max << (c.whole ? " whole " : " ") << c.set;
    }

    s->minValue = 0;
    s->maxValue = 10;
    s->wholeNumbers = false;
    s->SetValueWithoutNotify(5);
    // The rows above also told the listeners about their changes, so both records start again from
    // nothing.
    heard.clear();
    probe->pings = 0;
    s->SetValue(7);
    s->SetValue(7);
    s->SetValue(99);
    // 99 was already cut to 10, so setting 10 changes nothing and is not reported. Of the four
    // calls only the first and third count.
    s->SetValue(10);
    EXPECT_EQ(heard, (std::vector<float>{7, 10})) << "once per change, with the clamped value";
    EXPECT_EQ(probe->pings, 2);

    // A press a quarter of the way along sets a quarter of the range; dragging follows.
    heard.clear();
    // The slider is 400 wide around x 640, so it starts at 440. A press 100 further on is 100 /
    // 400 of the way along, or 2.5 out of 10.
    input.TouchBegin(0, {440 + 100, 360});
    Frames();
    EXPECT_FLOAT_EQ(s->value, 2.5f);
    input.TouchMove(0, {440 + 300, 370});
    Frames();
    EXPECT_FLOAT_EQ(s->value, 7.5f);
    // The finger is far off the slider, but the drag still belongs to it and the value stops at
    // the maximum.
    input.TouchMove(0, {2000, 370});  // past the end
    Frames();
    input.TouchEnd(0, {2000, 370});
    Frames();
    EXPECT_FLOAT_EQ(s->value, 10);
    EXPECT_EQ(heard, (std::vector<float>{2.5f, 7.5f, 10}));

    s->interactable = false;
    // On the left edge, where an interactable slider would drop to 0, so a value still at 10 shows
    // that the press was ignored.
    input.TouchBegin(0, {440, 360});
    Frames();
    input.TouchEnd(0, {440, 360});
    Frames();
    EXPECT_FLOAT_EQ(s->value, 10) << "not interactable";
}

// ---- Input field -----------------------------------------------------------------------------

TEST_F(UITest, InputFieldCountsUtf16UnitsAndEndsOnReturn) {
    Canvas* canvas = MakeCanvas("Canvas");
    UIRect* r = Box(&canvas->object(), "Name", {0, 0}, {400, 60});
    InputField* f = r->object().AddComponent<InputField>();
    Lines values, ended;
    f->valueListeners.AddListener([&](const std::string& t) { values.push_back(t); });
    f->endEditListeners.AddListener([&](const std::string& t) { ended.push_back(t); });

    input.TypeText("ignored");  // not focused yet
    Frames();
    EXPECT_EQ(f->text, "");

    Tap({640, 360});
    ASSERT_TRUE(f->isFocused());
    // Four bytes of UTF-8, one character, but two UTF-16 code units; with the "a" the length is 3.
    input.TypeText("a\xF0\x9F\x98\x80");  // "a" and U+1F600, a surrogate pair
    Frames();
    EXPECT_EQ(f->text, "a\xF0\x9F\x98\x80");
    EXPECT_EQ(f->length(), 3);

    PressKey(KeyCode::Backspace);
    EXPECT_EQ(f->length(), 2) << "one code unit went: half of the pair is left";
    EXPECT_EQ(f->text, "a\xEF\xBF\xBD") << "the lone half reads as U+FFFD";
    PressKey(KeyCode::Backspace);
    EXPECT_EQ(f->text, "a");
    EXPECT_EQ(f->length(), 1);
    PressKey(KeyCode::Backspace);
    PressKey(KeyCode::Backspace);  // on an empty field: no change, no event
    EXPECT_EQ(f->text, "");
    // One entry for each real change: the typed text and three deletions. The fourth Backspace
    // found the field empty and added nothing.
    EXPECT_EQ(values, (Lines{"a\xF0\x9F\x98\x80", "a\xEF\xBF\xBD", "a", ""}));
    EXPECT_TRUE(ended.empty());

    input.TypeText("Bo");
    Frames();
    PressKey(KeyCode::Return);
    EXPECT_FALSE(f->isFocused());
    EXPECT_EQ(ended, Lines{"Bo"});
    input.TypeText("x");
    Frames();
    EXPECT_EQ(f->text, "Bo") << "typing after the edit ended";

    // A press elsewhere also ends the edit.
    Tap({640, 360});
    ASSERT_TRUE(f->isFocused());
    Tap({10, 10});
    EXPECT_FALSE(f->isFocused());
    // The second entry is the same text again: ending an edit is reported even when nothing was
    // typed during it.
    EXPECT_EQ(ended, (Lines{"Bo", "Bo"}));
}

TEST_F(UITest, InputFieldLimitCountsCodeUnitsAndKeepsPairsWhole) {
    Canvas* canvas = MakeCanvas("Canvas");
    InputField* f = Box(&canvas->object(), "Code", {0, 0}, {400, 60})->object().AddComponent<InputField>();
    f->characterLimit = 4;
    // Focuses the field without a tap, so the typing below reaches it.
    f->ActivateInputField();
    ASSERT_TRUE(f->isFocused());
    input.TypeText("ab\xF0\x9F\x98\x80");
    Frames();
    // Two letters and one pair fill the limit exactly, 1 + 1 + 2 = 4.
    EXPECT_EQ(f->length(), 4);
    input.TypeText("c");
    Frames();
    EXPECT_EQ(f->text, "ab\xF0\x9F\x98\x80") << "full";

    // Writes the field directly instead of calling SetText, so the length must be worked out from
    // the text as it stands now, not from what was last typed.
    f->text = "xyz";  // set by a script
    EXPECT_EQ(f->length(), 3);
    input.TypeText("\xF0\x9F\x98\x80");
    Frames();
    // Three of the four units are taken and the pair needs two, so it is refused whole instead of
    // being cut in half.
    EXPECT_EQ(f->text, "xyz") << "a pair does not fit in one unit";
    f->SetText("123456");
    EXPECT_EQ(f->text, "1234");
}

// ---- Layout group ----------------------------------------------------------------------------

TEST_F(UITest, HorizontalLayoutGroupPlacesActiveChildrenInARow) {
    Canvas* canvas = MakeCanvas("Canvas");
    UIRect* row = Box(&canvas->object(), "Row", {0, 0}, {400, 100});
    auto* group = row->object().AddComponent<HorizontalLayoutGroup>();
    group->spacing = 10;
    // Left, right, top, bottom: 20 off the left and 5 off the top leave 380x95 of the row's
    // 400x100.
    group->padding = {20, 0, 5, 0};
    UIRect* a = Box(&row->object(), "A", {123, 45}, {50, 40});
    UIRect* hidden = Box(&row->object(), "Hidden", {0, 0}, {70, 40});
    // An inactive child gets neither room nor spacing, so B follows A directly, 50 + 10 after A's
    // left edge.
    hidden->object().SetActive(false);
    UIRect* b = Box(&row->object(), "B", {0, 0}, {100, 60});
    b->pivot = {0, 0};  // the pivot does not change where it goes
    b->object().AddComponent<Text>();

    struct Case {
        TextAnchor align;
        float ax, bx;  // left edges from the row's left
        float ay, by;  // bottom edges from the row's bottom
    };
    // Inside the padding: 380 wide from x 20, 95 high from y 0. The row is 50 + 10 + 100 = 160 wide.
    const Case cases[] = {
        {TextAnchor::UpperLeft, 20, 80, 55, 35},
        {TextAnchor::MiddleCenter, 130, 190, 27.5f, 17.5f},
        {TextAnchor::LowerRight, 240, 300, 0, 0},
    };
    for (const Case& c : cases) {
        group->childAlignment = c.align;
        Frames();  // laid out in the late phase
        const Vec2 origin = row->CanvasRect().min;
        const std::string what = "alignment " + std::to_string(static_cast<int>(c.align));
        ExpectBox(a->CanvasRect(), origin + Vec2(c.ax, c.ay), origin + Vec2(c.ax + 50, c.ay + 40), what + " A");
        ExpectBox(b->CanvasRect(), origin + Vec2(c.bx, c.by), origin + Vec2(c.bx + 100, c.by + 60), what + " B");
    }
}

TEST_F(UITest, VerticalLayoutGroupStacksActiveChildrenFromTheTop) {
    Canvas* canvas = MakeCanvas("Canvas");
    UIRect* column = Box(&canvas->object(), "Column", {0, 0}, {400, 100});
    auto* group = column->object().AddComponent<VerticalLayoutGroup>();
    group->spacing = 10;
    group->padding = {20, 0, 5, 0};
    UIRect* a = Box(&column->object(), "A", {123, 45}, {50, 30});
    UIRect* hidden = Box(&column->object(), "Hidden", {0, 0}, {70, 40});
    hidden->object().SetActive(false);
    UIRect* b = Box(&column->object(), "B", {0, 0}, {100, 40});

    struct Case {
        TextAnchor align;
        float ax, bx;  // left edges from the column's left
        float ay, by;  // bottom edges from the column's bottom
    };
    // Inside the padding: 380 wide from x 20, 95 high from y 0. The column is 30 + 10 + 40 = 80 high.
    const Case cases[] = {
        {TextAnchor::UpperLeft, 20, 20, 65, 15},
        {TextAnchor::MiddleCenter, 185, 160, 57.5f, 7.5f},
        {TextAnchor::LowerRight, 350, 300, 50, 0},
    };
    for (const Case& c : cases) {
        group->childAlignment = c.align;
        Frames();
        const Vec2 origin = column->CanvasRect().min;
        const std::string what = "alignment " + std::to_string(static_cast<int>(c.align));
        ExpectBox(a->CanvasRect(), origin + Vec2(c.ax, c.ay), origin + Vec2(c.ax + 50, c.ay + 30), what + " A");
        ExpectBox(b->CanvasRect(), origin + Vec2(c.bx, c.by), origin + Vec2(c.bx + 100, c.by + 40), what + " B");
    }
}

TEST_F(UITest, AFittedColumnGrowsAndShrinksWithItsChildrenFromItsTopEdge) {
    Canvas* canvas = MakeCanvas("Canvas");
    UIRect* list = Box(&canvas->object(), "List", {0, 100}, {300, 50});
    // The fitted size changes the height around the pivot, so with the pivot at the top all growth
    // and shrinking happens at the bottom edge.
    list->pivot = {0.5f, 1};  // the top edge stays put
    auto* group = list->object().AddComponent<VerticalLayoutGroup>();
    group->spacing = 4;
    group->padding = {0, 0, 10, 6};
    group->fitToChildren = true;
    std::vector<UIRect*> entries;
    for (int i = 0; i < 6; ++i) entries.push_back(Box(&list->object(), "Entry" + std::to_string(i), {0, 0}, {280, 40}));
    Frames();
    // Taken after the first layout, to compare with once entries have gone.
    const float top = list->CanvasRect().max.y;
    // Top padding, six entries, five gaps and bottom padding: 10 + 240 + 20 + 6 = 276. Gaps lie
    // only between entries, never before the first or after the last.
    EXPECT_FLOAT_EQ(list->rectSize().y, 10 + 6 * 40 + 5 * 4 + 6);
    EXPECT_FLOAT_EQ(entries[5]->CanvasRect().min.y, list->CanvasRect().min.y + 6)
        << "the last entry sits on the padding";

    entries[5]->object().SetActive(false);
    entries[4]->object().SetActive(false);
    Frames();
    // Four entries have three gaps between them: 10 + 160 + 12 + 6 = 188.
    EXPECT_FLOAT_EQ(list->rectSize().y, 10 + 4 * 40 + 3 * 4 + 6);
    EXPECT_FLOAT_EQ(list->CanvasRect().max.y, top);
    for (UIRect* e : entries) e->object().SetActive(false);
    Frames();
    EXPECT_FLOAT_EQ(list->rectSize().y, 16) << "an empty list keeps its padding";

    // A column stretched over its parent's height cannot also fit its children: it says so once.
    UIRect* stretched = Place(engine.CreateObject("Stretched", &canvas->object())->AddComponent<UIRect>(), {0, 0},
                              {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto* other = stretched->object().AddComponent<VerticalLayoutGroup>();
    other->fitToChildren = true;
    Box(&stretched->object(), "Child", {0, 0}, {10, 10});
    // Fitting would have to change a height that the anchors take from the parent, so the size
    // must come through the frames untouched. Several frames are run to show that the message is
    // not logged again each time.
    const Vec2 before = stretched->rectSize();
    Frames(3);
    EXPECT_EQ(stretched->rectSize(), before);
    EXPECT_EQ(engine.log().Count("'Stretched': fitToChildren needs anchors that do not stretch along its column; its "
                                 "size is left as it is"),
              1u);
}

// ---- Sprites ---------------------------------------------------------------------------------

TEST_F(UITest, NativeSizeComesFromThePngAndBadSpritesNameTheFile) {
    Canvas* canvas = MakeCanvas("Canvas");
    Image* img = Box(&canvas->object(), "Icon", {0, 0}, {1, 1})->object().AddComponent<Image>();
    img->sprite = "ui_test_24x16";
    ASSERT_TRUE(img->SetNativeSize());
    EXPECT_EQ(img->object().GetComponent<UIRect>()->rectSize(), Vec2(24, 16));

    // preserveAspect draws the largest box of the sprite's shape centred in the rectangle.
    UIRect* rect = img->object().GetComponent<UIRect>();
    // 48x48 around (640, 360). The sprite is 24x16, so keeping its shape at the full width of 48
    // gives a height of 32, with 8 units left free above and below.
    rect->sizeDelta = {48, 48};
    ExpectBox(img->DrawScreenRect(), {616, 336}, {664, 384}, "stretched");
    img->preserveAspect = true;
    ExpectBox(img->DrawScreenRect(), {616, 344}, {664, 376}, "aspect kept");
    // Back to the native size, which the failing sprites below must leave alone.
    rect->sizeDelta = {24, 16};

    SpriteCache& sprites = engine.Service<SpriteCache>();
    // The image names the sprite without its extension and this call adds it; both must find the
    // same picture.
    const SpriteInfo* info = sprites.Find("ui_test_24x16.png");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->width, 24);
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    std::string error;
    ASSERT_TRUE(sprites.LoadPixels("ui_test_24x16", rgba, w, h, error)) << error;
    // Four bytes a pixel. An ASSERT, because the first pixel is read by index right after it.
    ASSERT_EQ(rgba.size(), 24u * 16u * 4u);
    EXPECT_EQ((std::vector<uint8_t>{rgba[0], rgba[1], rgba[2], rgba[3]}), (std::vector<uint8_t>{255, 128, 0, 255}));

    const std::string root = std::string(KINHOLD_SOURCE_DIR) + "/content/sprites/";
    struct Case {
        const char* name;
        std::string expectStart;  // the line starts so, and names the file
    };
    // For the missing file only the start of the message is fixed, since the reason comes after
    // it; the broken one must also give the path and say that the PNG is broken.
    const Case cases[] = {
        {"ui_test_missing", "sprite 'ui_test_missing': "},
        {"ui_test_broken", "sprite 'ui_test_broken': " + root + "ui_test_broken.png: broken PNG"},
    };
    for (const Case& c : cases) {
        engine.log().Clear();
        img->sprite = c.name;
        EXPECT_FALSE(img->SetNativeSize()) << c.name;
        EXPECT_EQ(img->object().GetComponent<UIRect>()->rectSize(), Vec2(24, 16)) << "size kept: " << c.name;
        const Lines errors = Errors();
        // The cache logs its own line first. The image then adds one that gives its path in the
        // scene and repeats the cache's message, so the log tells both which file failed and who
        // asked for it.
        ASSERT_EQ(errors.size(), 2u) << c.name;  // the cache's line and the image's
        // `rfind` with position 0 can match only at the very start, which makes this a test for a
        // prefix.
        EXPECT_EQ(errors[0].rfind(c.expectStart, 0), 0u) << errors[0];
        EXPECT_NE(errors[0].find(root + c.name + ".png"), std::string::npos) << errors[0];
        EXPECT_NE(errors[1].find("Image on 'Canvas/Icon': " + c.expectStart), std::string::npos) << errors[1];
        // Asked again: the answer is kept and the cache does not log it twice.
        engine.log().Clear();
        std::string again;
        // A failure is remembered as well: the caller gets null and the same message again, but
        // the log stays empty.
        EXPECT_EQ(sprites.Find(c.name, &again), nullptr);
        EXPECT_EQ(again.rfind(c.expectStart, 0), 0u);
        EXPECT_TRUE(Errors().empty());
    }
}

TEST_F(UITest, AMissingSpriteIsReportedWhenTheImageComesOnNotFirstWhenDrawn) {
    Canvas* canvas = MakeCanvas("Canvas");
    SceneObject* holder = engine.CreateObject("Holder", &canvas->object());
    // Off before the image is added, so the image cannot come on until its sprite name is set.
    holder->SetActive(false);
    Image* img = Box(holder, "Icon", {0, 0}, {10, 10})->object().AddComponent<Image>();
    img->sprite = "ui_test_never_there";
    engine.log().Clear();
    // No frame runs before the errors are counted, so the line must come from switching the object
    // on, not from drawing.
    holder->SetActive(true);
    const Lines errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("sprite 'ui_test_never_there': ", 0), 0u) << errors[0];
    // Said once, however often it comes on again.
    holder->SetActive(false);
    holder->SetActive(true);
    // The log was not cleared in between, so 1 means that coming on again added nothing.
    EXPECT_EQ(Errors().size(), 1u);
}

// ---- Input scripts ---------------------------------------------------------------------------

TEST_F(UITest, InputScriptTapsAButtonByPath) {
    Canvas* canvas = MakeCanvas("Canvas");
    SceneObject* panel = &Box(&canvas->object(), "Panel", {0, 0}, {1280, 720})->object();
    panel->AddComponent<Image>();
    int clicks = 0;
    MakeButton(panel, "Play", {300, -200}, {160, 80}, &clicks);
    SceneObject* bare = engine.CreateObject("Bare", panel);  // no UIRect

    const std::optional<Vec2> p = ui.ScreenPointOf("Canvas/Panel/Play");
    ASSERT_TRUE(p.has_value());
    // The panel fills the canvas, so the button's centre is (640 + 300, 360 - 200).
    EXPECT_EQ(*p, Vec2(940, 160));
    // An object without a UIRect has no place to tap, and the answer is as empty as for a path
    // that leads nowhere.
    EXPECT_FALSE(ui.ScreenPointOf("Canvas/Panel/Bare").has_value());
    EXPECT_FALSE(ui.ScreenPointOf("Canvas/Nowhere").has_value());
    bare->SetActive(false);

    std::string error;
    ASSERT_TRUE(LoadInputScriptFromString(engine, R"([{"kind": "tap", "frame": 0, "path": "Canvas/Panel/Play"}])",
                                          "tap.json", error))
        << error;
    // Loading only queues the tap; frames have to run for it to be pressed and released.
    Frames(3);
    EXPECT_EQ(clicks, 1);

    panel->FindChild("Play")->SetActive(false);
    EXPECT_FALSE(ui.ScreenPointOf("Canvas/Panel/Play").has_value()) << "inactive";
}

// ---- Scene data ------------------------------------------------------------------------------

TEST_F(UITest, SceneDataNamesEveryUIField) {
    SceneDocument doc;
    doc.path = "ui.json";
    doc.text = R"({"objects":[
      {"id":"canvas","name":"Canvas","components":[
        {"type":"Canvas","fields":{"referenceResolution":[640,360],"matchWidthOrHeight":1,"sortingOrder":3}},
        {"type":"CanvasGroup","fields":{"alpha":0.5,"interactable":true,"blocksRaycasts":true,"ignoreParentGroups":false}}],
       "children":[
        {"id":"row","name":"Row","components":[
          {"type":"UIRect","fields":{"anchorMin":[0,0],"anchorMax":[1,0],"pivot":[0.5,0],"anchoredPosition":[0,10],"sizeDelta":[0,80]}},
          {"type":"HorizontalLayoutGroup","fields":{"spacing":4,"padding":{"left":8,"right":8,"top":2,"bottom":2},"childAlignment":"MiddleCenter"}}],
         "children":[
          {"id":"play","name":"Play","components":[
            {"type":"UIRect","fields":{"sizeDelta":[120,60]}},
            {"type":"Image","fields":{"sprite":"ui_test_24x16","color":[1,0.5,0,1],"raycastTarget":true,"preserveAspect":true}},
            {"type":"Button","fields":{"interactable":true,"onClick":[{"target":"#pop:Tween","call":"Restart","arg":"pop"}]}},
            {"type":"Tween","fields":{"id":"pop","kind":"PunchScale","duration":0.2,"strength":0.1,"delay":0,"fromAlpha":-1,"toAlpha":0,"playOnEnable":false}}]},
          {"id":"pop","name":"Pop","components":[{"type":"UIRect","fields":{}},
            {"type":"Tween","fields":{"id":"pop","kind":"ScaleIn"}}]},
          {"name":"Label","components":[
            {"type":"UIRect","fields":{}},
            {"type":"RichText","fields":{"text":"<b>Hi</b>","fontSize":28,"alignment":"MiddleCenter","color":[1,1,1,1]}}]},
          {"name":"Volume","components":[{"type":"UIRect","fields":{}},
            {"type":"Slider","fields":{"minValue":0,"maxValue":10,"wholeNumbers":true,"value":42,"onValueChanged":[]}}]},
          {"name":"Name","components":[{"type":"UIRect","fields":{}},
            {"type":"InputField","fields":{"text":"abcdef","characterLimit":3,"onValueChanged":[],"onEndEdit":[]}}]}]}]}]})";
    std::string error;
    ASSERT_TRUE(ParseSceneText(doc, error)) << error;
    std::vector<SceneObject*> roots;
    ASSERT_TRUE(BuildSceneObjects(engine, doc, roots, error)) << error;
    // The objects are parsed and built first and come on only here, all together, so references
    // between them, such as the button's entry that points at a later sibling, can be found
    // whatever their order in the text.
    engine.ActivateStagedRoots(*engine.activeScene(), roots);
    Frames();

    auto* canvas = engine.FindByPath("Canvas")->GetComponent<Canvas>();
    // 1280 / 640 and 720 / 360 are both 2, so the scale is 2 whatever the match.
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 2);
    auto* label = engine.FindByPath("Canvas/Row/Label")->GetComponent<RichText>();
    EXPECT_EQ(label->PlainText(), "Hi");
    EXPECT_EQ(label->alignment, TextAnchor::MiddleCenter);
    // The label's own alpha is 1; the half comes from the group on the canvas, two levels up.
    EXPECT_FLOAT_EQ(label->EffectiveAlpha(), 0.5f);
    EXPECT_FLOAT_EQ(engine.FindByPath("Canvas/Row/Volume")->GetComponent<Slider>()->value, 10) << "clamped on load";
    // The limit holds for text that comes from the scene, not only for typing: three of six
    // letters stay.
    EXPECT_EQ(engine.FindByPath("Canvas/Row/Name")->GetComponent<InputField>()->text, "abc") << "cut to the limit";

    // The button's scene entry restarts the tween by id on the other object.
    Tween* pop = engine.FindByPath("Canvas/Row/Pop")->GetComponent<Tween>();
    // Makes sure the tween is idle first, so that its playing at the end can only come from the
    // tap.
    EXPECT_FALSE(pop->playing());
    // Asked after a frame, when the row has put the button in its final place.
    const std::optional<Vec2> at = ui.ScreenPointOf("Canvas/Row/Play");
    ASSERT_TRUE(at.has_value());
    Tap(*at);
    // Both the button and Pop carry a tween with the id "pop", so this also shows that the entry's
    // target, not the id alone, picks the one to restart.
    EXPECT_TRUE(pop->playing());
}

// ---- Rich text -------------------------------------------------------------------------------

TEST(RichTextTest, PlainTextDropsKnownTagsAndKeepsEverythingElse) {
    // A tag without a value, "<color=>", is not read as markup and stays in the text, but the
    // "</color>" after it is a known tag and goes, even with nothing open to close.
    const std::pair<const char*, const char*> cases[] = {
        {"<b>Gold</b> x3", "Gold x3"},
        {"<color=#ffcc00>Coins</color>: <size=40>12</size>", "Coins: 12"},
        {"<i><b>both</b></i>", "both"},
        {"1 < 2 and 3 > 2", "1 < 2 and 3 > 2"},
        {"<u>not ours</u>", "<u>not ours</u>"},
        {"<color=>empty</color>", "<color=>empty"},
        {"<b", "<b"},
        {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(RichText::StripTags(in), out) << in;
}

}  // namespace
}  // namespace kh
