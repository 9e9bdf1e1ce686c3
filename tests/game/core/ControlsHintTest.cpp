// The first walk's controls hint: when it shows, what makes it go, stepping aside while the player is busy,
// and never showing again once seen, across a restart.
#include "game/core/ControlsHint.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/base/PrefsStore.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/UIRect.h"
#include "game/activities/UIManager.h"
#include "game/core/GameSettings.h"
#include "support/StoryWorld.h"

namespace kh {
namespace {

using story::kDt;
using story::StoryScene;
using story::StoryWorld;

struct Hint {
    StoryWorld& w;
    Input& input;
    ControlsHint* hint;
    explicit Hint(StoryWorld& world)
        : w(world), input(world.engine().Service<Input>()), hint(world.Get<ControlsHint>("HUD/ControlsHint")) {}

    bool shown() const { return w.Obj("HUD/ControlsHint/Panel")->activeSelf(); }
    void Walk(float value) { input.SetVirtualAxis(input.AxisId("Vertical"), value, InputSource::Script); }
    void Run(double seconds) { w.Frames(static_cast<int>(seconds / kDt + 0.5)); }
    void PressButton(const char* name) {
        input.SetVirtualButton(input.ButtonId(name), true, InputSource::Script);
        w.Frames(1);
        input.SetVirtualButton(input.ButtonId(name), false, InputSource::Script);
        w.Frames(1);
    }
    void TapActionButton() {
        UIManager* hud = UIManager::Instance(w.engine());
        hud->ActionButton->object().SetActive(true);
        const Vec2 centre = hud->ActionButton->object().GetComponent<UIRect>()->ScreenCenter();
        input.TouchBegin(1, centre);
        w.Frames(1);
        input.TouchEnd(1, centre);
        w.Frames(1);
    }
    bool remembered() { return GameSettings::Load(w.engine().prefs(), w.engine().log()).controlsHintShown; }
};

TEST(ControlsHint, ShowsOnTheFirstWalkAndGoesOnceTheControlsAreUsed) {
    struct Case {
        const char* name;
        std::function<void(Hint&)> use;
    };
    const Case cases[] = {
        {"jumps", [](Hint& h) { h.PressButton("Jump"); }},
        {"runs", [](Hint& h) { h.PressButton("Run"); }},
        {"presses the action button", [](Hint& h) { h.TapActionButton(); }},
        {"only walks, for long enough", [](Hint& h) { h.Run(h.hint->WalkSecondsToGo); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoryWorld w;
        ASSERT_TRUE(w.Start(StoryScene("")));
        Hint h(w);
        ASSERT_NE(h.hint, nullptr);
        h.Run(2);
        EXPECT_FALSE(h.shown()) << "standing still shows nothing";
        // A jump before ever walking is not the first walk, and does not use the hint up.
        h.PressButton("Jump");
        EXPECT_FALSE(h.shown());

        h.Walk(1);
        h.Run(0.5);
        ASSERT_TRUE(h.shown()) << "the first walk shows it";
        EXPECT_TRUE(w.engine().log().Contains("Controls hint shown"));
        EXPECT_FALSE(h.remembered());

        c.use(h);
        EXPECT_FALSE(h.shown());
        EXPECT_EQ(h.hint->phase(), ControlsHint::Phase::Done);
        EXPECT_TRUE(h.remembered());

        h.Walk(0);
        h.Run(0.5);
        h.Walk(1);
        h.Run(1);
        EXPECT_FALSE(h.shown()) << "done for good";
    }
}

TEST(ControlsHint, StepsAsideWhileThePlayerIsBusyAndOnlyWalkingCountsTowardsItsTime) {
    StoryWorld w;
    ASSERT_TRUE(w.Start(StoryScene("")));
    Hint h(w);
    UIManager* hud = UIManager::Instance(w.engine());
    h.Walk(1);
    h.Run(1);
    ASSERT_TRUE(h.shown());

    // A dialogue, a cutscene and the pause each take the screen, and at the wheel the walking
    // controls are off: the hint goes while they last.
    const std::function<void(bool)> busy[] = {
        [&](bool on) { hud->Focus(on); }, [&](bool on) { hud->CutscenePlaying(on); },
        [&](bool on) { on ? hud->Pause() : hud->Resume(); }, [&](bool on) { hud->PlayerControls->SetActive(!on); }};
    for (const auto& make : busy) {
        make(true);
        h.Run(h.hint->WalkSecondsToGo + 1);
        EXPECT_FALSE(h.shown());
        make(false);
        h.Run(0.1);
        EXPECT_TRUE(h.shown()) << "back after, not used up while away";
    }

    // Standing still with it up does not count either.
    h.Walk(0);
    h.Run(h.hint->WalkSecondsToGo + 1);
    EXPECT_TRUE(h.shown());
    h.Walk(1);
    h.Run(h.hint->WalkSecondsToGo - 1 - 0.5);
    EXPECT_TRUE(h.shown());
    h.Run(1);
    EXPECT_FALSE(h.shown()) << "eight seconds of walking in all";
}

TEST(ControlsHint, OnceSeenItNeverShowsAgainAfterARestart) {
    StoryWorld w;
    ASSERT_TRUE(w.Start(StoryScene("")));
    {
        Hint h(w);
        h.Walk(1);
        h.Run(0.5);
        ASSERT_TRUE(h.shown());
        h.PressButton("Jump");
        ASSERT_TRUE(h.remembered());
    }
    // The game again, on the same data folder.
    ASSERT_TRUE(w.Start(StoryScene("")));
    Hint again(w);
    again.Walk(1);
    again.Run(2);
    EXPECT_FALSE(again.shown());
    EXPECT_FALSE(w.engine().log().Contains("Controls hint shown"));

    // A value the store should never hold is not taken as seen.
    w.engine().prefs().SetInt(GameSettings::kControlsHintShown, 7);
    ASSERT_TRUE(w.Start(StoryScene("")));
    Hint broken(w);
    broken.Walk(1);
    broken.Run(0.5);
    EXPECT_TRUE(broken.shown());
    EXPECT_TRUE(w.engine().log().ContainsSubstring("stored ControlsHintShown '7' is out of range"));
}

}  // namespace
}  // namespace kh
