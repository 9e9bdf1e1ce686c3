// Swipe recognition: directions, the length threshold in screen-height percent, the time limit,
// second fingers, mouse drags and arrow keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/input/SwipeRecognizer.h"
#include "engine/scene/Engine.h"
#include "engine/types/EngineTypes.h"

namespace kh {
namespace {

constexpr float kDt = 1.0f / 60;

class SwipeRecognizerTest : public ::testing::Test {
protected:
    SwipeRecognizerTest() : engine(Options()), input(engine.Service<Input>()) {}
    static Engine::Options Options() {
        UseEngineTypes();
        return {};
    }

    // One frame, then what the recogniser makes of it.
    SwipeDirection Frame() {
        engine.Frame(kDt);
        return swipe.Update(input, engine.time().unscaledTime);
    }
    // Finger 0 from `from` to `to` in `moves` even steps, one a frame, lifting the frame after the
    // last; every direction reported on the way, in order.
    std::vector<SwipeDirection> Drag(Vec2 from, Vec2 to, int moves = 5) {
        std::vector<SwipeDirection> seen;
        auto note = [&](SwipeDirection d) {
            if (d != SwipeDirection::None) seen.push_back(d);
        };
        input.TouchBegin(0, from);
        note(Frame());
        for (int i = 1; i <= moves; ++i) {
            input.TouchMove(0, from + (to - from) * (static_cast<float>(i) / static_cast<float>(moves)));
            note(Frame());
        }
        input.TouchEnd(0, to);
        note(Frame());
        note(Frame());
        return seen;
    }

    Engine engine;
    Input& input;
    SwipeRecognizer swipe;
};

using Seen = std::vector<SwipeDirection>;
constexpr SwipeDirection kRight = SwipeDirection::Right, kLeft = SwipeDirection::Left, kUp = SwipeDirection::Up,
                         kDown = SwipeDirection::Down;

TEST(SwipeClassify, LongerAxisPastTheThresholdDecides) {
    struct Case {
        const char* what;
        Vec2 delta;
        SwipeDirection want;
    };
    // 1080 pixels high: 162 is 15%, which a swipe must exceed.
    const float min = SwipeRecognizer::MinPixels(1080, 15);
    ASSERT_EQ(min, 162.0f);
    const Case cases[] = {
        {"right", {300, 20}, kRight},
        {"left", {-300, -20}, kLeft},
        {"up (y grows upward)", {20, 300}, kUp},
        {"down", {-20, -300}, kDown},
        {"exactly the threshold is too short", {162, 0}, SwipeDirection::None},
        {"a hair over it counts", {162.5f, 0}, kRight},
        {"short on both axes", {-150, 150}, SwipeDirection::None},
        {"a tie between the axes is vertical", {200, -200}, kDown},
        {"a tie upward", {-200, 200}, kUp},
        {"long on the shorter axis only: still the longer axis decides", {400, 170}, kRight},
        {"zero length", {0, 0}, SwipeDirection::None},
    };
    for (const Case& c : cases) {
        const Vec2 from(500, 500);
        EXPECT_EQ(SwipeRecognizer::Classify(from, from + c.delta, min), c.want) << c.what;
    }
}

TEST(SwipeClassify, ThresholdIsWholePixelsOfThePercentOfTheHeight) {
    struct Case {
        int height;
        float percent, want;
    };
    const Case cases[] = {{1080, 15, 162}, {720, 15, 108},  {721, 15, 108},
                          {2400, 15, 360}, {1080, 10, 108}, {0, 15, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(SwipeRecognizer::MinPixels(c.height, c.percent), c.want) << c.height << " at " << c.percent << "%";
}

TEST_F(SwipeRecognizerTest, TouchSwipesInFourDirectionsReportOnLift) {
    input.SetScreenSize(1280, 720);  // 108 pixels to beat
    EXPECT_EQ(Drag({300, 360}, {900, 360}), Seen{kRight});
    EXPECT_EQ(Drag({900, 360}, {300, 360}), Seen{kLeft});
    EXPECT_EQ(Drag({640, 100}, {640, 600}), Seen{kUp});
    EXPECT_EQ(Drag({640, 600}, {640, 100}), Seen{kDown});
    EXPECT_EQ(Drag({640, 360}, {740, 360}), Seen{}) << "100 pixels of 720 is too short";
}

TEST_F(SwipeRecognizerTest, SameSwipeCountsAlikeOnAnyWindowSize) {
    // A third of the screen height upward, on a small and a large screen.
    for (int height : {480, 720, 1440}) {
        input.SetScreenSize(height * 16 / 9, height);
        const float h = static_cast<float>(height);
        EXPECT_EQ(Drag({100, h * 0.3f}, {100, h * 0.64f}), Seen{kUp}) << height;
        EXPECT_EQ(Drag({100, h * 0.3f}, {100, h * 0.42f}), Seen{}) << height << ": 12% is too short";
    }
}

TEST_F(SwipeRecognizerTest, TooSlowADragIsNoSwipe) {
    swipe.settings.maxSeconds = 0.5f;
    EXPECT_EQ(Drag({300, 360}, {900, 360}, 20), Seen{kRight}) << "22 frames: 0.37 s";
    EXPECT_EQ(Drag({300, 360}, {900, 360}, 40), Seen{}) << "42 frames: 0.7 s";
    swipe.settings.maxSeconds = 0;
    EXPECT_EQ(Drag({300, 360}, {900, 360}, 40), Seen{kRight}) << "no limit";
}

TEST_F(SwipeRecognizerTest, SecondFingerFramesAreSkippedAndACancelIsNoSwipe) {
    // A second finger lands mid-drag: the frames with two fingers are skipped, the lift with one counts.
    input.TouchBegin(0, {300, 360});
    Frame();
    input.TouchBegin(1, {100, 100});
    input.TouchMove(0, {600, 360});
    EXPECT_EQ(Frame(), SwipeDirection::None);
    input.TouchEnd(1, {100, 100});
    input.TouchMove(0, {900, 360});
    EXPECT_EQ(Frame(), SwipeDirection::None);
    Frame();  // finger 1's slot frees
    input.TouchEnd(0, {900, 360});
    EXPECT_EQ(Frame(), kRight);

    // Both lift together: two touches end in one frame, which is skipped.
    input.TouchBegin(0, {300, 360});
    input.TouchBegin(1, {320, 360});
    Frame();
    input.TouchEnd(0, {900, 360});
    input.TouchEnd(1, {900, 360});
    EXPECT_EQ(Frame(), SwipeDirection::None);
    Frame();

    input.TouchBegin(0, {300, 360});
    Frame();
    input.TouchMove(0, {900, 360});
    Frame();
    input.TouchCancel(0);
    EXPECT_EQ(Frame(), SwipeDirection::None);
    EXPECT_EQ(Frame(), SwipeDirection::None);
}

TEST_F(SwipeRecognizerTest, FingerDownBeforeTrackingStartsIsIgnored) {
    input.TouchBegin(0, {300, 360});
    engine.Frame(kDt);  // not watched: the recogniser was switched off
    input.TouchMove(0, {900, 360});
    Frame();
    input.TouchEnd(0, {900, 360});
    EXPECT_EQ(Frame(), SwipeDirection::None);
    Frame();
    // A drag under way is forgotten by Reset.
    input.TouchBegin(0, {300, 360});
    Frame();
    swipe.Reset();
    input.TouchEnd(0, {900, 360});
    EXPECT_EQ(Frame(), SwipeDirection::None);
}

TEST_F(SwipeRecognizerTest, MouseDragsAndArrowKeys) {
    input.SetMouse({300, 360});
    input.SetMouseButton(0, true);
    Frame();
    input.SetMouse({320, 200});
    Frame();
    input.SetMouse({350, 60});
    input.SetMouseButton(0, false);
    EXPECT_EQ(Frame(), kDown);

    // A mouse that already acts as finger 0 is read as the touch, once.
    input.mouseActsAsTouch = true;
    input.SetMouse({300, 360});
    input.SetMouseButton(0, true);
    Frame();
    input.SetMouse({900, 360});
    input.SetMouseButton(0, false);
    std::vector<SwipeDirection> seen;
    for (int i = 0; i < 3; ++i)
        if (SwipeDirection d = Frame(); d != SwipeDirection::None) seen.push_back(d);
    EXPECT_EQ(seen, Seen{kRight});

    const std::pair<KeyCode, SwipeDirection> keys[] = {{KeyCode::RightArrow, kRight},
                                                       {KeyCode::LeftArrow, kLeft},
                                                       {KeyCode::UpArrow, kUp},
                                                       {KeyCode::DownArrow, kDown}};
    for (auto [key, want] : keys) {
        input.SetKey(key, true);
        EXPECT_EQ(Frame(), want) << SwipeDirectionName(want);
        EXPECT_EQ(Frame(), SwipeDirection::None) << "held, it answers once";
        input.SetKey(key, false);
        Frame();
    }
}

}  // namespace
}  // namespace kh
