// Timelines and the PlayableDirector: loading errors, activation, animation tracks and the controllers they
// lend, camera cuts (by hand and on a camera brain), play state.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/PlayableDirector.h"
#include "engine/anim/Timeline.h"
#include "engine/camera/Camera.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneObject.h"
#include "support/TestTypes.h"

namespace kh {
namespace {

// Drives timelines end to end in a real engine: JSON goes into a temporary content folder, a
// director picks the timeline up by name, and frames of a fixed step move it while objects,
// animators and the camera brain are checked. The usual order is to write the files, create the
// director, bind track and shot names to objects, call Play, then run frames. Play and SetTime
// apply the new time at once, so many checks follow them without a frame; animator states and the
// camera shown are checked only after at least one. Clips cover their start but not their end, and
// much of the frame arithmetic here leans on that.
class TimelineTest : public ::testing::Test, protected test::TestTypesFirst {
protected:
    // A power of two, so n frames land exactly on n/8 s. Checks at clip edges such as 0.5 or 1.0
    // depend on this: a step like 0.1 could fall just short of an edge and move the change one
    // frame later.
    static constexpr float kStep = 0.125f;  // sums without rounding
    test::TempContent content;
    // Must stay below content: members are built in declaration order and the engine takes its
    // options from that folder. Teardown runs in reverse, so the engine goes before the folder
    // object does.
    Engine engine{content.options()};

    // Stores the text as folder/name.json under the content root. The stream is a temporary, so it
    // is closed when the statement ends and the file can be read straight away. Writing the same
    // name again replaces the file.
    void Write(const std::string& folder, const std::string& name, const std::string& text) {
        std::filesystem::create_directories(content.root() + "/" + folder);
        std::ofstream(content.root() + "/" + folder + "/" + name + ".json") << text;
    }
    // Turns playOnAwake off so that nothing starts before the caller has set bindings, wrap mode
    // and listeners. The timeline is only a name at this point; it may have no file behind it,
    // which the cache test uses.
    PlayableDirector* Director(const std::string& timeline) {
        auto* d = engine.CreateObject("Director")->AddComponent<PlayableDirector>();
        d->timeline = timeline;
        d->playOnAwake = false;
        return d;
    }
    // Steps whole frames instead of one long one, so every clip edge is met in its own frame:
    // Run(4) moves a playing director by 0.5 s in four steps.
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
    // Rows hold a single mistake each, so the expected message can only come from that one.
    // Several mark the border of a rule: start 1 with end 1 is an empty clip and refused, and end
    // 3 passes a duration of 2, while the Lend timeline further down may end exactly at its
    // duration. Starting at 0.5 under a clip that ends at 1 overlaps; clips that only touch, as in
    // the Anim timeline, are accepted.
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
        {R"({"duration": 2, "tracks": [{"name": "A", "kind": "activation", "controller": "Cut", "clips": []}]})",
         "f.json: tracks[0].controller: only animation tracks take a controller"},
        {R"({"duration": 2, "tracks": [{"name": "A", "kind": "animation", "controller": "", "clips": []}]})",
         "f.json: tracks[0].controller: must not be empty"},
        {R"({"duration": 2, "tracks": [{"name": "A", "kind": "animation", "controller": 3, "clips": []}]})",
         "f.json: tracks[0].controller: expected a string"},
        {R"({"duration": 2, )", "f.json: not valid JSON"},
    };
    for (const auto& c : cases) {
        Timeline t;
        std::string error;
        EXPECT_FALSE(ParseTimeline("f", "f.json", c.text, t, error)) << c.text;
        // rfind from position 0 matches only at the beginning, so this is a prefix test. The file
        // and key must come first, but extra detail may follow, for instance after "not valid
        // JSON".
        EXPECT_EQ(error.rfind(c.want, 0), 0u) << "got: " << error;
    }
}

TEST_F(TimelineTest, CacheRefusesBadNamesAndKeepsFailures) {
    std::string error;
    // A name that would climb out of the timelines folder is refused because of its characters,
    // which the message shows: it speaks of what a name may use, not of an absent file.
    EXPECT_EQ(engine.Service<TimelineCache>().Get("../up", error), nullptr);
    EXPECT_NE(error.find("may use only"), std::string::npos);
    // Cleared so that the next search can't be satisfied by text left from the refused name.
    error.clear();
    EXPECT_EQ(engine.Service<TimelineCache>().Get("Missing", error), nullptr);
    EXPECT_NE(error.find("timelines/Missing.json"), std::string::npos) << error;

    // A director naming a broken file says so once, however often it is asked to play.
    PlayableDirector* d = Director("Missing");
    d->Play();
    d->Play();
    EXPECT_EQ(d->state(), PlayState::Stopped);
    size_t lines = 0;
    // The comparison adds 0 or 1 per line. The whole log is counted, so the direct lookup above
    // and both Play calls together may leave one line between them.
    for (const auto& l : engine.log().Lines()) lines += l.text.find("Missing.json") != std::string::npos;
    EXPECT_EQ(lines, 1u);
}

// ---- Activation ---------------------------------------------------------------------------------

constexpr const char* kActivation = R"({ "duration": 3, "tracks": [
  { "name": "Door", "kind": "activation", "clips": [ { "start": 0.5, "end": 1 }, { "start": 2, "end": 2.5 } ] } ] })";

TEST_F(TimelineTest, ActivationFollowsClipEdgesWhenPlayedAndWhenJumped) {
    Write("timelines", "Act", kActivation);
    PlayableDirector* d = Director("Act");
    SceneObject* door = engine.CreateObject("Door");
    // Bound before Play because Play already evaluates time 0. The door starts active and lies
    // outside both clips there, so it has to be off before any frame has run.
    d->SetBinding("Door", door);
    d->Play();
    EXPECT_FALSE(door->activeSelf()) << "outside any clip at 0";

    struct Step {
        int frames;
        bool active;
        const char* when;
    };
    // Frames of 1/8 s: 0.5 is the first clip's start (inclusive), 1.0 its end (exclusive).
    const Step steps[] = {{3, false, "0.375"}, {1, true, "0.5"},   {3, true, "0.875"}, {1, false, "1.0"},
                          {8, true, "2.0"},    {3, true, "2.375"}, {1, false, "2.5"}};
    for (const auto& s : steps) {
        Run(s.frames);
        EXPECT_EQ(door->activeSelf(), s.active) << "at " << s.when;
    }

    struct Jump {
        double to;
        bool active;
    };
    // The order matters, since each jump starts from where the last one left the door. It goes
    // forwards and backwards across edges, repeats 2.1 to show that a second jump changes nothing,
    // and lands on an end (1.0, off) and a start (0.5, on). The final jump to the full duration
    // must keep the time at 3 rather than wrap it to 0.
    const Jump jumps[] = {{0.75, true}, {0.25, false}, {2.1, true}, {2.1, true}, {1.0, false}, {0.5, true}, {3, false}};
    for (const auto& j : jumps) {
        d->SetTime(j.to);
        EXPECT_EQ(door->activeSelf(), j.active) << "after SetTime(" << j.to << ")";
        EXPECT_DOUBLE_EQ(d->time(), j.to);
    }
}

TEST_F(TimelineTest, ActivationLeavesTheObjectAloneWhileTheClipStateDoesNotChange) {
    Write("timelines", "Act", kActivation);
    PlayableDirector* d = Director("Act");
    SceneObject* door = engine.CreateObject("Door");
    d->SetBinding("Door", door);
    d->Play();
    Run(4);  // 0.5: on
    ASSERT_TRUE(door->activeSelf());
    door->SetActive(false);  // someone else turns it off mid-clip
    // Moves from 0.5 to 0.625, still inside the first clip. No edge is crossed, so the track has
    // no reason to switch the door and the outside change stands.
    Run(1);
    EXPECT_FALSE(door->activeSelf()) << "the track only acts at clip edges";
}

// ---- Animation ----------------------------------------------------------------------------------

TEST_F(TimelineTest, AnimationTrackPlaysTheStateAtClipStart) {
    Write("animators", "Body", R"({ "layers": [ { "states": [
        { "name": "Idle", "length": 1, "loop": true }, { "name": "Wave", "length": 1, "loop": true },
        { "name": "Sit", "length": 1, "loop": true } ] } ] })");
    Write("timelines", "Anim", R"({ "duration": 4, "tracks": [
      { "name": "Player", "kind": "animation", "clips": [
        { "start": 1, "end": 2, "state": "Wave" }, { "start": 2, "end": 3, "state": "Sit" } ] } ] })");
    SceneObject* player = engine.CreateObject("Player");
    // The controller is named before the first frame, so the animator's first evaluation already
    // finds it and begins in Idle, the first state listed.
    player->AddComponent<Animator>()->controller = "Body";
    auto* a = player->GetComponent<Animator>();
    PlayableDirector* d = Director("Anim");
    // Fills the list directly, as scene data would, instead of calling SetBinding. This works
    // because it happens before Play.
    d->bindings.push_back({"Player", Ref<SceneObject>(player)});
    d->Play();

    // The animator takes the request at its next evaluation, at most one frame later.
    struct Step {
        int frames;
        const char* state;
        const char* when;
    };
    // Checks sit one frame past the clip starts to allow for that delay: Wave starts at 1.0, which
    // is frame 8, and is looked for at frame 9, or 1.125. Sit starts at 2.0 and is looked for at
    // 2.125.
    const Step steps[] = {{7, "Idle", "0.875"}, {2, "Wave", "1.125"}, {6, "Wave", "1.875"}, {2, "Sit", "2.125"}};
    for (const auto& s : steps) {
        Run(s.frames);
        EXPECT_EQ(a->CurrentStateName(0), s.state) << "at " << s.when;
    }
    // The one frame that follows reaches 0.375, still ahead of the first clip, so there is no
    // state to request and Sit goes on.
    d->SetTime(0.25);
    Run(1);
    EXPECT_EQ(a->CurrentStateName(0), "Sit") << "no clip at 0.25: the animator is left as it was";

    // Jumping into a clip plays its state too.
    d->SetTime(1.5);
    Run(1);
    EXPECT_EQ(a->CurrentStateName(0), "Wave");
}

// The body's own controller and the one a cutscene lends it.
constexpr const char* kBody = R"({ "layers": [ { "states": [
    { "name": "Idle", "length": 1, "loop": true }, { "name": "Wave", "length": 1, "loop": true } ] } ] })";
// Shares no state name with kBody and has a different first state. Seeing Bow or Sit therefore
// proves that the lent controller is in use, and seeing Idle proves that the own one is back.
constexpr const char* kCutsceneBody = R"({ "layers": [ { "states": [
    { "name": "Stand", "length": 1, "loop": true }, { "name": "Bow", "length": 1, "loop": true },
    { "name": "Sit", "length": 1, "loop": true } ] } ] })";

TEST_F(TimelineTest, AnAnimationTrackLendsItsControllerWhilePlayingAndGivesTheOwnOneBack) {
    Write("animators", "Body", kBody);
    Write("animators", "CutsceneBody", kCutsceneBody);
    Write("timelines", "Lend", R"({ "duration": 2, "tracks": [
      { "name": "Player", "kind": "animation", "controller": "CutsceneBody", "clips": [
        { "start": 0.5, "end": 1, "state": "Bow" }, { "start": 1.25, "end": 1.5, "state": "Sit" } ] } ] })");
    enum class End { Reached, StopMidClip, StopBetweenClips, Looping };
    struct Case {
        const char* what;
        const char* own;  // the animator's controller before play
        End end;
        const char* after;       // its controller once play has stopped (or, looping, after the wrap)
        const char* afterState;  // and the state it then plays
    };
    // A returned controller begins again in its first state, hence Idle after Stand, Bow or Sit.
    // An animator that already used the track's controller has nothing to get back and isn't
    // restarted, so it stays in Sit from the last clip. With looping, play never stops, so the
    // loan outlasts the wrap.
    const Case cases[] = {
        {"played to the end", "Body", End::Reached, "Body", "Idle"},
        {"stopped in a clip", "Body", End::StopMidClip, "Body", "Idle"},
        {"stopped between clips", "Body", End::StopBetweenClips, "Body", "Idle"},
        {"already on the track's controller", "CutsceneBody", End::Reached, "CutsceneBody", "Sit"},
        {"looping keeps it lent", "Body", End::Looping, "CutsceneBody", "Bow"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        SceneObject* player = engine.CreateObject("Player");
        auto* a = player->AddComponent<Animator>();
        a->controller = k.own;
        PlayableDirector* d = Director("Lend");
        if (k.end == End::Looping) d->wrapMode = DirectorWrapMode::Loop;
        d->SetBinding("Player", player);
        int stopped = 0;
        // The listener holds a reference to a local of this loop pass, so the director must be
        // gone before the pass ends; the destroy calls at the bottom see to that.
        d->onStopped.AddListener([&] { ++stopped; });
        d->Play();
        Run(3);  // 0.375: no clip yet, nothing lent
        EXPECT_EQ(a->controller, k.own);
        Run(2);  // 0.625: in the first clip
        EXPECT_EQ(a->controller, "CutsceneBody");
        EXPECT_EQ(a->CurrentStateName(0), "Bow");
        if (k.end == End::StopMidClip) {
            // Stop gives the controller back within the call: the checks after these branches run
            // with no frame in between.
            d->Stop();
        } else {
            Run(4);  // 1.125: between the clips, still lent
            EXPECT_EQ(a->controller, "CutsceneBody");
            if (k.end == End::StopBetweenClips) {
                d->Stop();
            } else {
                Run(2);  // 1.375: the second clip plays from the lent controller too
                EXPECT_EQ(a->controller, "CutsceneBody");
                EXPECT_EQ(a->CurrentStateName(0), "Sit");
                // Brings the total to 17 frames. Without looping the director stopped at frame 16,
                // at 2.0; with looping it has wrapped and stands at 0.125.
                Run(6);  // 2.125: the end (or the wrap)
            }
        }
        EXPECT_EQ(a->controller, k.after);
        EXPECT_EQ(stopped, k.end == End::Looping ? 0 : 1);
        // Four more frames take the looping director from 0.125 to 0.625, inside the Bow clip. The
        // others need just one frame for the animator to evaluate the controller it now has.
        Run(k.end == End::Looping ? 4 : 1);  // looping: into the first clip again at 2.625
        EXPECT_EQ(a->controller, k.after);
        EXPECT_EQ(a->CurrentStateName(0), k.afterState);
        // Clears the stage for the next case. A looping director would otherwise keep running, and
        // it goes first, while the animator it is lending to still exists.
        engine.DestroyImmediate(&d->object());
        engine.DestroyImmediate(player);
    }
}

TEST_F(TimelineTest, RebindingALentTrackGivesTheOldAnimatorItsControllerBack) {
    Write("animators", "Body", kBody);
    Write("animators", "CutsceneBody", kCutsceneBody);
    Write("timelines", "Lend", R"({ "duration": 2, "tracks": [
      { "name": "Player", "kind": "animation", "controller": "CutsceneBody", "clips": [
        { "start": 0, "end": 2, "state": "Bow" } ] } ] })");
    SceneObject* first = engine.CreateObject("First");
    SceneObject* second = engine.CreateObject("Second");
    for (SceneObject* o : {first, second}) o->AddComponent<Animator>()->controller = "Body";
    PlayableDirector* d = Director("Lend");
    d->SetBinding("Player", first);
    d->Play();
    Run(1);
    ASSERT_EQ(first->GetComponent<Animator>()->controller, "CutsceneBody");
    // The clip spans the whole timeline, so this rebinding falls in the middle of a loan. Both
    // sides change inside the call: the first animator gets Body back and the second is lent
    // CutsceneBody, with no frame run.
    d->SetBinding("Player", second);
    EXPECT_EQ(first->GetComponent<Animator>()->controller, "Body");
    EXPECT_EQ(second->GetComponent<Animator>()->controller, "CutsceneBody");
    // Only the second animator is on loan by now, and what it gets back is its own controller.
    d->Stop();
    EXPECT_EQ(second->GetComponent<Animator>()->controller, "Body");
}

// ---- Camera cuts --------------------------------------------------------------------------------

constexpr const char* kCuts = R"({ "duration": 2, "tracks": [
  { "name": "Camera", "kind": "cameraCut", "clips": [
    { "start": 0, "end": 0.5, "shot": "Wide" }, { "start": 0.5, "end": 0.5625, "shot": "Close" },
    { "start": 1, "end": 1.5, "shot": "Wide" } ] } ] })";

TEST_F(TimelineTest, CameraCutHandlerReceivesEachShotInOrder) {
    Write("timelines", "Cuts", kCuts);
    PlayableDirector* d = Director("Cuts");
    SceneObject* wide = engine.CreateObject("Wide");
    SceneObject* close = engine.CreateObject("Close");
    d->SetBinding("Wide", wide);
    d->SetBinding("Close", close);
    std::vector<std::string> shots;
    // A null shot means that no clip covers the current time, so gaps are recorded as "-". The
    // handler is set before Play because the first shot, at 0, is reported by Play itself.
    d->SetCameraCutHandler([&](SceneObject* shot) { shots.push_back(shot ? shot->name : "-"); });
    d->Play();
    // Twenty frames make 2.5 s, past the end at 2. Frame 4 lands on 0.5 and reports Close, frame 5
    // on 0.625 is already past it and reports the gap, then Wide comes at 1.0 and the last gap at
    // 1.5. Stopping at 2 adds no entry, as no shot was on.
    Run(20);
    // The close-up lasts less than one frame and is still reported.
    EXPECT_EQ(shots, (std::vector<std::string>{"Wide", "Close", "-", "Wide", "-"}));
}

TEST_F(TimelineTest, CameraCutByDefaultActivatesTheShotOnly) {
    Write("timelines", "Cuts", kCuts);
    PlayableDirector* d = Director("Cuts");
    SceneObject* wide = engine.CreateObject("Wide");
    SceneObject* close = engine.CreateObject("Close");
    d->SetBinding("Wide", wide);
    d->SetBinding("Close", close);
    // With no handler and nothing bound to the track name Camera, cutting means switching the shot
    // objects: the current one on, the other off, and both off in a gap.
    d->Play();
    EXPECT_TRUE(wide->activeSelf());
    EXPECT_FALSE(close->activeSelf());
    // Falls inside the short Close clip, [0.5, 0.5625), which frames of 1/8 s touch only at its
    // start.
    d->SetTime(0.53);
    EXPECT_FALSE(wide->activeSelf());
    EXPECT_TRUE(close->activeSelf());
    d->SetTime(0.75);
    EXPECT_FALSE(wide->activeSelf());
    EXPECT_FALSE(close->activeSelf());
}

// ---- Camera cuts on a camera brain --------------------------------------------------------------

// The real camera with its brain, the gameplay camera above every shot, and the two shots.
class CameraCutTest : public TimelineTest {
protected:
    CameraCutTest() {
        SceneObject* cam = engine.CreateObject("Main Camera");
        cam->AddComponent<Camera>();
        brain = cam->AddComponent<CameraBrain>();
        // With a plain cut a change of camera is complete in the frame it happens. A blend would
        // take time and blur the checks made one frame later.
        brain->defaultBlend.style = CameraBlendStyle::Cut;
        game = Shot("Game", 10);
        // Both shots rank below Game at 10, so priorities alone would never pick them while Game
        // is on. Whenever one is shown, the director's override put it there.
        wide = Shot("Wide", 0);
        close = Shot("Close", 0);
        Write("timelines", "Cuts", kCuts);
    }
    VirtualCamera* Shot(const char* name, int priority) {
        auto* v = engine.CreateObject(name)->AddComponent<VirtualCamera>();
        v->priority = priority;
        return v;
    }
    PlayableDirector* CutDirector(const char* timeline = "Cuts") {
        PlayableDirector* d = Director(timeline);
        // Track names and shot names share one binding table: Camera is the name of the track and
        // leads to the brain, while Wide and Close are the shot names its clips use.
        d->SetBinding("Camera", &brain->object());
        d->SetBinding("Wide", &wide->object());
        d->SetBinding("Close", &close->object());
        return d;
    }
    // What the brain shows, and what it is told to show over the priorities.
    std::string Shown() const {
        const VirtualCamera* v = brain->ActiveVirtualCamera();
        return v ? v->object().name : "-";
    }
    std::string Forced() const {
        // The override changes as soon as the director acts, so it can be checked right after Play
        // or SetTime. The camera shown is the brain's own choice and is read only after a frame
        // has run.
        const VirtualCamera* v = brain->Override();
        return v ? v->object().name : "-";
    }
    CameraBrain* brain = nullptr;
    VirtualCamera* game = nullptr;
    VirtualCamera* wide = nullptr;
    VirtualCamera* close = nullptr;
};

TEST_F(CameraCutTest, TheBrainShowsEachShotDuringItsClipAndTheGameCameraBetween) {
    PlayableDirector* d = CutDirector();
    // Gives the brain a frame to choose by priority before any director plays. It costs the
    // timeline nothing, because its clock starts with Play.
    Run(1);
    EXPECT_EQ(Shown(), "Game");
    d->Play();
    EXPECT_EQ(Forced(), "Wide");
    struct Step {
        int frames;
        const char* shown;
        const char* when;
    };
    // Frames of 1/8 s from 0: wide [0, 0.5), close [0.5, 0.5625), wide [1, 1.5), to the end at 2.
    const Step steps[] = {{3, "Wide", "0.375"}, {1, "Close", "0.5"}, {1, "Game", "0.625"},       {3, "Wide", "1.0"},
                          {3, "Wide", "1.375"}, {1, "Game", "1.5"},  {4, "Game", "2.0: stopped"}};
    for (const auto& s : steps) {
        Run(s.frames);
        EXPECT_EQ(Shown(), s.shown) << "at " << s.when;
        // The override must be empty whenever Game is shown: the game camera returns through its
        // priority, not because the director forces it.
        EXPECT_EQ(Forced(), std::string(s.shown) == "Game" ? "-" : s.shown) << "at " << s.when;
    }
    EXPECT_EQ(d->state(), PlayState::Stopped);
    // Jumps take the shot of the new time at once.
    d->Play();
    d->SetTime(1.25);
    EXPECT_EQ(Forced(), "Wide");
    d->SetTime(0.75);
    EXPECT_EQ(Forced(), "-");
}

TEST_F(CameraCutTest, StoppingDisablingOrDestroyingTheDirectorHandsTheBrainBack) {
    enum class How { Stop, Disable, DeactivateObject, Destroy, SetTimeWhileStoppedThenStop };
    struct Case {
        const char* what;
        How how;
    };
    const Case cases[] = {{"Stop", How::Stop},
                          {"director disabled", How::Disable},
                          {"director's object deactivated", How::DeactivateObject},
                          {"director destroyed", How::Destroy},
                          {"a jump while stopped, then Stop", How::SetTimeWhileStoppedThenStop}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        PlayableDirector* d = CutDirector();
        // Never plays: a jump on a stopped director applies the shot at 0.25 all the same, so Stop
        // has something to release even though the state was not Playing.
        if (k.how == How::SetTimeWhileStoppedThenStop) d->SetTime(0.25);
        else d->Play();
        Run(2);
        ASSERT_EQ(Shown(), "Wide");
        switch (k.how) {
            case How::Stop:
            case How::SetTimeWhileStoppedThenStop: d->Stop(); break;
            case How::Disable: d->SetEnabled(false); break;
            case How::DeactivateObject: d->object().SetActive(false); break;
            case How::Destroy: engine.Destroy(&d->object()); break;
        }
        Run(2);
        EXPECT_EQ(Forced(), "-");
        EXPECT_EQ(Shown(), "Game");
        // Switched back on while still playing, the cut carries on with the shot of the moment.
        if (k.how == How::Disable || k.how == How::DeactivateObject) {
            ASSERT_EQ(d->state(), PlayState::Playing);
            if (k.how == How::Disable) d->SetEnabled(true);
            else d->object().SetActive(true);
            // The clock stood still while the director was off. It had reached 0.25, so this frame
            // gives 0.375, inside the first Wide clip. Had the two idle frames counted, it would
            // be at 0.625 and Game would show.
            Run(1);
            EXPECT_EQ(Shown(), "Wide");
            d->Stop();
            Run(1);
            EXPECT_EQ(Shown(), "Game");
        }
        // In the Destroy case the object went during the frames above, so d must not be used
        // again.
        if (k.how != How::Destroy) engine.DestroyImmediate(&d->object());
        // Lets the brain settle on Game before the next case takes over.
        Run(1);
    }
}

TEST_F(CameraCutTest, AShotThatIsOffOrHasNoCameraLeavesTheChoiceToThePriorities) {
    PlayableDirector* d = CutDirector();
    d->Play();
    Run(1);
    ASSERT_EQ(Shown(), "Wide");
    // The shot's camera switched off mid-clip: the brain falls back, and takes it again when it is back.
    wide->SetEnabled(false);
    // These single frames reach only 0.375 in all, within the first Wide clip, so the change to
    // Game and back comes from the switched camera and not from the end of a clip.
    Run(1);
    EXPECT_EQ(Shown(), "Game");
    wide->SetEnabled(true);
    Run(1);
    EXPECT_EQ(Shown(), "Wide");
    d->Stop();

    // A shot object without a virtual camera: said once, and nothing forced.
    SceneObject* bare = engine.CreateObject("Bare");
    // Done after Stop, so the new shot object is picked up by a fresh Play at 0 and not by a
    // rebinding in the middle of a clip.
    d->SetBinding("Wide", bare);
    d->Play();
    Run(1);
    EXPECT_EQ(Forced(), "-");
    EXPECT_EQ(Shown(), "Game");
    EXPECT_TRUE(engine.log().ContainsSubstring("shot 'Bare' has no VirtualCamera"));
    EXPECT_TRUE(bare->activeSelf()) << "the shot object is still switched on";
    d->Stop();

    // A track bound to an object without a brain only switches the shots.
    d->SetBinding("Wide", &wide->object());
    d->SetBinding("Camera", bare);
    d->Play();
    Run(1);
    EXPECT_EQ(Forced(), "-");
    EXPECT_EQ(Shown(), "Game");
    EXPECT_TRUE(wide->object().activeSelf());
    EXPECT_FALSE(close->object().activeSelf());

    // With a handler, the handler decides and the brain is left alone.
    d->Stop();
    // The brain is bound again so that the handler is the only possible reason for an empty
    // override.
    d->SetBinding("Camera", &brain->object());
    int calls = 0;
    d->SetCameraCutHandler([&](SceneObject*) { ++calls; });
    d->Play();
    Run(1);
    EXPECT_GT(calls, 0);
    EXPECT_EQ(Forced(), "-");
}

TEST_F(CameraCutTest, ADirectorLettingGoKeepsAnotherDirectorsShot) {
    Write("timelines", "Other", R"({ "duration": 2, "tracks": [
      { "name": "Camera", "kind": "cameraCut", "clips": [ { "start": 0, "end": 2, "shot": "Close" } ] } ] })");
    PlayableDirector* first = CutDirector();
    PlayableDirector* second = CutDirector("Other");
    first->Play();
    Run(1);
    ASSERT_EQ(Shown(), "Wide");
    second->Play();
    Run(1);
    // The first director is still inside its Wide clip, at 0.25, but doesn't take the brain back:
    // the latest cut holds.
    ASSERT_EQ(Shown(), "Close");
    first->Stop();
    Run(1);
    EXPECT_EQ(Shown(), "Close") << "the first director's release leaves the second one's shot";
    second->Stop();
    Run(1);
    EXPECT_EQ(Shown(), "Game");
}

// ---- Play state and the end ---------------------------------------------------------------------

TEST_F(TimelineTest, ReachingTheEndStopsAndRunsOnStoppedOnce) {
    Write("timelines", "Act", kActivation);
    // The Door track is left unbound here, which does no harm; only the clock and the stop event
    // matter.
    PlayableDirector* d = Director("Act");
    int stopped = 0;
    d->onStopped.AddListener([&] { ++stopped; });
    d->Play();
    // One frame short of the 24 that make up the duration of 3 s, so the single frame after it
    // isolates the moment of stopping.
    Run(23);  // 2.875 s
    EXPECT_EQ(d->state(), PlayState::Playing);
    EXPECT_EQ(stopped, 0);
    Run(1);  // 3.0: the end
    EXPECT_EQ(d->state(), PlayState::Stopped);
    EXPECT_EQ(stopped, 1);
    // Stopping also rewinds, so the time reads 0 and not the 3.0 it ended on.
    EXPECT_DOUBLE_EQ(d->time(), 0.0);
    Run(30);
    EXPECT_EQ(stopped, 1);
    d->Stop();  // already stopped
    EXPECT_EQ(stopped, 1);
}

TEST_F(TimelineTest, SetTimeJustBeforeTheEndThenOneFrameEndsIt) {
    Write("timelines", "Act", kActivation);
    PlayableDirector* d = Director("Act");
    int stopped = 0;
    d->onStopped.AddListener([&] { ++stopped; });
    d->Play();
    Run(1);
    // Goes to 2.9; the next frame would give 3.025. The end is passed without being hit exactly,
    // and play must still stop, and only once.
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
    // With 26 frames, play runs 0.25 s past the duration. None stops and rewinds, Hold clamps to
    // 3.0 and still counts as playing, and Loop carries the excess over, 3.25 - 3 = 0.25, instead
    // of restarting at exactly 0.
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
        // Hold and Loop directors are still playing, and their listeners refer to this pass's
        // counter, so they must not live into the next one.
        engine.DestroyImmediate(&d->object());
    }
}

TEST_F(TimelineTest, PlayAfterPauseResumesWhereItWas) {
    Write("timelines", "Act", kActivation);
    PlayableDirector* d = Director("Act");
    SceneObject* door = engine.CreateObject("Door");
    d->SetBinding("Door", door);
    d->Play();
    Run(5);  // 0.625, in the first clip
    d->Pause();
    EXPECT_EQ(d->state(), PlayState::Paused);
    // Unpaused, these frames would reach 1.875 and switch the door off at 1.0. The clock and the
    // door must both stay put.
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
    // Gives 0.125 if Play began at 0; had it resumed as after a pause, the time would be 1.125.
    Run(1);
    EXPECT_DOUBLE_EQ(d->time(), kStep);
}

TEST_F(TimelineTest, TimeScaleSlowsTheDirector) {
    Write("timelines", "Act", kActivation);
    PlayableDirector* d = Director("Act");
    d->Play();
    engine.time().timeScale = 0.5f;
    // Two frames of 0.125 s at half speed add up to a single step of timeline time.
    Run(2);
    EXPECT_DOUBLE_EQ(d->time(), kStep);
}

// ---- Bindings -----------------------------------------------------------------------------------

TEST_F(TimelineTest, BindingsByNameFromTheSceneAndAtRunTime) {
    Write("timelines", "Two", R"({ "duration": 2, "tracks": [
      { "name": "Left", "kind": "activation", "clips": [ { "start": 0, "end": 1 } ] },
      { "name": "Right", "kind": "activation", "clips": [ { "start": 1, "end": 2 } ] } ] })");
    // The targets refer to objects by their ids, not by their names. playOnAwake isn't set, so
    // this scene also shows that a director plays by itself by default.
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
    // Read before any frame has run: the bindings from the scene file are resolved once loading
    // returns.
    EXPECT_EQ(d->GetBinding("Left"), l);
    EXPECT_EQ(d->GetBinding("Right"), r);
    EXPECT_EQ(d->GetBinding("Nobody"), nullptr);
    Run(1);  // plays on awake
    EXPECT_EQ(d->state(), PlayState::Playing);
    EXPECT_TRUE(l->activeSelf());
    EXPECT_FALSE(r->activeSelf());

    // Rebinding a track mid-play hands it to the new object at once.
    d->SetBinding("Left", other);
    EXPECT_EQ(d->GetBinding("Left"), other);
    EXPECT_TRUE(other->activeSelf());
    // Lies past the Left clip, [0, 1), and inside Right, [1, 2). Switching off other, and not the
    // old target, shows that the track now acts on the new one.
    d->SetTime(1.5);
    EXPECT_FALSE(other->activeSelf());
    EXPECT_TRUE(r->activeSelf());

    // A destroyed target is skipped.
    engine.DestroyImmediate(r);
    // Leaves the Right clip and enters it again, so the track has to act at both edges while its
    // target is gone. The binding entry remains, but it resolves to null.
    d->SetTime(0.5);
    d->SetTime(1.5);
    EXPECT_EQ(d->GetBinding("Right"), nullptr);
}

}  // namespace
}  // namespace kh
