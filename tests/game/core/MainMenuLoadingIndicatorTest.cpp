// The start-up overlay's loading indicator: it moves from the first frame, every frame, within its track,
// also when game time stands still.
#include "game/core/MainMenuLoadingIndicator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/ui/UIRect.h"
#include "support/StoryWorld.h"

namespace kh {
namespace {

using story::StoryWorld;

TEST(MainMenuLoadingIndicator, SweepsThereAndBackOncePerPeriod) {
    struct Case {
        float seconds, period, want;
    };
    const Case cases[] = {
        {0, 1.2f, -1},   {0.3f, 1.2f, 0},      {0.6f, 1.2f, 1},
        {0.9f, 1.2f, 0}, {1.2f, 1.2f, -1},     {1.5f, 1.2f, 0},  // the next sweep
        {-3, 1.2f, -1},  {0.3f, 0, -1},        {0.3f, -1, -1},   // nonsense sits at the start
        {NAN, 1.2f, -1}, {INFINITY, 1.2f, -1},
    };
    for (const Case& c : cases) {
        const float got = MainMenuLoadingIndicator::Sweep(c.seconds, c.period);
        EXPECT_NEAR(got, c.want, 1e-5f) << c.seconds << " s of " << c.period;
    }
}

TEST(MainMenuLoadingIndicator, MovesEveryFrameInsideItsTrackEvenWithTimeStopped) {
    StoryWorld w;
    ASSERT_TRUE(w.Start(R"({"objects":[{"name":"Canvas","components":[
      {"type":"UIRect","fields":{"anchorMin":[0,0],"anchorMax":[1,1],"sizeDelta":[0,0]}},{"type":"Canvas"}],
      "children":[{"name":"Sweep","components":[{"type":"UIRect","fields":{"sizeDelta":[300,12]}},
        {"type":"MainMenuLoadingIndicator","fields":{"Runner":"#runner:UIRect","Period":1.2}}],
        "children":[{"id":"runner","name":"Runner","components":[{"type":"UIRect","fields":{"sizeDelta":[70,12]}}]}]}]}]})"));
    const UIRect* track = w.Get<UIRect>("Canvas/Sweep");
    const UIRect* runner = w.Get<UIRect>("Canvas/Sweep/Runner");
    ASSERT_TRUE(track && runner);
    w.engine().time().timeScale = 0;
    float last = runner->CanvasRect().center().x;
    float least = last, most = last;
    // Two sweeps, one frame at a time; the turning points are the only frames allowed to repeat a place.
    int still = 0;
    for (int frame = 0; frame < 144; ++frame) {
        w.Frames(1);
        const Box2 r = runner->CanvasRect();
        const Box2 t = track->CanvasRect();
        EXPECT_GE(r.min.x, t.min.x - 1e-3f) << "frame " << frame;
        EXPECT_LE(r.max.x, t.max.x + 1e-3f) << "frame " << frame;
        if (std::abs(r.center().x - last) < 1e-3f) ++still;
        least = std::min(least, r.center().x);
        most = std::max(most, r.center().x);
        last = r.center().x;
    }
    EXPECT_EQ(still, 0) << "it moves in every frame";
    EXPECT_NEAR(most - least, 300 - 70, 1) << "end to end of its track";
}

}  // namespace
}  // namespace kh
