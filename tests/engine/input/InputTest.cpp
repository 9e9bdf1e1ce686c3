// Input service (keys, axes, buttons, touches, mouse, text, pointer sinks) and input scripts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/scene/Engine.h"
#include "engine/types/EngineTypes.h"

namespace kh {
namespace {

// Drives an engine in frames of a sixtieth of a second and checks what the input service reports.
// Raw events are fed between frames, the Input phase of the next frame turns them into a snapshot,
// and the getters read that snapshot until the frame after. Nothing fed is therefore visible
// before a call to Frames. Input scripts are JSON lists of timed actions that feed the same
// service, so their tests extend the same fixture and check through the same getters, pointer
// sinks and engine log. A further group checks that malformed scripts are refused with an exact
// place in the file.
constexpr float kDt = 1.0f / 60;

// Every pointer event as "down 0 (100, 200)", in arrival order.
class SinkLog : public PointerSink {
public:
    // Events are kept as text, so one vector comparison checks their kind, finger, position and
    // order together.
    std::vector<std::string> events;
    void OnPointerDown(int id, Vec2 p) override { Add("down", id, p); }
    void OnPointerMove(int id, Vec2 p) override { Add("move", id, p); }
    void OnPointerUp(int id, Vec2 p, bool canceled) override { Add(canceled ? "cancel" : "up", id, p); }

private:
    // The stream prints whole floats without decimals, so 100.0f appears as "100" in the expected
    // strings.
    void Add(const char* what, int id, Vec2 p) {
        std::ostringstream s;
        s << what << ' ' << id << " (" << p.x << ", " << p.y << ")";
        events.push_back(s.str());
    }
};

// Reads an axis and a button from OnFrame, as game scripts do.
class Reader : public Script {
public:
    // Both lists grow by one entry per frame, so the index is the number of frames since the
    // component was added.
    std::vector<float> horizontal;
    std::vector<bool> jumpDown;
    void OnFrame() override {
        Input& in = engine().Service<Input>();
        horizontal.push_back(in.GetAxisRaw(in.AxisId("Horizontal")));
        jumpDown.push_back(in.GetButtonDown(in.ButtonId("Jump")));
    }
};

class InputTest : public ::testing::Test {
protected:
    // The engine is declared before the reference and so exists by the time its Input service is
    // looked up.
    InputTest() : engine(Options()), input(engine.Service<Input>()) {}
    static Engine::Options Options() {
        // Runs before the engine is constructed, because the constructor's argument is evaluated
        // first.
        UseEngineTypes();
        return {};
    }

    // The only place where time advances in these tests: n frames are n / 60 s.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(kDt);
    }
    // A failed load ends only this helper, not the calling test. The name "test.json" is the
    // prefix of every error a script logs later.
    void Script(const std::string& json) {
        std::string error;
        ASSERT_TRUE(LoadInputScriptFromString(engine, json, "test.json", error)) << error;
    }
    // Collects all errors since the engine started or the log was last cleared, leaving out marks
    // and probe lines, which have another level.
    std::vector<std::string> Errors() {
        std::vector<std::string> out;
        for (const LogLine& l : engine.log().Lines())
            if (l.level == LogLevel::Error) out.push_back(l.text);
        return out;
    }

    Engine engine;
    Input& input;
};

// ---- Keys, axes and buttons ------------------------------------------------------------------

TEST_F(InputTest, MovementKeysFeedTheAxesOnTheirOwnSide) {
    struct Case {
        KeyCode key;
        const char* axis;
        float raw;
    } cases[] = {
        {KeyCode::D, "Horizontal", 1},  {KeyCode::RightArrow, "Horizontal", 1},
        {KeyCode::A, "Horizontal", -1}, {KeyCode::LeftArrow, "Horizontal", -1},
        {KeyCode::W, "Vertical", 1},    {KeyCode::UpArrow, "Vertical", 1},
        {KeyCode::S, "Vertical", -1},   {KeyCode::DownArrow, "Vertical", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(KeyName(c.key)));
        // The axis that should stay at rest, checked so that a key bound to both would be noticed.
        const char* other = std::string_view(c.axis) == "Horizontal" ? "Vertical" : "Horizontal";
        input.SetKey(c.key, true);
        Frames(1);
        EXPECT_EQ(input.GetAxisRaw(c.axis), c.raw);
        // 3 a second times 1/60 s is 0.05 after the first frame, while the raw value jumps
        // straight to 1 or -1.
        EXPECT_FLOAT_EQ(input.GetAxis(c.axis), c.raw * 3 * kDt);  // smoothed: one frame at 3 a second
        EXPECT_EQ(input.GetAxisRaw(other), 0);
        input.SetKey(c.key, false);
        Frames(30);  // long enough to fall back to rest
        EXPECT_EQ(input.GetAxisRaw(c.axis), 0);
        EXPECT_EQ(input.GetAxis(c.axis), 0);
    }
}

TEST_F(InputTest, SmoothedAxisRampsFallsBackAndSnapsOnReversal) {
    const InputAxisId h = input.AxisId("Horizontal");
    input.SetKey(KeyCode::D, true);
    // Ten frames at 0.05 each reach 0.5. The 15 frames after that would come to 1.25, but the
    // value stops at 1.
    Frames(10);
    EXPECT_NEAR(input.GetAxis(h), 0.5f, 1e-5f);
    Frames(15);
    EXPECT_EQ(input.GetAxis(h), 1);  // held past a third of a second: full

    input.SetKey(KeyCode::D, false);
    // Five frames take 5 * 0.05 = 0.25 off the full value.
    Frames(5);
    EXPECT_NEAR(input.GetAxis(h), 0.75f, 1e-5f);  // falling at 3 a second
    input.SetKey(KeyCode::A, true);
    Frames(1);
    // Without the restart at zero the axis would only have fallen from 0.75 to 0.70, and the
    // player would feel the old direction for a while.
    EXPECT_NEAR(input.GetAxis(h), -0.05f, 1e-5f);  // reversed: starts over from 0

    // Both sides at once cancel out.
    input.SetKey(KeyCode::D, true);
    Frames(1);
    EXPECT_EQ(input.GetAxisRaw(h), 0);
}

// On-screen keys (pedals, steering buttons) join the axis's keys: a held opposite key cancels them,
// two holds of one side need two releases, and a stray release or a mouse axis is refused.
TEST_F(InputTest, HeldOnScreenKeysCountAsTheAxissKeys) {
    const InputAxisId v = input.AxisId("Vertical");
    // Holds are counted for each side of the axis. Here the positive side goes 1, then 2 with the
    // second finger, 1 after one release and 0 after the last.
    input.HoldAxisKey(v, 1, true);
    Frames(1);
    EXPECT_EQ(input.GetAxisRaw(v), 1);
    EXPECT_FLOAT_EQ(input.GetAxis(v), 3 * kDt);
    input.SetKey(KeyCode::S, true);
    Frames(1);
    EXPECT_EQ(input.GetAxisRaw(v), 0) << "the S key cancels the held pedal";
    input.SetKey(KeyCode::S, false);
    input.HoldAxisKey(v, 1, true);  // a second finger on the same side
    input.HoldAxisKey(v, 1, false);
    Frames(1);
    EXPECT_EQ(input.GetAxisRaw(v), 1) << "one hold is still down";
    input.HoldAxisKey(v, 1, false);
    Frames(1);
    EXPECT_EQ(input.GetAxisRaw(v), 0);

    input.HoldAxisKey(v, -1, true);
    Frames(1);
    EXPECT_EQ(input.GetAxisRaw(v), -1);
    input.HoldAxisKey(v, -1, false);
    // If the stray release took the count to -1, the hold on the next line would only bring it
    // back to 0 and the axis would read 0 instead of -1.
    input.HoldAxisKey(v, -1, false);  // stray: nothing goes below zero
    input.HoldAxisKey(v, -1, true);
    Frames(1);
    EXPECT_EQ(input.GetAxisRaw(v), -1);
    input.HoldAxisKey(v, -1, false);
    // Both calls are refused: a mouse axis has no keys to hold, and direction 0 names neither
    // side.
    input.HoldAxisKey(input.AxisId("Mouse X"), 1, true);
    input.HoldAxisKey(v, 0, true);
    Frames(1);
    EXPECT_EQ(input.GetAxisRaw(v), 0);
    EXPECT_EQ(input.GetAxisRaw("Mouse X"), 0);
    const std::vector<std::string> want = {
        "Input: axis 'Vertical' released an on-screen key that was not held",
        "Input: axis 'Mouse X' held with direction 1; only key axes with a direction of 1 or -1 take on-screen keys",
        "Input: axis 'Vertical' held with direction 0; only key axes with a direction of 1 or -1 take on-screen keys",
    };
    // The errors must come in the order of the calls, one each, so none of the accepted holds and
    // releases above may have logged anything.
    EXPECT_EQ(Errors(), want);
}

TEST_F(InputTest, KeyAndButtonEdgesLastExactlyOneFrame) {
    const InputButtonId jump = input.ButtonId("Jump");
    const InputButtonId run = input.ButtonId("Run");
    struct Frame {
        bool key, keyDown, keyUp, button, buttonDown, buttonUp;
    };
    // Space also drives the Jump button, so key and button are read together and must show the
    // same edges.
    auto now = [&]() {
        return Frame{input.GetKey(KeyCode::Space), input.GetKeyDown(KeyCode::Space), input.GetKeyUp(KeyCode::Space),
                     input.GetButton(jump),        input.GetButtonDown(jump),        input.GetButtonUp(jump)};
    };
    auto expect = [&](Frame want, const char* when) {
        Frame got = now();
        EXPECT_EQ(got.key, want.key) << when;
        EXPECT_EQ(got.keyDown, want.keyDown) << when;
        EXPECT_EQ(got.keyUp, want.keyUp) << when;
        EXPECT_EQ(got.button, want.button) << when;
        EXPECT_EQ(got.buttonDown, want.buttonDown) << when;
        EXPECT_EQ(got.buttonUp, want.buttonUp) << when;
    };

    input.SetKey(KeyCode::Space, true);
    Frames(1);
    expect({true, true, false, true, true, false}, "the frame it went down");
    input.SetKey(KeyCode::Space, true);  // a repeat from the window is not a new press
    Frames(1);
    expect({true, false, false, true, false, false}, "held");
    input.SetKey(KeyCode::Space, false);
    Frames(1);
    expect({false, false, true, false, false, true}, "the frame it went up");
    Frames(1);
    expect({false, false, false, false, false, false}, "after");

    // Down and up between two frames still shows the press, and its release, in one frame.
    input.SetKey(KeyCode::Space, true);
    input.SetKey(KeyCode::Space, false);
    Frames(1);
    // The key is already up again, so the held state is false while both edges are true. Code that
    // checks only the held state would miss such a tap.
    expect({false, true, true, false, true, true}, "a quick tap");

    // Either shift runs; releasing one of two keeps the button down.
    input.SetKey(KeyCode::LeftShift, true);
    input.SetKey(KeyCode::RightShift, true);
    Frames(1);
    // Two keys went down in the same frame, but they make one press of the button.
    EXPECT_TRUE(input.GetButtonDown(run));
    input.SetKey(KeyCode::LeftShift, false);
    Frames(1);
    EXPECT_TRUE(input.GetButton(run));
    EXPECT_FALSE(input.GetButtonUp(run));
    // Pressing the other shift while one is held is no new press (run toggles on presses).
    input.SetKey(KeyCode::LeftShift, true);
    Frames(1);
    EXPECT_FALSE(input.GetButtonDown(run));
    EXPECT_FALSE(input.GetButtonUp(run));
}

TEST_F(InputTest, WhatIsFedDuringAFrameCountsFromTheNextOne) {
    // The component reads the input from inside the frame, which shows that the Input phase runs
    // before OnFrame.
    auto* reader = engine.CreateObject("Reader")->AddComponent<Reader>();
    input.SetKey(KeyCode::D, true);
    Frames(1);
    ASSERT_EQ(reader->horizontal.size(), 1u);
    EXPECT_EQ(reader->horizontal[0], 1);  // fed before the frame: seen in its OnFrame

    // Fed mid-frame (after the Input phase): the snapshot does not change under the readers.
    input.SetKey(KeyCode::D, false);
    EXPECT_TRUE(input.GetKey(KeyCode::D));
    EXPECT_EQ(input.GetAxisRaw("Horizontal"), 1);
    Frames(1);
    EXPECT_FALSE(input.GetKey(KeyCode::D));
}

TEST_F(InputTest, TheStrongestSourceOfAnAxisWins) {
    const InputAxisId h = input.AxisId("Horizontal");
    input.SetKey(KeyCode::A, true);
    input.SetVirtualAxis(h, 0.4f, InputSource::OnScreen);
    input.SetVirtualAxis(h, 0.7f, InputSource::Script);
    Frames(1);
    // The key gives -1 against 0.4 and 0.7. The largest size wins whatever its sign, and the raw
    // value uses the key unsmoothed.
    EXPECT_EQ(input.GetAxisRaw(h), -1);
    EXPECT_NEAR(input.GetAxis(h), 0.7f, 1e-6f);  // the key's smoothed -0.05 is the weakest

    input.SetKey(KeyCode::A, false);
    // Lets the key's smoothed value fall back to rest, leaving only the two virtual sources to
    // compete.
    Frames(30);
    EXPECT_FLOAT_EQ(input.GetAxisRaw(h), 0.7f);
    // A value of 0 is how a source lets go. Each source keeps its own value, so the on-screen 0.4
    // shows through again without being fed anew.
    input.SetVirtualAxis(h, 0, InputSource::Script);
    Frames(1);
    EXPECT_FLOAT_EQ(input.GetAxisRaw(h), 0.4f);  // the joystick was there all along
    EXPECT_FLOAT_EQ(input.GetAxis(h), 0.4f);     // on-screen values are not smoothed

    // Same size, opposite sign: the on-screen source is compared first and stays, so the two
    // neither cancel out nor flicker.
    input.SetVirtualAxis(h, -0.4f, InputSource::Script);
    Frames(1);
    EXPECT_FLOAT_EQ(input.GetAxisRaw(h), 0.4f) << "a tie keeps the first source";

    // The fed -5 is brought into range and reads as -1, which still beats the on-screen 0.4.
    input.SetVirtualAxis(h, -5, InputSource::Script);
    Frames(1);
    EXPECT_EQ(input.GetAxisRaw(h), -1) << "key axes stay within -1..1";
}

TEST_F(InputTest, VirtualButtonsPressAndHold) {
    const InputButtonId jump = input.ButtonId("Jump");
    // A press without a hold counts as down for one frame, and its release is reported in the
    // frame after.
    input.PressVirtualButton(jump);
    Frames(1);
    EXPECT_TRUE(input.GetButton(jump));
    EXPECT_TRUE(input.GetButtonDown(jump));
    Frames(1);
    EXPECT_FALSE(input.GetButton(jump));
    EXPECT_TRUE(input.GetButtonUp(jump));

    // Pressed again the very next frame: up and down again in that frame.
    input.PressVirtualButton(jump);
    Frames(1);
    // In this frame the first press is released while the second begins, so both edges are true
    // and the button never looks idle in between.
    input.PressVirtualButton(jump);
    Frames(1);
    EXPECT_TRUE(input.GetButton(jump));
    EXPECT_TRUE(input.GetButtonDown(jump));
    EXPECT_TRUE(input.GetButtonUp(jump));
    // Only the second press is left to be released, so there is an up edge and no down edge.
    Frames(1);
    EXPECT_TRUE(input.GetButtonUp(jump));
    EXPECT_FALSE(input.GetButtonDown(jump));

    // A script holding the button and the player's key both count; it is up once both let go.
    input.SetVirtualButton("Jump", true, InputSource::Script);
    input.SetKey(KeyCode::Space, true);
    Frames(1);
    EXPECT_TRUE(input.GetButtonDown(jump));
    // The script lets go while the key still holds the button, so no up edge may appear until the
    // key is released too.
    input.SetVirtualButton("Jump", false, InputSource::Script);
    Frames(1);
    EXPECT_TRUE(input.GetButton(jump));
    input.SetKey(KeyCode::Space, false);
    Frames(1);
    EXPECT_TRUE(input.GetButtonUp(jump));
}

TEST_F(InputTest, UnknownNamesAndCodesLogOnceAndReadAsRest) {
    EXPECT_FALSE(input.AxisId("Horizonal"));
    // The name was already reported by AxisId above, so these three reads add no further line.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(input.GetAxis("Horizonal"), 0);
    EXPECT_FALSE(input.GetButton("Jmp"));
    // Count lies one past the last real key, the nearest code that is out of range.
    EXPECT_FALSE(input.GetKey(KeyCode::Count));
    EXPECT_FALSE(input.GetAxis(InputAxisId{99}));
    // NaN compares false with everything and would upset the choice of the strongest source, so it
    // is dropped when fed and the axis stays at 0.
    input.SetVirtualAxis("Horizontal", std::nanf(""));
    Frames(1);
    EXPECT_EQ(input.GetAxisRaw("Horizontal"), 0);
    const std::vector<std::string> want = {
        "Input: no axis named 'Horizonal'",
        "Input: no button named 'Jmp'",
        "Input: GetKey with an unknown key code " + std::to_string(int(KeyCode::Count)) + "; ignored",
        "Input: no axis with id 99",
        "Input: axis 'Horizontal' fed a value that is not a number; ignored",
    };
    // Five distinct mistakes give five lines, in the order they were made.
    EXPECT_EQ(Errors(), want);
}

TEST_F(InputTest, DefinedAxesAndButtonsJoinTheList) {
    // The new button joins the built-in ones and gets an id that works for reads straight away.
    const InputButtonId fire = input.DefineButton({.name = "Fire", .keys = {KeyCode::Return, KeyCode::Mouse0}});
    // A sensitivity of 0 turns smoothing off, so GetAxis reaches -1 in the first frame, not -0.05.
    const InputAxisId zoom = input.DefineAxis(
        {.name = "Zoom", .positive = {KeyCode::E}, .negative = {KeyCode::Q}, .sensitivity = 0});
    EXPECT_EQ(input.ButtonId("Fire").index, fire.index);
    input.SetMouseButton(0, true);  // the left button also drives KeyCode::Mouse0
    input.SetKey(KeyCode::Q, true);
    Frames(1);
    EXPECT_TRUE(input.GetButtonDown(fire));
    EXPECT_EQ(input.GetAxis(zoom), -1) << "no smoothing asked";

    // Redefining keeps the id and swaps the keys.
    EXPECT_EQ(input.DefineButton({.name = "Fire", .keys = {KeyCode::F}}).index, fire.index);
    input.SetMouseButton(0, false);
    Frames(1);
    // The edge carries over the redefinition: the button was down in the last frame through the
    // old keys and is not down through F.
    EXPECT_TRUE(input.GetButtonUp(fire));
}

// ---- Touches, mouse, text --------------------------------------------------------------------

TEST_F(InputTest, TouchPhasesAndDeltasOverFrames) {
    struct Step {
        const char* feed;  // what happens before the frame
        int count;
        TouchPhase phase;
        Vec2 position, delta;
    };
    // Deltas run from frame to frame, not from event to event: "move twice" goes from 110 over 120
    // to 130 and reports 20. The end has a position of its own, so (130, 95) to (135, 90) still
    // gives (5, -5).
    const Step steps[] = {
        {"begin", 1, TouchPhase::Began, {100, 100}, {0, 0}}, {"move", 1, TouchPhase::Moved, {110, 95}, {10, -5}},
        {"", 1, TouchPhase::Stationary, {110, 95}, {0, 0}},  {"move twice", 1, TouchPhase::Moved, {130, 95}, {20, 0}},
        {"end", 1, TouchPhase::Ended, {135, 90}, {5, -5}},   {"", 0, TouchPhase::Canceled, {0, 0}, {0, 0}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.feed);
        const std::string feed = s.feed;
        if (feed == "begin") input.TouchBegin(7, {100, 100});
        if (feed == "move") input.TouchMove(7, {110, 95});
        if (feed == "move twice") input.TouchMove(7, {120, 95}), input.TouchMove(7, {130, 95});
        if (feed == "end") input.TouchEnd(7, {135, 90});
        Frames(1);
        ASSERT_EQ(input.touchCount(), s.count);
        // With no touches left, GetTouch(0) would log an error and break the check at the end.
        if (!s.count) continue;
        const Touch& t = input.GetTouch(0);
        EXPECT_EQ(t.fingerId, 7);
        EXPECT_EQ(t.phase, s.phase);
        EXPECT_EQ(t.position, s.position);
        EXPECT_EQ(t.deltaPosition, s.delta);
        EXPECT_EQ(t.tapCount, 1);
    }
    EXPECT_TRUE(Errors().empty());
}

TEST_F(InputTest, AQuickTapShowsBeganThenEndedAndRepeatsCountUp) {
    input.TouchBegin(0, {50, 60});
    // Press and release arrive before the same frame but are shown over two, so a game that looks
    // for each phase misses neither. The first frame keeps the press position 50 and does not yet
    // show 52.
    input.TouchEnd(0, {52, 60});
    Frames(1);
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(input.GetTouch(0).position, Vec2(50, 60));
    Frames(1);
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(input.GetTouch(0).position, Vec2(52, 60));

    // Straight after, at the same spot: a double tap. Far away: a fresh single tap.
    input.TouchBegin(0, {55, 62});
    Frames(1);
    EXPECT_EQ(input.GetTouch(0).tapCount, 2);
    input.TouchEnd(0, {55, 62});
    // The first frame shows the Ended phase and the second removes the touch, so finger 0 can
    // begin again.
    Frames(2);
    input.TouchBegin(0, {500, 500});
    Frames(1);
    EXPECT_EQ(input.GetTouch(0).tapCount, 1);
}

TEST_F(InputTest, TouchesListInTheOrderTheyBeganAndBadIndicesAreInert) {
    // Finger 4 goes down before finger 1, so a list sorted by id would come out the other way
    // round.
    input.TouchBegin(4, {10, 10});
    Frames(1);
    input.TouchBegin(1, {20, 20});
    Frames(1);
    ASSERT_EQ(input.touchCount(), 2);
    EXPECT_EQ(input.GetTouch(0).fingerId, 4);
    EXPECT_EQ(input.GetTouch(1).fingerId, 1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(input.GetTouch(1).phase, TouchPhase::Began);

    // A canceled touch stays in the list for one frame, as an ended one does. Once it is gone
    // finger 1 moves up to index 0, so an index is no lasting handle on a finger; fingerId is.
    input.TouchCancel(4);
    Frames(1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Canceled);
    Frames(1);
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).fingerId, 1);

    // Below the range, exactly at the count, and far above it. The returned touch has finger -1
    // and no taps, and only the first bad index is logged.
    for (int bad : {-1, 1, 50}) {
        const Touch& t = input.GetTouch(bad);
        EXPECT_EQ(t.fingerId, -1);
        EXPECT_EQ(t.tapCount, 0);
    }
    EXPECT_EQ(Errors(), std::vector<std::string>{"Input: GetTouch(-1) with 1 touches; returning an inert touch"});

    // Fed out of order: logged and skipped, the list untouched.
    input.TouchBegin(1, {0, 0});
    input.TouchMove(9, {0, 0});
    input.TouchEnd(9, {0, 0});
    Frames(1);
    EXPECT_EQ(input.touchCount(), 1);
    EXPECT_EQ(Errors().size(), 4u);
}

TEST_F(InputTest, TooManyFingersAreRefused) {
    // Tries fingers 0 to 11. The first ten are taken and the other two refused, but only finger 10
    // gets a line in the log.
    for (int f = 0; f < Input::kMaxTouches + 2; ++f) input.TouchBegin(f, {float(f), 0});
    Frames(1);
    EXPECT_EQ(input.touchCount(), Input::kMaxTouches);
    EXPECT_EQ(Errors(), std::vector<std::string>{"Input: more than 10 fingers down; finger 10 ignored"});
}

TEST_F(InputTest, PointerSinksGetPressesInOrderFromTouchesAndTheMouse) {
    SinkLog sink;
    input.AddPointerSink(&sink);
    input.TouchBegin(2, {10, 20});
    input.TouchMove(2, {11, 20});
    input.TouchMove(2, {12, 20});  // the window's burst of moves arrives as the last one
    EXPECT_TRUE(sink.events.empty()) << "events wait for the Input phase";
    Frames(1);
    input.TouchEnd(2, {13, 20});
    // The mouse is fed in the same stretch as the end of the finger, and the sink must see the
    // events in the order they were fed.
    input.SetMouse({300, 400});
    input.SetMouseButton(0, true);
    // With the left button held this is a drag, so it arrives as a move. The position set before
    // the press gave no event.
    input.SetMouse({310, 400});
    input.SetMouseButton(0, false);
    input.SetMouseButton(1, true);  // only the left button points
    Frames(1);
    const std::vector<std::string> want = {
        "down 2 (10, 20)",    "move 2 (12, 20)",    "up 2 (13, 20)",
        "down -1 (300, 400)", "move -1 (310, 400)", "up -1 (310, 400)",
    };
    EXPECT_EQ(sink.events, want);
    // The ended finger is still listed for this frame. The mouse reaches sinks under id -1 but
    // does not count as a touch.
    EXPECT_EQ(input.touchCount(), 1) << "finger 2 ending; the mouse is no finger";

    // After removal a new press must add nothing to the recorded events.
    input.RemovePointerSink(&sink);
    input.TouchBegin(3, {0, 0});
    Frames(1);
    EXPECT_EQ(sink.events.size(), want.size());
}

TEST_F(InputTest, MouseButtonsDeltaAndActingAsFingerZero) {
    // This frame fixes the starting point, so the next delta is measured from (100, 100).
    input.SetMouse({100, 100});
    Frames(1);
    input.SetMouse({130, 90});
    input.SetMouseButton(1, true);
    Frames(1);
    EXPECT_EQ(input.mousePosition(), Vec2(130, 90));
    EXPECT_EQ(input.mouseDelta(), Vec2(30, -10));
    // The mouse axes scale movement by 0.1 a pixel: 30 becomes 3 and -10 becomes -1. They may go
    // beyond the -1..1 range that key axes keep.
    EXPECT_FLOAT_EQ(input.GetAxis("Mouse X"), 3.0f);
    EXPECT_FLOAT_EQ(input.GetAxisRaw("Mouse Y"), -1.0f);
    EXPECT_TRUE(input.GetMouseButtonDown(1));
    EXPECT_TRUE(input.GetKeyDown(KeyCode::Mouse1));
    Frames(1);
    EXPECT_EQ(input.GetAxis("Mouse X"), 0) << "no movement this frame";
    EXPECT_TRUE(input.GetMouseButton(1));
    EXPECT_FALSE(input.GetMouseButtonDown(1));
    // A button number that does not exist reads as not pressed.
    EXPECT_FALSE(input.GetMouseButton(7));

    // From here a left press also makes a touch with finger 0, at the place where the mouse
    // already is.
    input.mouseActsAsTouch = true;
    input.SetMouseButton(0, true);
    Frames(1);
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).fingerId, 0);
    EXPECT_EQ(input.GetTouch(0).position, Vec2(130, 90));
    input.SetMouse({140, 90});
    input.mouseActsAsTouch = false;  // switched mid-drag: the press still ends as finger 0
    input.SetMouseButton(0, false);
    Frames(1);
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(input.GetTouch(0).position, Vec2(140, 90));
    EXPECT_TRUE(input.GetMouseButtonUp(0));
}

TEST_F(InputTest, TypedTextLastsOneFrameAndBadEncodingsBecomeReplacements) {
    // Each case fills one of the two encodings; both must come out as UTF-8.
    struct Case {
        std::string utf8;
        std::u16string utf16;
        std::string want;
    } cases[] = {
        {"hé", u"", "hé"},
        {"", u"ok \U0001F600", "ok \xF0\x9F\x98\x80"},
        {"a\xFF"
         "b",
         u"",
         "a\xEF\xBF\xBD"
         "b"},                                                              // stray byte
        {"\xC3", u"", "\xEF\xBF\xBD"},                                      // cut short
        {"\xC0\xAF", u"", "\xEF\xBF\xBD\xEF\xBF\xBD"},                      // overlong '/'
        {"\xED\xA0\x80", u"", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},      // a surrogate in UTF-8
        {"", std::u16string(1, char16_t(0xD800)) + u"x", "\xEF\xBF\xBDx"},  // lone surrogate
    };
    // Each byte that cannot be part of a valid character becomes one replacement of its own, so C0
    // AF gives two and the three-byte surrogate gives three. In the table "a\xFF" and "b" are
    // separate literals because a hex escape would take the b as another digit.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        if (!c.utf8.empty()) input.TypeText(std::string_view(c.utf8));
        if (!c.utf16.empty()) input.TypeText(std::u16string_view(c.utf16));
        Frames(1);
        EXPECT_EQ(input.inputString(), c.want);
        // A second frame without typing must clear the text, or it would be entered again in each
        // frame.
        Frames(1);
        EXPECT_EQ(input.inputString(), "");
    }
}

TEST_F(InputTest, ScreenSizeDefaultsAndRefusesNonsense) {
    EXPECT_EQ(input.screenWidth(), 1280);
    EXPECT_EQ(input.screenHeight(), 720);
    input.SetScreenSize(1080, 2340);
    // A width of 0 is refused as a whole: the valid height of 100 is not taken over either.
    input.SetScreenSize(0, 100);
    EXPECT_EQ(input.screenWidth(), 1080);
    EXPECT_EQ(input.screenHeight(), 2340);
    EXPECT_EQ(Errors().size(), 1u);
}

// ---- Input scripts: playing --------------------------------------------------------------

class InputScriptTest : public InputTest {
protected:
    // The frames (counted from the first after loading) in which `read` held.
    template <class Fn>
    std::vector<int> Where(int frames, Fn read) {
        // Reads after each frame, so index i matches frame i of a script only when this is called
        // straight after loading it.
        std::vector<int> out;
        for (int i = 0; i < frames; ++i) {
            Frames(1);
            if (read()) out.push_back(i);
        }
        return out;
    }
    // Both ends are included: Span(5, 7) is 5, 6, 7.
    static std::vector<int> Span(int first, int last) {
        std::vector<int> v;
        for (int i = first; i <= last; ++i) v.push_back(i);
        return v;
    }
};

TEST_F(InputScriptTest, AxisHoldsReleaseAtTheRightFrame) {
    struct Case {
        const char* action;
        std::vector<int> held;
    } cases[] = {
        {R"("at": 0.5, "for": 0.25)", Span(30, 44)},  // 15 frames of 1/60 s
        {R"("frame": 10, "for": 0.1)", Span(10, 15)},
        {R"("frame": 3, "for": 0)", {3}},  // at least the frame it starts in
        {R"("at": 0.05)", Span(3, 59)},    // no "for": kept until changed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        Script(std::string(R"([{"kind": "axis", "name": "Horizontal", "value": 0.6, )") + c.action + "}]");
        // Time 0.5 is frame 30, and 0.25 s lasts 15 frames, so the axis is held in 30 to 44 and
        // free in 45. Likewise 0.1 s from frame 10 covers six frames, 10 to 15.
        EXPECT_EQ(Where(60, [&] { return input.GetAxisRaw("Horizontal") != 0; }), c.held);
        input.SetVirtualAxis("Horizontal", 0, InputSource::Script);
        Frames(1);
    }
}

TEST_F(InputScriptTest, ScriptInputIsThereWhenScriptsReadItInTheSameFrame) {
    auto* reader = engine.CreateObject("Reader")->AddComponent<Reader>();
    Script(R"([{"kind": "axis", "frame": 2, "name": "Horizontal", "value": -1, "for": 0.02},
               {"kind": "button", "frame": 4, "name": "Jump"}])");
    // The axis hold of 0.02 s is 1.2 frames long. It starts at frame 2 (0.033 s) and ends at 0.053
    // s, after frame 3 has started at 0.05 s, so it is seen in frames 2 and 3.
    Frames(6);
    EXPECT_EQ(reader->horizontal, (std::vector<float>{0, 0, -1, -1, 0, 0}));
    EXPECT_EQ(reader->jumpDown, (std::vector<bool>{false, false, false, false, true, false}));
}

TEST_F(InputScriptTest, ButtonAndKeyPressesAndHolds) {
    const InputButtonId jump = input.ButtonId("Jump");
    // The lists hold the frames in which the Jump button was down, went down and went up. The key
    // cases work through it as well, since Space is one of its keys.
    struct Case {
        const char* script;
        std::vector<int> down, wentDown, wentUp;
    } cases[] = {
        {R"([{"kind": "button", "frame": 5, "name": "Jump"}])", {5}, {5}, {6}},
        {R"([{"kind": "button", "frame": 5, "name": "Jump", "for": 0.05}])", Span(5, 7), {5}, {8}},
        {R"([{"kind": "button", "frame": 2, "name": "Jump", "state": "down"},
             {"kind": "button", "frame": 4, "name": "Jump", "state": "up"}])",
         Span(2, 3),
         {2},
         {4}},
        {R"([{"kind": "key", "frame": 1, "key": "space"}])", {1}, {1}, {2}},
        {R"([{"kind": "key", "frame": 1, "key": "Space", "for": 0.03}])", Span(1, 2), {1}, {3}},
        // A press right after a press: up and down again in the same frame.
        {R"([{"kind": "key", "frame": 1, "key": "Space"}, {"kind": "key", "frame": 2, "key": "Space"}])",
         Span(1, 2),
         {1, 2},
         {2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        Script(c.script);
        std::vector<int> down, wentDown, wentUp;
        // Twelve frames reach past the last release in the table, which comes in frame 8, so each
        // case ends with nothing held.
        for (int i = 0; i < 12; ++i) {
            Frames(1);
            if (input.GetButton(jump)) down.push_back(i);
            if (input.GetButtonDown(jump)) wentDown.push_back(i);
            if (input.GetButtonUp(jump)) wentUp.push_back(i);
        }
        EXPECT_EQ(down, c.down);
        EXPECT_EQ(wentDown, c.wentDown);
        EXPECT_EQ(wentUp, c.wentUp);
    }
    // Key names are matched without regard to case: "space" and "Space" both loaded and logged
    // nothing.
    EXPECT_TRUE(Errors().empty());
}

TEST_F(InputScriptTest, SwipeMovesTheTouchOverItsTimeAndEnds) {
    SinkLog sink;
    input.AddPointerSink(&sink);
    // The 300 pixels in 0.1 s are six frames of 50 pixels each. With the frame of the press that
    // makes seven frames in which the touch is listed.
    Script(R"([{"kind": "swipe", "frame": 1, "from": [100, 200], "to": [400, 200], "for": 0.1, "finger": 2}])");
    // Frame 0 passes before the swipe is due, so there is no touch yet.
    Frames(1);
    EXPECT_EQ(input.touchCount(), 0);
    struct Want {
        TouchPhase phase;
        float x, dx;
    } want[] = {
        {TouchPhase::Began, 100, 0},  {TouchPhase::Moved, 150, 50}, {TouchPhase::Moved, 200, 50},
        {TouchPhase::Moved, 250, 50}, {TouchPhase::Moved, 300, 50}, {TouchPhase::Moved, 350, 50},
        {TouchPhase::Ended, 400, 50},
    };
    for (const Want& w : want) {
        Frames(1);
        SCOPED_TRACE(w.x);
        ASSERT_EQ(input.touchCount(), 1);
        const Touch& t = input.GetTouch(0);
        EXPECT_EQ(t.fingerId, 2);
        EXPECT_EQ(t.phase, w.phase);
        EXPECT_NEAR(t.position.x, w.x, 1e-3f);
        EXPECT_EQ(t.position.y, 200);
        EXPECT_NEAR(t.deltaPosition.x, w.dx, 1e-3f);
    }
    Frames(1);
    EXPECT_EQ(input.touchCount(), 0);
    // One down, five moves and one up. The touch reaches its target in the frame that ends it, so
    // there is no separate move to 400.
    ASSERT_EQ(sink.events.size(), 7u);
    EXPECT_EQ(sink.events.front(), "down 2 (100, 200)");
    EXPECT_EQ(sink.events.back(), "up 2 (400, 200)");
    EXPECT_TRUE(engine.FindService<InputScriptRunner>()->finished());
}

TEST_F(InputScriptTest, TapsGoThroughTheResolverToTouchesAndSinks) {
    SinkLog sink;
    input.AddPointerSink(&sink);
    // Three taps two frames apart: one on a path that a resolver can find, one on a path it
    // cannot, and one on a plain point that needs no resolver.
    const char* script = R"([{"kind": "tap", "frame": 0, "path": "Canvas/Panel/Button"},
                             {"kind": "tap", "frame": 2, "path": "Canvas/Gone"},
                             {"kind": "tap", "frame": 4, "pos": [5, 6], "finger": 1}])";

    // No UI yet: the path-tap is reported and skipped; the point-tap still happens.
    Script(script);
    Frames(6);
    EXPECT_EQ(Errors(), (std::vector<std::string>{
                            "input script test.json: action 0 (tap): cannot tap 'Canvas/Panel/Button': no UI "
                            "resolver is set to find it on screen; skipped",
                            "input script test.json: action 1 (tap): cannot tap 'Canvas/Gone': no UI resolver is "
                            "set to find it on screen; skipped"}));
    EXPECT_EQ(sink.events, (std::vector<std::string>{"down 1 (5, 6)", "up 1 (5, 6)"}));

    // Empties the log and the events so that the second run of the same script is compared on its
    // own.
    engine.log().Clear();
    sink.events.clear();
    std::vector<std::string> asked;
    // Stands in for the UI: it turns a path into a screen point, and nullopt means that nothing is
    // on screen there. The asked list records each question.
    input.SetScreenPointResolver([&](const std::string& path) -> std::optional<Vec2> {
        asked.push_back(path);
        if (path == "Canvas/Panel/Button") return Vec2(640, 360);
        return std::nullopt;
    });
    Script(script);
    Frames(1);
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(input.GetTouch(0).position, Vec2(640, 360));
    // A tap is down for one frame and ends in the next.
    Frames(1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
    Frames(4);
    // The resolver is asked once per tap, when the action fires, and not again for the release.
    // The tap by position never asks it.
    EXPECT_EQ(asked, (std::vector<std::string>{"Canvas/Panel/Button", "Canvas/Gone"}));
    EXPECT_EQ(Errors(), std::vector<std::string>{"input script test.json: action 1 (tap): cannot tap 'Canvas/Gone': no "
                                                 "UI object on screen at that path; skipped"});
    // The taps without a "finger" field use finger 0.
    EXPECT_EQ(sink.events,
              (std::vector<std::string>{"down 0 (640, 360)", "up 0 (640, 360)", "down 1 (5, 6)", "up 1 (5, 6)"}));
}

TEST_F(InputScriptTest, TouchActionsAndFingerMistakes) {
    // Action numbers count from 0. Action 2 presses finger 3 while it is down and action 4 lifts
    // it when it is already up; both are skipped and leave the touch as it was.
    Script(R"([{"kind": "touch", "frame": 0, "state": "down", "pos": [10, 10], "finger": 3},
               {"kind": "touch", "frame": 1, "state": "move", "pos": [20, 15], "finger": 3},
               {"kind": "touch", "frame": 1, "state": "down", "pos": [0, 0], "finger": 3},
               {"kind": "touch", "frame": 2, "state": "up", "pos": [25, 15], "finger": 3},
               {"kind": "touch", "frame": 3, "state": "up", "pos": [25, 15], "finger": 3}])");
    Frames(1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
    Frames(1);
    // The move from (10, 10) to (20, 15). The refused second press at (0, 0) in the same frame
    // must not disturb it.
    EXPECT_EQ(input.GetTouch(0).deltaPosition, Vec2(10, 5));
    Frames(1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
    Frames(1);
    EXPECT_EQ(input.touchCount(), 0);
    EXPECT_EQ(Errors(),
              (std::vector<std::string>{"input script test.json: action 2 (touch): finger 3 is already down; skipped",
                                        "input script test.json: action 4 (touch): finger 3 is not down; skipped"}));
}

TEST_F(InputScriptTest, ProbeLogsPositionAndActiveStateOrMissing) {
    // The parent is shifted by 1 in x, so a probe that printed local instead of world positions
    // would be off by that amount.
    SceneObject* world = engine.CreateObject("World");
    world->transform().SetLocalPosition({1, 0, 0});
    SceneObject* player = engine.CreateObject("Player", world);
    player->transform().SetLocalPosition({0, 2.5f, -3.25f});
    SceneObject* hidden = engine.CreateObject("Hidden", world);
    // Chosen for rounding to three decimals: 1 - 0.0001 prints as 1.000 and 0.12345 as 0.123.
    hidden->transform().SetLocalPosition({-0.0001f, 0.12345f, 0});
    hidden->SetActive(false);
    engine.CreateObject("Under", hidden);  // active itself, but not in the hierarchy

    Script(R"([{"kind": "probe", "frame": 0, "path": "World/Player"},
               {"kind": "probe", "frame": 0, "path": "World/Hidden"},
               {"kind": "probe", "frame": 0, "path": "World/Hidden/Under"},
               {"kind": "probe", "frame": 0, "path": "World/Nobody"},
               {"kind": "log", "frame": 1, "text": "after probes"},
               {"kind": "probe", "frame": 1, "path": "World/Player"}])");
    Frames(1);
    // Moves the player between two probes. The second must report where it is when the probe
    // fires, not where it was on loading.
    player->transform().SetLocalPosition({0, 0, 0});
    Frames(1);
    std::vector<std::string> lines;
    for (const LogLine& l : engine.log().Lines()) lines.push_back(l.text);
    const std::vector<std::string> want = {
        "probe World/Player active=true position=(1.000, 2.500, -3.250)",
        "probe World/Hidden active=false position=(1.000, 0.123, 0.000)",
        "probe World/Hidden/Under active=false position=(1.000, 0.123, 0.000)",
        "probe World/Nobody missing",
        "mark after probes",
        "probe World/Player active=true position=(1.000, 0.000, 0.000)",
    };
    // All lines are compared, so the four probes of frame 0 must come in file order and before the
    // mark of frame 1.
    EXPECT_EQ(lines, want);
}

TEST_F(InputScriptTest, TextQuitAndMixedTimingInFileOrder) {
    Script(R"([{"kind": "quit", "at": 0.05},
               {"kind": "log", "frame": 3, "text": "second"},
               {"kind": "log", "at": 0.05, "text": "first"},
               {"kind": "text", "frame": 1, "text": "héllo"}])");
    Frames(1);
    EXPECT_EQ(input.inputString(), "");
    Frames(1);
    // The text action is due in frame 1, the second frame, and lasts that frame only.
    EXPECT_EQ(input.inputString(), "héllo");
    Frames(1);
    EXPECT_FALSE(engine.quitRequested());
    Frames(1);  // frame 3 starts at 0.05 s: all three fire, in the order the file gives them
    EXPECT_TRUE(engine.quitRequested());
    std::vector<std::string> lines;
    for (const LogLine& l : engine.log().Lines()) lines.push_back(l.text);
    // Quit comes first in the file but only sets a request, so the two log actions of the same
    // frame still run.
    EXPECT_EQ(lines, (std::vector<std::string>{"mark second", "mark first"}));
}

TEST_F(InputScriptTest, TheClockIgnoresTimeScaleSoAPausedGameCanBeDriven) {
    // A scale of 0 stops game time completely, as the check at the end confirms, while the script
    // clock goes on with the real frame length.
    engine.time().timeScale = 0;
    Script(R"([{"kind": "log", "at": 0.5, "text": "half a second"}])");
    Frames(30);
    EXPECT_FALSE(engine.log().Contains("mark half a second"));
    Frames(1);  // the 31st frame starts half a second in
    EXPECT_TRUE(engine.log().Contains("mark half a second"));
    EXPECT_EQ(engine.time().time, 0);
}

TEST_F(InputScriptTest, LoadingAnotherScriptLetsGoOfWhatTheFirstHeld) {
    // Covers three kinds of hold: a key without an end, a button with ten seconds left and a swipe
    // that has barely begun.
    Script(R"([{"kind": "key", "frame": 0, "key": "D", "state": "down"},
               {"kind": "button", "frame": 0, "name": "Run", "for": 10},
               {"kind": "swipe", "frame": 0, "from": [0, 0], "to": [10, 0], "for": 10}])");
    Frames(2);
    EXPECT_TRUE(input.GetKey(KeyCode::D));
    EXPECT_TRUE(input.GetButton("Run"));
    EXPECT_EQ(input.touchCount(), 1);
    Script(R"([{"kind": "log", "frame": 0, "text": "next"}])");
    // The release goes through the normal feed, so it shows in the first frame after loading.
    Frames(1);
    EXPECT_FALSE(input.GetButton("Run"));
    EXPECT_FALSE(input.GetKey(KeyCode::D)) << "held with \"down\" and no \"up\" yet";
    // The unfinished swipe is canceled, not ended, so the UI does not take it for a completed
    // gesture.
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Canceled);
}

TEST_F(InputScriptTest, AWaitHoldsTheClockUntilItsLineThenTimesFromThatFrame) {
    // Returns every log line and not just marks, so back() is the newest line of any kind.
    auto marks = [&] {
        std::vector<std::string> out;
        for (const LogLine& l : engine.log().Lines()) out.push_back(l.text);
        return out;
    };
    // The wait fires in frame 3 (0.05 s); its line is logged after frame 9, so frame 9 counts as
    // 0.05 s: "with" fires in the next frame and "after" (0.1 s) three frames on, in frame 12.
    Script(R"([{"kind": "log", "at": 0, "text": "before"},
               {"kind": "wait", "at": 0.05, "log": "the day starts"},
               {"kind": "log", "at": 0.05, "text": "with"},
               {"kind": "log", "at": 0.1, "text": "after"}])");
    Frames(10);
    EXPECT_TRUE(engine.FindService<InputScriptRunner>()->waiting());
    EXPECT_EQ(marks(), (std::vector<std::string>{"mark before"})) << "the clock stands still in a wait";
    engine.log().Info("the day starts");
    Frames(1);
    EXPECT_EQ(marks().back(), "mark with") << "what was due with the wait fires in the next frame";
    // Frame 11 lies between the two actions and must add nothing.
    Frames(1);
    EXPECT_EQ(marks().back(), "mark with");
    Frames(1);
    EXPECT_EQ(marks().back(), "mark after");
    EXPECT_TRUE(engine.FindService<InputScriptRunner>()->finished());
}

TEST_F(InputScriptTest, AWaitWithAsResumesAtThatTime) {
    // A script written for a run of its own, whose day started at 1 s there, keeps its times.
    Script(R"([{"kind": "wait", "at": 0, "log": "the day starts", "as": 1},
               {"kind": "log", "at": 1.05, "text": "three frames after the start"}])");
    // Runs frames 0 to 4. With "as" set to 1, frame 4 then counts as 1 s, so the action at 1.05 s
    // is three frames on, in frame 7; frames 5 and 6 must stay silent.
    Frames(5);
    engine.log().Info("the day starts");  // counts as frame 4's
    Frames(2);
    EXPECT_FALSE(engine.log().Contains("mark three frames after the start"));
    Frames(1);
    EXPECT_TRUE(engine.log().Contains("mark three frames after the start"));
}

TEST_F(InputScriptTest, AWaitOnlyCountsItsLineAfterItFiresAndGivesUpAfterItsTime) {
    Script(R"([{"kind": "wait", "at": 0.1, "log": "ready", "for": 0.5},
               {"kind": "log", "at": 0.1, "text": "went on"}])");
    // A line logged before the wait began must not satisfy it, or an old message would end the
    // wait at once.
    engine.log().Info("ready");  // too early: logged before the wait fired
    // The wait fires in frame 6 (0.1 s) and may last 30 frames. Frames 0 to 35 are still within
    // its time; frame 36 gives up, logs the error and runs what was due along with the wait.
    Frames(36);
    EXPECT_FALSE(engine.log().Contains("mark went on"));
    Frames(1);
    const auto errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "input script test.json: action 0 (wait): 'ready' was not logged within 0.5 s; carrying on");
    EXPECT_TRUE(engine.log().Contains("mark went on"));
}

TEST_F(InputScriptTest, ChainedFilesPlayInTurnEachOnItsOwnClock) {
    const std::string dir = ::testing::TempDir();
    const std::string first = dir + "/kinhold-chain-1.json", second = dir + "/kinhold-chain-2.json";
    // Leaves the key held at the end of the file, which the check in frame 4 relies on. The stream
    // is closed at the end of the statement, before the file is loaded.
    std::ofstream(first) << R"([{"kind": "key", "at": 0, "key": "D", "state": "down"},
                                {"kind": "log", "at": 0.05, "text": "one"}])";
    std::ofstream(second)
        << R"([{"kind": "log", "at": 0, "text": "two"}, {"kind": "log", "at": 0.05, "text": "three"}])";
    std::string error;
    ASSERT_TRUE(LoadInputScripts(engine, {first, second}, error)) << error;
    std::vector<int> at;  // the frame of each mark
    for (int frame = 0; frame < 10; ++frame) {
        // Compares the number of log lines before and after a frame; a frame with a new line is
        // one in which a mark was written.
        const size_t before = engine.log().Lines().size();
        Frames(1);
        if (engine.log().Lines().size() > before) at.push_back(frame);
        if (frame == 4) {
            EXPECT_FALSE(input.GetKey(KeyCode::D)) << "the next file starts with nothing held";
        }
    }
    // "one" is due at 0.05 s, in frame 3, which ends the first file. The second starts its clock
    // at 0 in frame 4 with "two", and its own 0.05 s is three frames later, in frame 7.
    EXPECT_EQ(at, (std::vector<int>{3, 4, 7}));
    EXPECT_TRUE(engine.FindService<InputScriptRunner>()->finished());

    // Breaks only the second file, with a log action that has no time. The whole call must fail
    // and name the file at fault.
    std::ofstream(second) << R"([{"kind": "log"}])";
    EXPECT_FALSE(LoadInputScripts(engine, {first, second}, error));
    EXPECT_EQ(error.rfind(second + ": action 0 (log)", 0), 0u) << error;
    std::remove(first.c_str());
    std::remove(second.c_str());
}

// ---- Input scripts: loading --------------------------------------------------------------

TEST_F(InputScriptTest, MalformedScriptsNameTheFileTheActionAndTheField) {
    struct Case {
        const char* json;
        const char* where;  // the part after "bad.json: "
    } cases[] = {
        {R"({"kind": "quit", "at": 0})", "an input script is a JSON list of actions, not object"},
        {R"([{"kind": "quit", "at": 0},])", "not valid JSON"},
        {R"([7])", "action 0: expected an object, got number"},
        {R"([{"at": 0}])", "action 0, field 'kind': missing"},
        {R"([{"kind": 3, "at": 0}])", "action 0, field 'kind': expected a string"},
        {R"([{"kind": "log", "at": 0, "text": "ok"}, {"kind": "jump", "at": 1}])",
         "action 1, field 'kind': unknown kind \"jump\""},
        {R"([{"kind": "axis", "at": 0, "value": 1}])", "action 0 (axis), field 'name': missing"},
        {R"([{"kind": "axis", "at": 0, "name": "Horizontal", "value": "1"}])",
         "action 0 (axis), field 'value': expected a number, got string"},
        {R"([{"kind": "axis", "at": 0, "name": "Horizontal", "value": true}])",
         "action 0 (axis), field 'value': expected a number, got boolean"},
        {R"([{"kind": "key", "at": 0, "key": "Spcae"}])", "action 0 (key), field 'key': unknown key \"Spcae\""},
        {R"([{"kind": "key", "at": 0, "key": "A", "state": "held"}])", "action 0 (key), field 'state'"},
        {R"([{"kind": "key", "at": 0, "key": "A", "state": "down", "for": 1}])", "action 0 (key), field 'for'"},
        {R"([{"kind": "quit", "at": -0.5}])", "action 0 (quit), field 'at': negative time -0.5"},
        {R"([{"kind": "quit", "frame": -2}])", "action 0 (quit), field 'frame': negative frame -2"},
        {R"([{"kind": "quit", "frame": 1.5}])", "action 0 (quit), field 'frame': expected a whole number"},
        {R"([{"kind": "quit"}])", "action 0 (quit), field 'at': missing"},
        {R"([{"kind": "quit", "at": 1, "frame": 1}])",
         "action 0 (quit), field 'frame': give \"at\" or \"frame\", not both"},
        {R"([{"kind": "button", "at": 0, "name": "Jump", "for": -1}])",
         "action 0 (button), field 'for': negative time"},
        {R"([{"kind": "swipe", "at": 0, "from": [0, 0], "to": [1]}])",
         "action 0 (swipe), field 'to': expected a screen point"},
        {R"([{"kind": "swipe", "at": 0, "fro": [0, 0], "to": [1, 1]}])",
         "action 0 (swipe), field 'fro': not a field of a swipe action"},
        {R"([{"kind": "swipe", "at": 0, "from": [0, 0], "to": [1, 1], "finger": -1}])",
         "action 0 (swipe), field 'finger': negative finger"},
        {R"([{"kind": "tap", "at": 0}])", "action 0 (tap), field 'path'"},
        {R"([{"kind": "tap", "at": 0, "path": "A", "pos": [1, 1]}])", "action 0 (tap), field 'pos'"},
        {R"([{"kind": "touch", "at": 0, "pos": [1, 1]}])", "action 0 (touch), field 'state': missing"},
        {R"([{"kind": "touch", "at": 0, "state": "down"}])", "action 0 (touch), field 'pos': missing"},
        {R"([{"kind": "probe", "at": 0, "path": ["A"]}])",
         "action 0 (probe), field 'path': expected a string, got array"},
        {R"([{"kind": "text", "at": 0}])", "action 0 (text), field 'text': missing"},
        {R"([{"kind": "wait", "at": 0}])", "action 0 (wait), field 'log': missing"},
        {R"([{"kind": "wait", "at": 0, "log": "x", "for": -1}])", "action 0 (wait), field 'for': negative time"},
    };
    // The table holds one mistake per script. Each message goes from the file to the action,
    // counted from 0, then its kind and its field.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        std::string error;
        EXPECT_FALSE(LoadInputScriptFromString(engine, c.json, "bad.json", error));
        // Compares only the start of the message, so some rows can stop at the field name and
        // leave out the wording after it.
        EXPECT_EQ(error.rfind(std::string("bad.json: ") + c.where, 0), 0u) << error;
    }
    // No runner service exists because no script in this test ever loaded; a failed load must not
    // create one.
    EXPECT_EQ(engine.FindService<InputScriptRunner>(), nullptr) << "nothing plays after a failed load";
}

TEST_F(InputScriptTest, LoadsFromAFileAndNamesAFileItCannotRead) {
    const std::string path = ::testing::TempDir() + "/kinhold-input-script.json";
    // The extra "note" field is accepted in an action, whereas other unknown fields, such as the
    // misspelt "fro" above, are errors.
    std::ofstream(path) << R"([{"kind": "log", "frame": 0, "text": "from a file", "note": "notes are ignored"}])";
    std::string error;
    ASSERT_TRUE(LoadInputScript(engine, path, error)) << error;
    Frames(1);
    EXPECT_TRUE(engine.log().Contains("mark from a file"));
    // Deleting the file makes the same path unreadable for the next load, which must fail with an
    // error that names it.
    std::remove(path.c_str());

    EXPECT_FALSE(LoadInputScript(engine, path, error));
    EXPECT_EQ(error.rfind(path + ": cannot read the input script", 0), 0u) << error;

    std::ofstream(path) << R"([{"kind": "log", "frame": 0}])";
    EXPECT_FALSE(LoadInputScript(engine, path, error));
    // The error has the same form as for a script given as a string, with the path in place of the
    // name.
    EXPECT_EQ(error, path + ": action 0 (log), field 'text': missing");
    std::remove(path.c_str());
}

// The examples in docs/input-scripts.md are scripts that load.
TEST_F(InputScriptTest, TheDocumentedExamplesLoad) {
    std::ifstream doc(std::string(KINHOLD_SOURCE_DIR) + "/docs/input-scripts.md");
    ASSERT_TRUE(doc) << "docs/input-scripts.md";
    std::string line, block;
    // Tells whether the current line is inside a JSON block. A fence counts only if the whole line
    // matches, so one that is indented or has trailing spaces is not seen.
    bool inBlock = false;
    int blocks = 0;
    while (std::getline(doc, line)) {
        if (!inBlock && line == "```json") {
            inBlock = true;
            block.clear();
        } else if (inBlock && line == "```") {
            inBlock = false;
            ++blocks;
            InputScriptData data;
            std::string error;
            // The example is parsed but not played, so the axes, paths and buttons it names need
            // not exist here. The block is printed on failure because the document may hold
            // several.
            EXPECT_TRUE(ParseInputScript(block, "example", data, error)) << error << "\n" << block;
        } else if (inBlock) {
            block += line + "\n";
        }
    }
    // Without this the test would pass when no block was found at all, for example after a change
    // in how the fences are written.
    EXPECT_GT(blocks, 0);
}

}  // namespace
}  // namespace kh
