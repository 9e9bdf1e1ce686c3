// Timelines and the PlayableDirector: loading errors, activation, animation and camera-cut tracks, play state.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TestTypes.h"
#include "platform/Animator.h"
#include "platform/Engine.h"
#include "platform/PlayableDirector.h"
#include "platform/SceneManager.h"
#include "platform/SceneObject.h"
#include "platform/Timeline.h"

namespace kh {
namespace {

// Drives PlayableDirector inside a real Engine, over JSON timelines written to a temporary content
// folder, and checks what each frame or jump does to the bound objects. The fixture hands over the
// type registration before its engine member is built. A test can then write a timeline, make a
// director that waits for Play, bind objects to track or shot names, and step frames of 1/8 s. The
// results are read from the director's state and time, the objects' active flags, the animator's
// state or the log. The parser test needs no engine and calls ParseTimeline directly.
void RegisterTimelineTestTypes(TypeRegistry& r) {
    RegisterAnimatorTypes(r);
    RegisterTimelineTypes(r);
    RegisterTimelineTypes(r);  // a second call must be harmless
}

// A base class, not a member, because C++ builds bases before members: the filler is handed over
// before the fixture's engine exists. The test framework builds a new fixture for each test, so
// the same function is handed over again each time.
struct TimelineTypesFirst : test::TestTypesFirst {
    TimelineTypesFirst() { AddRegistryFiller(&RegisterTimelineTestTypes); }
};

class TimelineTest : public ::testing::Test, protected TimelineTypesFirst {
protected:
    // 1/8 is a power of two, so sums such as 0.625 are exact and a frame lands right on a clip
    // edge at 0.5 or 1.0. With a step of 0.1 the sums would fall slightly to one side, and the
    // edge checks would depend on rounding.
    static constexpr float kStep = 0.125f;  // sums without rounding
    // Must stay above the engine: the engine is built from these options, and members are
    // destroyed in reverse, so the folder outlasts the engine that reads from it.
    test::TempContent content;
    Engine engine{content.options()};

    // Makes the folder first, because an output stream does not create directories. The unnamed
    // stream closes at the end of its statement, so the text is on disk before anything loads it.
    // Pass the name without ".json", and write the file before a director first asks for it.
    void Write(const std::string& folder, const std::string& name, const std::string& text) {
        std::filesystem::create_directories(content.root() + "/" + folder);
        std::ofstream(content.root() + "/" + folder + "/" + name + ".json") << text;
    }
    // Gives a director that does nothing until the test calls Play, so listeners, bindings and
    // wrap mode can be set first. The engine holds the object; the caller only borrows the
    // pointer.
    PlayableDirector* Director(const std::string& timeline) {
        auto* d = engine.CreateObject("Director")->AddComponent<PlayableDirector>();
        d->timeline = timeline;
        d->playOnAwake = false;
        return d;
    }
    // Runs whole engine frames, so the animators and the time scale take part as well as the
    // director. Time adds up over calls: Run(3) then Run(1) ends at 0.5.
    void Run(int frames, float dt = kStep) {
        for (int i = 0; i < frames; ++i) engine.Frame(dt);
    }
};

// ---- Loading ------------------------------------------------------------------------------------

TEST(TimelineParse, ErrorsNameTheFileAndTheKey) {
    struct Case {
        const char* text;
        const char* want;
    };
    // Keys are paths with indexes from zero, so the second of two overlapping clips is clips[1].
    // There the first clip covers 0 to 1 and the second starts at 0.5. An end equal to its start
    // is refused as well, since such a clip would cover no time.
    const Case cases[] = {
        {R"({"duration": 2, "tracks": [], "extra": 1})", "f.json: extra: unknown key"},
        {R"({"tracks": []})", "f.json: duration: missing"},
        {R"({"duration": "2", "tracks": []})", "f.json: duration: expected a number"},
        {R"({"duration": 0, "tracks": []})", "f.json: duration: must be more than 0"},
        {R"({"duration": 2, "tracks": {}})", "f.json: tracks: expected a list"},
        {R"({"duration": 2, "tracks": [{"name": "A", "kind": "sound", "clips": []}]})",
         "f.json: tracks[0].kind: expected animation, cameraCut or activation"},
        {R"({"duration": 2, "tracks": [{"name": "A", "kind": "activation", "clips": [{"start": 0, "end": 1, "state": "X"}]}]})",
         "f.json: tracks[0].clips[0].state: unknown key"},
        {R"({"duration": 2, "tracks": [{"name": "A", "kind": "activation", "clips": [{"start": 0, "end": "1"}]}]})",
         "f.json: tracks[0].clips[0].end: expected a number"},
        {R"({"duration": 2, "tracks": [{"name": "A", "kind": "activation", "clips": [{"start": 1, "end": 1}]}]})",
         "f.json: tracks[0].clips[0].end: must be after start"},
        {R"({"duration": 2, "tracks": [{"name": "A", "kind": "activation", "clips": [{"start": 1, "end": 3}]}]})",
         "f.json: tracks[0].clips[0].end: goes past the timeline's duration"},
        {R"({"duration": 2, "tracks": [{"name": "A", "kind": "activation", "clips": [{"start": 0, "end": 1}, {"start": 0.5, "end": 2}]}]})",
         "f.json: tracks[0].clips[1].start: overlaps the clip before it"},
        {R"({"duration": 2, "tracks": [{"name": "A", "kind": "animation", "clips": [{"start": 0, "end": 1}]}]})",
         "f.json: tracks[0].clips[0].state: missing"},
        {R"({"duration": 2, "tracks": [{"name": "C", "kind": "cameraCut", "clips": [{"start": 0, "end": 1, "shot": 3}]}]})",
         "f.json: tracks[0].clips[0].shot: expected a string"},
        {R"({"duration": 2, "tracks": [{"name": "A", "kind": "activation", "clips": []}, {"name": "A", "kind": "activation", "clips": []}]})",
         "f.json: tracks[1].name: track 'A' is listed twice"},
        {R"({"duration": 2, )", "f.json: not valid JSON"},
    };
    for (const auto& c : cases) {
        // A fresh timeline and message for each case, so nothing left by the one before can make
        // this one pass.
        Timeline t;
        std::string error;
        EXPECT_FALSE(ParseTimeline("f", "f.json", c.text, t, error)) << c.text;
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // prefix test. Text after the expected part, such as a JSON parser's own detail, is free
        // to differ.
        EXPECT_EQ(error.rfind(c.want, 0), 0u) << "got: " << error;
    }
}

// The two names fail at different stages. "../up" breaks the rule on allowed characters, while
// "Missing" is a proper name without a file, so its message gives the path that was tried.
TEST_F(TimelineTest, CacheRefusesBadNamesAndKeepsFailures) {
    std::string error;
    EXPECT_EQ(engine.Service<TimelineCache>().Get("../up", error), nullptr);
    EXPECT_NE(error.find("may use only"), std::string::npos);
    error.clear();
    EXPECT_EQ(engine.Service<TimelineCache>().Get("Missing", error), nullptr);
    EXPECT_NE(error.find("timelines/Missing.json"), std::string::npos) << error;

    // A director naming a broken file says so once, however often it is asked to play.
    PlayableDirector* d = Director("Missing");
    d->Play();
    d->Play();
    EXPECT_EQ(d->state(), PlayState::Stopped);
    // Counts over the whole log, each match adding one. The direct Get of the same name above must
    // not have written a line either, or the total would be more than 1.
    size_t lines = 0;
    for (const auto& l : engine.log().Lines()) lines += l.text.find("Missing.json") != std::string::npos;
    EXPECT_EQ(lines, 1u);
}

// ---- Activation ---------------------------------------------------------------------------------

constexpr const char* kActivation = R"({ "duration": 3, "tracks": [
  { "name": "Door", "kind": "activation", "clips": [ { "start": 0.5, "end": 1 }, { "start": 2, "end": 2.5 } ] } ] })";

// Checks the same clips reached in two ways: by frames running forward, then by jumps in both
// directions.
TEST_F(TimelineTest, ActivationFollowsClipEdgesWhenPlayedAndWhenJumped) {
    Write("timelines", "Act", kActivation);
    PlayableDirector* d = Director("Act");
    SceneObject* door = engine.CreateObject("Door");
    d->SetBinding("Door", door);
    d->Play();
    // No frame has run yet. Objects start active and the first clip begins at 0.5, so Play itself
    // must have applied the state for time 0.
    EXPECT_FALSE(door->activeSelf()) << "outside any clip at 0";

    struct Step {
        int frames;
        bool active;
        const char* when;
    };
    // Frames of 1/8 s: 0.5 is the first clip's start (inclusive), 1.0 its end (exclusive).
    const Step steps[] = {{3, false, "0.375"}, {1, true, "0.5"}, {3, true, "0.875"}, {1, false, "1.0"},
                          {8, true, "2.0"},    {3, true, "2.375"}, {1, false, "2.5"}};
    // The frame counts are relative to the step before: 3, 1, 3, 1, 8, 3 and 1 frames add up to
    // 20, which is 2.5 s, the end of the second clip.
    for (const auto& s : steps) {
        Run(s.frames);
        EXPECT_EQ(door->activeSelf(), s.active) << "at " << s.when;
    }

    struct Jump {
        double to;
        bool active;
    };
    // The jumps go forward, backward and twice to the same spot. The last one lands on the
    // duration itself: the time must read 3 there, since stopping or wrapping is left to a frame.
    const Jump jumps[] = {{0.75, true}, {0.25, false}, {2.1, true}, {2.1, true}, {1.0, false}, {0.5, true}, {3, false}};
    for (const auto& j : jumps) {
        // No frame follows the jump, so SetTime has to bring the bound object up to date by
        // itself.
        d->SetTime(j.to);
        EXPECT_EQ(door->activeSelf(), j.active) << "after SetTime(" << j.to << ")";
        EXPECT_DOUBLE_EQ(d->time(), j.to);
    }
}

// The track writes the active flag when its clip state changes, not every frame, so other code can
// overrule it in between. The extra frame ends at 0.625, still inside the clip from 0.5 to 1, and
// therefore nothing is written.
TEST_F(TimelineTest, ActivationLeavesTheObjectAloneWhileTheClipStateDoesNotChange) {
    Write("timelines", "Act", kActivation);
    PlayableDirector* d = Director("Act");
    SceneObject* door = engine.CreateObject("Door");
    d->SetBinding("Door", door);
    d->Play();
    Run(4);  // 0.5: on
    ASSERT_TRUE(door->activeSelf());
    door->SetActive(false);  // someone else turns it off mid-clip
    Run(1);
    EXPECT_FALSE(door->activeSelf()) << "the track only acts at clip edges";
}

// ---- Animation ----------------------------------------------------------------------------------

TEST_F(TimelineTest, AnimationTrackPlaysTheStateAtClipStart) {
    // The states have no transitions between them, so any change away from Idle, the first state
    // listed, must come from the timeline.
    Write("animators", "Body", R"({ "layers": [ { "states": [
        { "name": "Idle", "length": 1, "loop": true }, { "name": "Wave", "length": 1, "loop": true },
        { "name": "Sit", "length": 1, "loop": true } ] } ] })");
    // The clips touch at 2 without overlapping: an end is exclusive and a start inclusive, so Sit
    // takes over from Wave at exactly 2.
    Write("timelines", "Anim", R"({ "duration": 4, "tracks": [
      { "name": "Player", "kind": "animation", "clips": [
        { "start": 1, "end": 2, "state": "Wave" }, { "start": 2, "end": 3, "state": "Sit" } ] } ] })");
    SceneObject* player = engine.CreateObject("Player");
    player->AddComponent<Animator>()->controller = "Body";
    auto* a = player->GetComponent<Animator>();
    PlayableDirector* d = Director("Anim");
    // Fills the public list directly, the way scene data does, instead of going through
    // SetBinding.
    d->bindings.push_back({"Player", Ref<SceneObject>(player)});
    d->Play();

    // The animator takes the request at its next evaluation, at most one frame later.
    struct Step {
        int frames;
        const char* state;
        const char* when;
    };
    // The running totals are 7, 9, 15 and 17 frames. Checks after an edge sit one frame past it,
    // at 1.125 and 2.125, to leave room for the animator's delay.
    const Step steps[] = {{7, "Idle", "0.875"}, {2, "Wave", "1.125"}, {6, "Wave", "1.875"}, {2, "Sit", "2.125"}};
    for (const auto& s : steps) {
        Run(s.frames);
        EXPECT_EQ(a->CurrentStateName(0), s.state) << "at " << s.when;
    }
    // With the frame that follows, the time is 0.375, still before the first clip at 1. A track
    // without a current clip sends no request, so Sit keeps playing.
    d->SetTime(0.25);
    Run(1);
    EXPECT_EQ(a->CurrentStateName(0), "Sit") << "no clip at 0.25: the animator is left as it was";

    // Jumping into a clip plays its state too.
    d->SetTime(1.5);
    // Ends at 1.625, inside Wave's clip from 1 to 2.
    Run(1);
    EXPECT_EQ(a->CurrentStateName(0), "Wave");
}

// ---- Camera cuts --------------------------------------------------------------------------------

constexpr const char* kCuts = R"({ "duration": 2, "tracks": [
  { "name": "Camera", "kind": "cameraCut", "clips": [
    { "start": 0, "end": 0.5, "shot": "Wide" }, { "start": 0.5, "end": 0.5625, "shot": "Close" },
    { "start": 1, "end": 1.5, "shot": "Wide" } ] } ] })";

// With a handler set, the director reports each change of shot to it, and passes null when no clip
// is current. Wide comes from Play at 0, Close at 0.5, nothing at 0.625, Wide at 1 and nothing at
// 1.5. The run lasts 2.5 s, past the duration of 2, and the end must not add another call.
TEST_F(TimelineTest, CameraCutHandlerReceivesEachShotInOrder) {
    Write("timelines", "Cuts", kCuts);
    PlayableDirector* d = Director("Cuts");
    SceneObject* wide = engine.CreateObject("Wide");
    SceneObject* close = engine.CreateObject("Close");
    d->SetBinding("Wide", wide);
    d->SetBinding("Close", close);
    std::vector<std::string> shots;
    // The null check is needed because gaps between clips arrive as null; they are noted as "-" so
    // that their place in the order is tested too.
    d->SetCameraCutHandler([&](SceneObject* shot) { shots.push_back(shot ? shot->name : "-"); });
    d->Play();
    Run(20);
    // The close-up lasts less than one frame and is still reported.
    EXPECT_EQ(shots, (std::vector<std::string>{"Wide", "Close", "-", "Wide", "-"}));
}

// Without a handler the director switches the bound shots' active flags itself. Close also starts
// active, so Play must turn off shots that are not current as well as turn on the one that is.
TEST_F(TimelineTest, CameraCutByDefaultActivatesTheShotOnly) {
    Write("timelines", "Cuts", kCuts);
    PlayableDirector* d = Director("Cuts");
    SceneObject* wide = engine.CreateObject("Wide");
    SceneObject* close = engine.CreateObject("Close");
    d->SetBinding("Wide", wide);
    d->SetBinding("Close", close);
    d->Play();
    EXPECT_TRUE(wide->activeSelf());
    EXPECT_FALSE(close->activeSelf());
    // Inside Close, which lasts only from 0.5 to 0.5625; frames of 1/8 s would not stop here, so
    // the test jumps.
    d->SetTime(0.53);
    EXPECT_FALSE(wide->activeSelf());
    EXPECT_TRUE(close->activeSelf());
    // Falls in the gap between 0.5625 and 1, where no shot may be left on.
    d->SetTime(0.75);
    EXPECT_FALSE(wide->activeSelf());
    EXPECT_FALSE(close->activeSelf());
}

// ---- Play state and the end ---------------------------------------------------------------------

TEST_F(TimelineTest, ReachingTheEndStopsAndRunsOnStoppedOnce) {
    // The timeline lasts 3 s, or 24 frames. Frame 23 ends at 2.875 and must still be playing;
    // frame 24 reaches the duration, which stops the director, puts its time back to 0 and runs
    // the listeners.
    Write("timelines", "Act", kActivation);
    PlayableDirector* d = Director("Act");
    int stopped = 0;
    d->onStopped.AddListener([&] { ++stopped; });
    d->Play();
    Run(23);  // 2.875 s
    EXPECT_EQ(d->state(), PlayState::Playing);
    EXPECT_EQ(stopped, 0);
    Run(1);  // 3.0: the end
    EXPECT_EQ(d->state(), PlayState::Stopped);
    EXPECT_EQ(stopped, 1);
    EXPECT_DOUBLE_EQ(d->time(), 0.0);
    // Another 3.75 s, longer than the whole timeline, so a director that had quietly kept running
    // would reach the end again and raise the count.
    Run(30);
    EXPECT_EQ(stopped, 1);
    d->Stop();  // already stopped
    EXPECT_EQ(stopped, 1);
}

// The end must be noticed when a frame passes it, not only when one lands on it. From 2.9 a frame
// of 0.125 leads to 3.025, and the jump alone must not already stop the director.
TEST_F(TimelineTest, SetTimeJustBeforeTheEndThenOneFrameEndsIt) {
    Write("timelines", "Act", kActivation);
    PlayableDirector* d = Director("Act");
    int stopped = 0;
    d->onStopped.AddListener([&] { ++stopped; });
    d->Play();
    Run(1);
    d->SetTime(d->duration() - 0.1);
    Run(1);
    EXPECT_EQ(d->state(), PlayState::Stopped);
    EXPECT_EQ(stopped, 1);
}

TEST_F(TimelineTest, WrapModesAtTheEnd) {
    Write("timelines", "Act", kActivation);
    struct Case {
        DirectorWrapMode mode;
        PlayState state;
        double time;
        int stopped;
    };
    // Every case runs 3.25 s of a 3 s timeline. None stops and goes back to 0, Hold stays at 3 and
    // still counts as playing, and Loop carries the extra 0.25 into its next round. Only None runs
    // the stop listeners.
    const Case cases[] = {{DirectorWrapMode::None, PlayState::Stopped, 0.0, 1},
                          {DirectorWrapMode::Hold, PlayState::Playing, 3.0, 0},
                          {DirectorWrapMode::Loop, PlayState::Playing, 0.25, 0}};
    for (const auto& c : cases) {
        PlayableDirector* d = Director("Act");
        d->wrapMode = c.mode;
        int stopped = 0;
        d->onStopped.AddListener([&] { ++stopped; });
        d->Play();
        Run(26);  // 3.25 s
        EXPECT_EQ(d->state(), c.state) << static_cast<int>(c.mode);
        EXPECT_DOUBLE_EQ(d->time(), c.time) << static_cast<int>(c.mode);
        EXPECT_EQ(stopped, c.stopped) << static_cast<int>(c.mode);
        // The listener holds a reference to this round's counter, so the director must be gone
        // before the counter is. It also keeps a held or looping director from running on through
        // the next case.
        engine.DestroyImmediate(&d->object());
    }
}

// Pausing keeps both the time and the state of the bound object. The ten paused frames would add
// 1.25 s if they counted; afterwards three more frames lead from 0.625 to exactly 1.0, the clip's
// exclusive end.
TEST_F(TimelineTest, PlayAfterPauseResumesWhereItWas) {
    Write("timelines", "Act", kActivation);
    PlayableDirector* d = Director("Act");
    SceneObject* door = engine.CreateObject("Door");
    d->SetBinding("Door", door);
    d->Play();
    Run(5);  // 0.625, in the first clip
    d->Pause();
    EXPECT_EQ(d->state(), PlayState::Paused);
    Run(10);
    EXPECT_DOUBLE_EQ(d->time(), 0.625);
    EXPECT_TRUE(door->activeSelf());
    d->Play();
    Run(3);  // 1.0: the clip ends
    EXPECT_DOUBLE_EQ(d->time(), 1.0);
    EXPECT_FALSE(door->activeSelf());
    // Stop goes back to 0; Play then starts over.
    d->Stop();
    d->Play();
    Run(1);
    // One frame from 0 gives 0.125; had Stop kept the old position, this would read 1.125.
    EXPECT_DOUBLE_EQ(d->time(), kStep);
}

TEST_F(TimelineTest, TimeScaleSlowsTheDirector) {
    Write("timelines", "Act", kActivation);
    PlayableDirector* d = Director("Act");
    d->Play();
    // Set after Play, so the director has to follow the scale as it runs. Two frames of 0.125 at
    // half speed add up to one step.
    engine.time().timeScale = 0.5f;
    Run(2);
    EXPECT_DOUBLE_EQ(d->time(), kStep);
}

// ---- Bindings -----------------------------------------------------------------------------------

TEST_F(TimelineTest, BindingsByNameFromTheSceneAndAtRunTime) {
    Write("timelines", "Two", R"({ "duration": 2, "tracks": [
      { "name": "Left", "kind": "activation", "clips": [ { "start": 0, "end": 1 } ] },
      { "name": "Right", "kind": "activation", "clips": [ { "start": 1, "end": 2 } ] } ] })");
    // The bindings name scene ids, such as "#l", and must be turned into objects during the load,
    // because GetBinding is asked before the first frame.
    content.WriteScene("Show", R"({"objects": [
      { "id": "l", "name": "L" }, { "id": "r", "name": "R" }, { "id": "other", "name": "Other" },
      { "id": "d", "name": "Director", "components": [ { "type": "PlayableDirector", "fields": {
        "timeline": "Two", "wrapMode": "Hold",
        "bindings": [ { "track": "Left", "target": "#l" }, { "track": "Right", "target": "#r" } ] } } ] } ] })");
    std::string error;
    ASSERT_NE(engine.sceneManager().LoadSceneNow("Show", LoadMode::Single, &error), nullptr) << error;
    auto* d = engine.FindObjectOfType<PlayableDirector>();
    ASSERT_NE(d, nullptr);
    SceneObject* l = engine.FindByPath("L");
    SceneObject* r = engine.FindByPath("R");
    SceneObject* other = engine.FindByPath("Other");
    EXPECT_EQ(d->GetBinding("Left"), l);
    EXPECT_EQ(d->GetBinding("Right"), r);
    EXPECT_EQ(d->GetBinding("Nobody"), nullptr);
    // Ends at 0.125, inside Left's clip and before Right's, which starts at 1.
    Run(1);  // plays on awake
    EXPECT_EQ(d->state(), PlayState::Playing);
    EXPECT_TRUE(l->activeSelf());
    EXPECT_FALSE(r->activeSelf());

    // Rebinding a track mid-play hands it to the new object at once.
    d->SetBinding("Left", other);
    EXPECT_EQ(d->GetBinding("Left"), other);
    EXPECT_TRUE(other->activeSelf());
    // Jumps out of Left's clip and into Right's. The new object is the one that must be turned
    // off, which shows that the track no longer acts on the old one.
    d->SetTime(1.5);
    EXPECT_FALSE(other->activeSelf());
    EXPECT_TRUE(r->activeSelf());

    // A destroyed target is skipped.
    engine.DestroyImmediate(r);
    // Leaves Right's clip and enters it again, so the track would have to act on its target both
    // times. The target is gone, and the binding must read as null instead of pointing at the
    // destroyed object.
    d->SetTime(0.5);
    d->SetTime(1.5);
    EXPECT_EQ(d->GetBinding("Right"), nullptr);
}

}  // namespace
}  // namespace kh
