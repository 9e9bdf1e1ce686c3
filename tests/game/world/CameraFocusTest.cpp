// Camera focus: the switch to the focus camera, its timings, manual and early ends, controls, targets and camera hits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/scene/SceneObject.h"
#include "game/activities/UIManager.h"
#include "game/core/ControllerInputManager.h"
#include "game/world/CameraFocus.h"
#include "game/world/CameraManager.h"
#include "support/StoryWorld.h"

namespace kh {
namespace {

using story::kDt;
using story::StoryScene;
using story::StoryWorld;

// The real camera with its brain, the orbit camera (with an animator of its own, so the manager's
// list holds no empty entry), and the manager that owns them.
const char* const kRig = R"(
  {"id":"cam","name":"MainCamera","components":[{"type":"Camera"},{"type":"CameraBrain"}]},
  {"id":"orbit","name":"Orbit","components":[{"type":"OrbitCamera","fields":{"priority":10}},{"type":"Animator"}]},
  {"id":"rig","name":"CameraRig","components":[{"type":"CameraManager","fields":{
    "CameraBrain":"#cam:CameraBrain","MainCamera":"#orbit:OrbitCamera"}}]})";

// A focus object `id` with the given extra CameraFocus fields and its focus camera child "Cam",
// which the scene leaves active and pointed at the spawn spot.
std::string FocusObject(const std::string& id, const std::string& fields, bool cameraAnimator = false) {
    // The id is spliced into the raw strings at several places. For "Shop" the object is Shop, its
    // child has the id ShopCam, and the focus refers to "#ShopCam:VirtualCamera". Building the
    // child's id from the parent's keeps ids distinct when a scene holds several focuses, while
    // the child's name stays "Cam", so its path is "Shop/Cam". The extra fields get their leading
    // comma here and must come without one.
    return R"({"id":")" + id + R"(","name":")" + id + R"(","components":[{"type":"CameraFocus","fields":{
        "VirtualCameraFocus":"#)" +
           id + R"(Cam:VirtualCamera")" + (fields.empty() ? "" : "," + fields) + R"(}}],"children":[{"id":")" + id +
           R"(Cam","name":"Cam","components":[
        {"type":"VirtualCamera","fields":{"follow":"#spawn","lookAt":"#spawn"}})" +
           (cameraAnimator ? R"(,{"type":"Animator"})" : "") + "]}]}";
}

// Start blend Linear, end blend Cut: the brain's default (ease-in-out) is neither.
const char* const kBlends = R"("BlendModeStart":{"style":"Linear","time":1},"BlendModeEnd":{"style":"Cut","time":0})";

// A story world with the pieces a focus acts on. Start must succeed before Watch or Shows is used,
// as it loads the scene and fills the pointers. The counters are shared by whatever is watched, so
// a test watches one focus per rig to know whose events it counted.
struct FocusRig {
    int starts = 0, ends = 0;  // before the world, so the listeners never outlive them
    StoryWorld w;
    CameraBrain* brain = nullptr;
    CameraManager* cameras = nullptr;
    ControllerInputManager* father = nullptr;
    UIManager* hud = nullptr;

    // Loads the base objects, the camera rig and `objects`.
    bool Start(const std::string& objects, bool withRig = true) {
        if (!w.Start(StoryScene((withRig ? std::string(kRig) + "," : std::string()) + objects))) return false;
        brain = w.Get<CameraBrain>("MainCamera");
        cameras = CameraManager::Instance(w.engine());
        father = w.Get<ControllerInputManager>("Father");
        hud = UIManager::Instance(w.engine());
        // The father and the HUD are needed in each test; the brain and the manager only when the
        // rig was asked for. Without the rig brain can be null, so Shows must not be called.
        return father && hud && (!withRig || (brain && cameras));
    }
    // The focus on object `name`, its start and end events counted.
    CameraFocus* Watch(const std::string& name) {
        // Call this once per focus: a second call would add the listeners again and count each
        // event twice.
        CameraFocus* f = w.Get<CameraFocus>(name);
        if (!f) return nullptr;
        f->On_VirtualCameraFocus_Start.AddListener([this] { ++starts; });
        f->On_VirtualCameraFocus_End.AddListener([this] { ++ends; });
        return f;
    }
    // Asks the brain which camera is live, not which one is active. The two differ between a
    // switch and the brain's next step.
    bool Shows(const VirtualCamera* cam) const { return brain->ActiveVirtualCamera() == cam; }
};

// ---- Timelines: what holds at each moment after Focus --------------------------------------

struct Row {
    float at;                // seconds after Focus
    // Two rows may share the same time, one without and one with the call, to compare the state
    // just before and just after FocusEnd.
    bool focusEnd;           // FocusEnd is called at this moment, before the checks
    bool camOn;              // the focus camera's object is active, at Priority (else priority 0)
    bool shown;              // the brain's live camera is the focus camera
    int starts, ends;        // events so far
    bool control;            // the player's CanControl
    CameraBlendStyle blend;  // the brain's default blend
    bool selfActive;         // the focus's own object
    int routines;            // routines the focus is running
};

struct Timeline {
    const char* what;
    std::string fields;
    std::vector<Row> rows;  // in time order
};

constexpr auto kEase = CameraBlendStyle::EaseInOut;
constexpr auto kLinear = CameraBlendStyle::Linear;
constexpr auto kCut = CameraBlendStyle::Cut;

TEST(CameraFocusTimeline, SwitchHoldReleaseAndEndsByTimerOrFocusEnd) {
    // Each timeline follows one pattern: hold for FocusTimer, set the end blend, and release the
    // camera 0.1 s later. The first uses the default 5 s timer, so its rows at 5.02 and 5.08 show
    // the new blend with the camera still held, and the row at 5.12 shows it released. At time 0
    // the camera is active but not yet shown, because the brain has not stepped since Focus. In
    // the third, FocusEnd at 1 s leaves the routine running, so the timer still sets the blend at
    // 3 s and sends a second end event at 3.1 s.
    const Timeline timelines[] = {
        {"defaults (end blend Linear)",
         R"("BlendModeEnd":{"style":"Linear","time":1})",
         {
             {0, false, true, false, 1, 0, false, kEase, true, 1},
             {kDt, false, true, true, 1, 0, false, kEase, true, 1},
             {4.95f, false, true, true, 1, 0, false, kEase, true, 1},
             {5.02f, false, true, true, 1, 0, false, kLinear, true, 1},  // end blend in, camera still held
             {5.08f, false, true, true, 1, 0, false, kLinear, true, 1},
             {5.12f, false, false, false, 1, 1, true, kLinear, true, 0},
         }},
        {"EndManually: the timer sets the end blend but keeps the camera",
         std::string(R"("FocusTimer":1,"EndManually":true,)") + kBlends,
         {
             {0, false, true, false, 1, 0, false, kLinear, true, 1},
             {1.02f, false, true, true, 1, 0, false, kCut, true, 1},
             {3, false, true, true, 1, 0, false, kCut, true, 0},
             // The brain has not stepped yet, so it still names the focus camera.
             {3, true, false, true, 1, 1, true, kCut, false, 0},
             {3.02f, false, false, false, 1, 1, true, kCut, false, 0},
         }},
        {"FocusEnd during the timer, DisableAtEnd false: released twice, two end events",
         std::string(R"("FocusTimer":3,"DisableAtEnd":false,)") + kBlends,
         {
             {0, false, true, false, 1, 0, false, kLinear, true, 1},
             {1, true, false, true, 1, 1, true, kLinear, true, 1},  // FocusEnd leaves the blend alone
             {1.02f, false, false, false, 1, 1, true, kLinear, true, 1},
             {3.02f, false, false, false, 1, 1, true, kCut, true, 1},
             {3.12f, false, false, false, 1, 2, true, kCut, true, 0},
         }},
        {"FocusEnd during the timer, DisableAtEnd true: the focus routine stops with the object",
         std::string(R"("FocusTimer":3,)") + kBlends,
         {
             {0, false, true, false, 1, 0, false, kLinear, true, 1},
             {1, true, false, true, 1, 1, true, kLinear, false, 0},
             {3.3f, false, false, false, 1, 1, true, kLinear, false, 0},
         }},
    };
    for (const Timeline& t : timelines) {
        SCOPED_TRACE(t.what);
        // A new world for each timeline, since the blend, the counters and the switched-off
        // objects would carry over.
        FocusRig r;
        ASSERT_TRUE(r.Start(FocusObject("Focus", t.fields)));
        CameraFocus* f = r.Watch("Focus");
        ASSERT_NE(f, nullptr);
        VirtualCamera* cam = f->VirtualCameraFocus.get();
        ASSERT_NE(cam, nullptr);
        // Idle: the creation hook put the camera away, and the view is the orbit's.
        EXPECT_FALSE(cam->object().activeSelf());
        EXPECT_TRUE(r.Shows(r.cameras->MainCamera.get()));
        r.brain->defaultBlend = CameraBlend{CameraBlendStyle::Cut, 0, {}};  // so the default start blend shows

        f->Focus();
        int frame = 0;
        for (const Row& row : t.rows) {
            // Frames are worked out from the absolute time, so rounding does not add up from row
            // to row. With a step of 1/60 s, 5.02 s is frame 301 and 5.12 s is frame 307. Rows out
            // of time order would make the difference below negative; equal times step no frame.
            const int target = static_cast<int>(std::lround(row.at / kDt));
            r.w.Frames(target - frame);
            frame = target;
            // No frame follows before the checks, so they see what FocusEnd does within the call
            // itself.
            if (row.focusEnd) f->FocusEnd();
            SCOPED_TRACE("at " + std::to_string(row.at) + " s" + (row.focusEnd ? " after FocusEnd" : ""));
            EXPECT_EQ(cam->object().activeSelf(), row.camOn);
            EXPECT_EQ(cam->priority, row.camOn ? f->Priority : 0);
            EXPECT_EQ(r.Shows(cam), row.shown);
            EXPECT_EQ(r.starts, row.starts);
            EXPECT_EQ(r.ends, row.ends);
            EXPECT_EQ(r.father->CanControl, row.control);
            EXPECT_EQ(r.brain->defaultBlend.style, row.blend);
            // DisableAtEnd is true unless the fields say otherwise, yet the first timeline expects
            // the object to stay active after the timer's end. In these rows it goes inactive
            // through FocusEnd.
            EXPECT_EQ(f->object().activeSelf(), row.selfActive);
            // The count tells a finished or stopped focus from one still waiting. With EndManually
            // it drops to 0 by 3 s although the camera is still held, so from then on the release
            // depends on FocusEnd.
            EXPECT_EQ(f->RunningRoutines(), row.routines);
        }
    }
}

// ---- Delays: when each moment comes ---------------------------------------------------------

struct Moments {
    // -1 means the moment has not come. Zero cannot serve for that, because it is the time of
    // whatever happens inside Focus itself.
    float on = -1, start = -1, endBlend = -1, off = -1, end = -1, back = -1;  // seconds after Focus
};

TEST(CameraFocusTimeline, DelaysShiftTheirMoments) {
    struct Case {
        const char* fields;
        Moments expected;
    };
    // The delays add up along one chain. In the last case the camera comes on at 0.5, the start
    // event follows 0.25 later at 0.75, the 2 s timer counts from that event and sets the end
    // blend at 2.75, the camera goes off 0.1 later at 2.85, and the end event comes after another
    // 0.25 at 3.1. Control returns with the end event, not with the camera, as the EndEventDelay
    // case shows: off at 5.1, back at 5.8.
    const Case cases[] = {
        {R"("StartDelay":1)", {1, 1, 6, 6.1f, 6.1f, 6.1f}},
        {R"("StartEventDelay":0.5)", {0, 0.5f, 5.5f, 5.6f, 5.6f, 5.6f}},
        {R"("EndEventDelay":0.7)", {0, 0, 5, 5.1f, 5.8f, 5.8f}},
        {R"("FocusTimer":2,"StartDelay":0.5,"StartEventDelay":0.25,"EndEventDelay":0.25)",
         {0.5f, 0.75f, 2.75f, 2.85f, 3.1f, 3.1f}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.fields);
        FocusRig r;
        // kBlends makes Cut the end blend and Linear the start blend, so seeing Cut in the brain
        // can only mean that the end blend was set.
        ASSERT_TRUE(r.Start(FocusObject("Focus", std::string(k.fields) + "," + kBlends)));
        CameraFocus* f = r.Watch("Focus");
        ASSERT_NE(f, nullptr);
        const SceneObject& cam = f->VirtualCameraFocus->object();
        Moments m;
        f->Focus();
        // Samples before the first step as well, so i = 0 catches what Focus does at once.
        for (int i = 0;; ++i) {
            const float now = static_cast<float>(i) * kDt;
            // Writes a slot only while it is negative, so the first time is kept although the
            // condition stays true in later frames.
            auto first = [now](float& slot, bool happened) {
                if (slot < 0 && happened) slot = now;
            };
            first(m.on, cam.activeSelf());
            first(m.start, r.starts > 0);
            first(m.endBlend, r.brain->defaultBlend.style == kCut);
            // The camera is also inactive before StartDelay has passed. Without the check on m.on,
            // the first case would record its release at 0 instead of 6.1.
            first(m.off, m.on >= 0 && !cam.activeSelf());
            first(m.end, r.ends > 0);
            // Guarded in the same way, since the player can have control before the camera comes
            // on.
            first(m.back, m.on >= 0 && r.father->CanControl);
            // back is the latest moment in each case. The extra half second leaves room for a late
            // moment to be recorded and for a repeated event to show in the counts below. A moment
            // that never comes stays at -1 and fails its check.
            if (now > k.expected.back + 0.5f) break;
            r.w.Frames(1);
        }
        // One and a half frames: a moment is seen only at frame boundaries, so it may be read a
        // frame late, and the half covers rounding.
        const float tolerance = 1.5f * kDt;
        EXPECT_NEAR(m.on, k.expected.on, tolerance);
        EXPECT_NEAR(m.start, k.expected.start, tolerance);
        EXPECT_NEAR(m.endBlend, k.expected.endBlend, tolerance);
        EXPECT_NEAR(m.off, k.expected.off, tolerance);
        EXPECT_NEAR(m.end, k.expected.end, tolerance);
        EXPECT_NEAR(m.back, k.expected.back, tolerance);
        EXPECT_EQ(r.starts, 1);
        EXPECT_EQ(r.ends, 1);
    }
}

// ---- Controls, targets and camera hits ------------------------------------------------------

TEST(CameraFocusControls, OffControlsAndOnControlsDecideTheControlsDuringAndAfter) {
    struct Case {
        bool off, on;
        bool controlDuring, hudFocusDuring, controlAfter, hudFocusAfter;
    };
    // The two flags work separately: OffControls alone decides the state during the focus,
    // OnControls alone the state after it. In the last case the start leaves the controls on and
    // the end still takes them away and focuses the HUD. The HUD's focus is the opposite of
    // CanControl in each column pair.
    const Case cases[] = {
        {true, true, false, true, true, false},
        {false, true, true, false, true, false},
        {true, false, false, true, false, true},
        {false, false, true, false, false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string("OffControls ") + (k.off ? "true" : "false") + ", OnControls " +
                     (k.on ? "true" : "false"));
        FocusRig r;
        const std::string fields = std::string(R"("FocusTimer":1,"OffControls":)") + (k.off ? "true" : "false") +
                                   R"(,"OnControls":)" + (k.on ? "true" : "false");
        ASSERT_TRUE(r.Start(FocusObject("Focus", fields)));
        CameraFocus* f = r.Watch("Focus");
        ASSERT_NE(f, nullptr);
        f->Focus();
        r.w.Frames(30);
        EXPECT_EQ(r.father->CanControl, k.controlDuring);
        EXPECT_EQ(r.hud->isFocused(), k.hudFocusDuring);
        r.w.Frames(42);  // past 1.1 s
        // Asserted so that the checks below are known to come after the end; before it they would
        // read the state during the focus.
        ASSERT_EQ(r.ends, 1);
        EXPECT_EQ(r.father->CanControl, k.controlAfter);
        EXPECT_EQ(r.hud->isFocused(), k.hudFocusAfter);
    }
}

TEST(CameraFocusTargets, FollowPlayerAndLookAtPlayerRetargetOnlyWhatTheySay) {
    struct Case {
        const char* id;
        bool follow, look;
    };
    // All four combinations share one scene, each with its own focus and camera. The id doubles as
    // the object's name, which is how the loop finds it.
    const Case cases[] = {
        {"Both", true, true}, {"FollowOnly", true, false}, {"LookOnly", false, true}, {"Neither", false, false}};
    std::string objects;
    for (const Case& k : cases) {
        if (!objects.empty()) objects += ",";
        objects += FocusObject(k.id, std::string(R"("FollowPlayer":)") + (k.follow ? "true" : "false") +
                                         R"(,"LookAtPlayer":)" + (k.look ? "true" : "false"));
    }
    FocusRig r;
    ASSERT_TRUE(r.Start(objects));
    SceneObject* player = r.w.Obj("Father");
    SceneObject* spawn = r.w.Obj("Spawn");
    ASSERT_TRUE(player && spawn);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.id);
        CameraFocus* f = r.w.Get<CameraFocus>(k.id);
        ASSERT_NE(f, nullptr);
        f->Focus();
        const VirtualCamera* cam = f->VirtualCameraFocus.get();
        // A target that is not moved to the player must still be Spawn, where FocusObject pointed
        // it, so a focus that cleared it would fail as well. No frame is stepped: the targets
        // change within Focus.
        EXPECT_EQ(cam->follow.get(), k.follow ? player : spawn);
        EXPECT_EQ(cam->lookAt.get(), k.look ? player : spawn);
    }
}

TEST(CameraFocusAnimators, OnlyAFocusCameraWithAnAnimatorJoinsTheCameraHits) {
    FocusRig r;
    ASSERT_TRUE(r.Start(FocusObject("Animated", "", true) + "," + FocusObject("Plain", "")));
    // A reference to the manager's own list, so the later checks see what Focus adds to it.
    std::vector<Ref<Animator>>& list = r.cameras->CameraAnimators;
    const size_t before = list.size();
    // The list must start without empty entries. Otherwise the same count after the Plain focus
    // could not show that a camera without an animator added nothing.
    ASSERT_EQ(std::count(list.begin(), list.end(), Ref<Animator>()), 0);

    r.w.Get<CameraFocus>("Plain")->Focus();
    EXPECT_EQ(list.size(), before);
    EXPECT_EQ(std::count(list.begin(), list.end(), Ref<Animator>()), 0);

    Animator* animator = r.w.Get<Animator>("Animated/Cam");
    ASSERT_NE(animator, nullptr);
    r.w.Get<CameraFocus>("Animated")->Focus();
    EXPECT_EQ(list.size(), before + 1);
    // Together with the size check this shows that the one new entry is this camera's animator and
    // that it was added once.
    EXPECT_EQ(std::count(list.begin(), list.end(), Ref<Animator>(animator)), 1);
}

// ---- Scene data and missing parts ----------------------------------------------------------

TEST(CameraFocusSceneData, EventListsReachFocusAndFocusEnd) {
    // The ride's focus holds the shop's while it runs and ends it when the ride ends.
    FocusRig r;
    // The shop has EndManually and a 30 s timer, so it cannot release its camera by itself within
    // the 70 frames below. Its end can only come from the ride's end event, about 1.1 s in.
    ASSERT_TRUE(r.Start(FocusObject("Ride", R"("FocusTimer":1,
        "On_VirtualCameraFocus_Start":[{"target":"#Shop:CameraFocus","call":"Focus"}],
        "On_VirtualCameraFocus_End":[{"target":"#Shop:CameraFocus","call":"FocusEnd"}])") +
                        "," + FocusObject("Shop", R"("EndManually":true,"FocusTimer":30)")));
    CameraFocus* shop = r.Watch("Shop");
    ASSERT_NE(shop, nullptr);
    const SceneObject& shopCam = shop->VirtualCameraFocus->object();
    r.w.Get<CameraFocus>("Ride")->Focus();
    // True without a frame stepped: the ride sends its start event inside Focus, and the listed
    // call runs the shop's Focus there and then.
    EXPECT_TRUE(shopCam.activeSelf());
    EXPECT_EQ(r.starts, 1);
    r.w.Frames(70);  // past 1.1 s
    EXPECT_FALSE(shopCam.activeSelf());
    EXPECT_EQ(r.ends, 1);
    // FocusEnd reached the shop with DisableAtEnd at its default, so the whole shop object is off,
    // not just its camera.
    EXPECT_FALSE(shop->object().activeSelf());
}

TEST(CameraFocusSceneData, MissingCameraAndRigAreReportedAndSkipped) {
    FocusRig r;
    ASSERT_TRUE(
        r.Start(R"({"id":"bare","name":"Bare","components":[{"type":"CameraFocus","fields":{"FocusTimer":1}}]})",
                /*withRig=*/false));
    CameraFocus* f = r.Watch("Bare");
    ASSERT_NE(f, nullptr);
    const Log& log = r.w.engine().log();
    // The missing camera is reported by the time the scene has started, before Focus is called.
    // The missing manager is reported when Focus runs.
    EXPECT_TRUE(log.ContainsSubstring("CameraFocus 'Bare': no VirtualCameraFocus"));

    f->Focus();
    EXPECT_TRUE(log.ContainsSubstring("CameraFocus 'Bare': no CameraManager"));
    // Events, controls and the timer go on without a camera or a manager, so whatever listens to
    // this focus still gets its start and its end.
    EXPECT_EQ(r.starts, 1);
    EXPECT_FALSE(r.father->CanControl);
    r.w.Frames(70);
    EXPECT_EQ(r.ends, 1);
    EXPECT_TRUE(r.father->CanControl);

    // The timer's end left the object active, so the focus can run again. FocusEnd then follows at
    // once and brings the second end event without waiting for the timer.
    f->Focus();
    f->FocusEnd();
    EXPECT_EQ(r.ends, 2);
    EXPECT_FALSE(f->object().activeSelf());
}

}  // namespace
}  // namespace kh
