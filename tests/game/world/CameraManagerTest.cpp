// The gameplay camera rig: orbit input from drags and the mouse, initialisation, camera hits, the
// brain's blend and timing, the shakers' sway, the walking/driving switch and the player's camera.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/camera/Camera.h"
#include "engine/camera/VehicleCamera.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/input/Input.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/UIEventSystem.h"
#include "game/activities/UIManager.h"
#include "game/core/ControllerInputManager.h"
#include "game/core/GameManager.h"
#include "game/world/CameraManager.h"
#include "game/world/CameraShaker.h"
#include "game/world/CameraUpdateChanger.h"
#include "support/ScratchDir.h"
#include "support/StoryWorld.h"

namespace kh {
namespace {

using story::kDt;
namespace fs = std::filesystem;

// The real camera (with a short cull table of its own), the player's orbit camera reading mouse axes of its own
// and carrying the hit animator, the car's camera with its chase rig switched off, and the manager.
const char* const kRig = R"(
  {"id":"cam","name":"Main Camera","tag":"MainCamera","components":[
    {"type":"Camera","fields":{"layerCullDistances":[5,5,5]}},
    {"type":"CameraBrain","fields":{"defaultBlend":{"style":"Cut","time":0}}}]},
  {"id":"orbit","name":"PlayerCam","components":[
    {"type":"OrbitCamera","fields":{"priority":10,"follow":"#father",
      "xAxis":{"value":0,"inputAxisName":"Mouse X","maxSpeed":300},
      "yAxis":{"value":0.5,"inputAxisName":"Mouse Y","maxSpeed":0.5}}},
    {"type":"Animator","fields":{"controller":"CamHit"}}]},
  {"id":"carcam","name":"CarCam","components":[
    {"type":"VirtualCamera","fields":{"priority":0}},
    {"type":"VehicleCamera","enabled":false,"fields":{"target":"#car"}}]})";

// Builds the manager's scene object, pointing at the ids declared in kRig. `extraFields` is raw
// JSON text of the form "name":value with no comma in front; the comma is added here, and only
// when there is something to add, because a dangling one would make the scene invalid JSON.
std::string Manager(const std::string& extraFields = "") {
    return R"({"id":"rig","name":"CameraManager","components":[{"type":"CameraManager","fields":{
        "CameraBrain":"#cam:CameraBrain","MainCamera":"#orbit:OrbitCamera",
        "Car_VCam":"#carcam:VirtualCamera","vehicleCamera":"#carcam:VehicleCamera")" +
           (extraFields.empty() ? "" : "," + extraFields) + "}}]}";
}

// A story world (the base objects, the HUD and the hub) that can run as on a phone.
class RigWorld {
public:
    // Works on a private copy of the content folder, so the scenes and animators written by the
    // tests stay out of the source tree. A failed copy throws, since gtest's ASSERT macros return
    // from the function and cannot be used in a constructor.
    RigWorld() {
        std::error_code ec;
        fs::copy(fs::path(KINHOLD_SOURCE_DIR) / "content", scratch_.path("content"), fs::copy_options::recursive, ec);
        if (ec) throw std::runtime_error("cannot copy the content: " + ec.message());
        scratch_.MakeDir("data");
        Write("animators/Body.json", R"({"layers":[{"name":"Base","defaultState":"Idle","states":[
            {"name":"Idle","length":1,"loop":true}]}]})");
        // HitCamera does not loop and lasts 0.5 s, about 30 frames, so a test that looks one frame
        // after a shake still finds it playing. No transitions are listed, so the hit has to be
        // played by name.
        Write("animators/CamHit.json", R"({"layers":[{"name":"Base","defaultState":"Idle","states":[
            {"name":"Idle","length":1,"loop":true},{"name":"HitCamera","length":0.5,"loop":false}]}]})");
    }
    // A world owns its folders and its engine, so it cannot be copied. Declaring these also
    // removes the implicit moves, which makes Rig and ShakerRig, holding a world by value, fixed
    // in place as well.
    RigWorld(const RigWorld&) = delete;
    RigWorld& operator=(const RigWorld&) = delete;

    // `relative` is taken from the scratch content folder, the same folder the engine gets as its
    // contentRoot. Whatever a scene needs has to be written before that scene is started.
    void Write(const std::string& relative, const std::string& text) const {
        scratch_.Write("content/" + relative, text);
    }

    // Loads the base objects and `extra` as scene "Rig" and runs two frames (every start hook, the
    // hub's initialisation among them).
    bool Start(const std::string& extra, bool mobile = false) { return StartScene(story::StoryScene(extra), mobile); }
    // Takes a complete scene, where Start takes only the objects to add to the story scene. A load
    // failure is reported here with the engine's message and returned as false, so callers wrap
    // the call in ASSERT_TRUE to stop before touching objects that do not exist.
    bool StartScene(const std::string& sceneJson, bool mobile = false) {
        UseGameTypes();
        Write("scenes/Rig.json", sceneJson);
        Engine::Options o;
        o.dataFolder = scratch_.path("data");
        o.contentRoot = scratch_.path("content");
        o.mobile = mobile;
        // Starting the same world again would build the new engine before the old one is
        // destroyed, and each pointer taken from the old one would then dangle. Fetch components
        // again after a start.
        engine_ = std::make_unique<Engine>(o);
        std::string error;
        if (!engine_->sceneManager().LoadSceneNow("Rig", LoadMode::Single, &error)) {
            ADD_FAILURE() << error;
            return false;
        }
        Frames(2);
        return true;
    }

    // Valid only once a start has created the engine; before that there is nothing behind the
    // pointer.
    Engine& engine() { return *engine_; }
    Input& input() { return engine_->Service<Input>(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine_->Frame(kDt);
    }
    // Gives null both for a path that finds nothing and for an object without the component, so a
    // test that needs the component checks the result first. Asking for a base type also finds a
    // derived one: an OrbitCamera answers to VirtualCamera.
    template <class T>
    T* Get(const std::string& path) const {
        SceneObject* o = engine_->FindByPath(path);
        return o ? o->GetComponent<T>() : nullptr;
    }

private:
    test::ScratchDir scratch_{"rig"};  // declared first so the engine goes before its folders
    std::unique_ptr<Engine> engine_;
};

// The rig in a started world, with the parts the tests look at.
struct Rig {
    RigWorld w;
    GameManager* hub = nullptr;
    CameraManager* cm = nullptr;
    CameraBrain* brain = nullptr;
    OrbitCamera* orbit = nullptr;
    VirtualCamera* carCam = nullptr;
    VehicleCamera* chase = nullptr;

    // `managerFields` goes inside the manager component, while `extra` is one or more whole
    // objects placed beside it; neither starts with a comma. The result is true only when each
    // part was found, so after ASSERT_TRUE the tests use the pointers without checking them.
    bool Start(bool mobile, const std::string& managerFields = "", const std::string& extra = "") {
        if (!w.Start(std::string(kRig) + "," + Manager(managerFields) + (extra.empty() ? "" : "," + extra), mobile))
            return false;
        hub = GameManager::Instance(w.engine());
        cm = CameraManager::Instance(w.engine());
        brain = w.Get<CameraBrain>("Main Camera");
        orbit = w.Get<OrbitCamera>("PlayerCam");
        carCam = w.Get<VirtualCamera>("CarCam");
        chase = w.Get<VehicleCamera>("CarCam");
        return hub && cm && brain && orbit && carCam && chase;
    }
    Input& in() { return w.input(); }
    // These are the inputs the manager hands to the orbit's axes, not the angles that result. The
    // angle is xAxis.value, and it goes on changing for as long as the input is not zero.
    float h() const { return orbit->xAxis.inputValue; }
    float v() const { return orbit->yAxis.inputValue; }
};

// ---- Mobile orbit input -----------------------------------------------------------------------

TEST(CameraManagerInput, OnAPhoneOnlyDragsOnTheRightSixtyPercentTurnTheOrbit) {
    // The side is judged by where the finger is after the move, not by where it went down. A drag
    // from 500 to 513 therefore turns the orbit, one from 600 to 505 does not, and 512 itself
    // still belongs to the left.
    Rig r;
    ASSERT_TRUE(r.Start(true));
    ASSERT_TRUE(r.hub->Mobile);
    ASSERT_EQ(r.in().screenWidth(), 1280);  // the line is at 1280 / 2.5 = 512
    struct Case {
        const char* what;
        Vec2 from, to;
        bool turns;
    };
    const Case cases[] = {
        {"left of the screen", {200, 300}, {220, 310}, false},
        {"right of the screen", {800, 300}, {820, 310}, true},
        {"onto the line itself", {490, 300}, {512, 304}, false},
        {"just past the line", {500, 300}, {513, 304}, true},
        {"from the right to the left", {600, 300}, {505, 300}, false},
    };
    const UIEventSystem& ui = r.w.engine().Service<UIEventSystem>();
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        ASSERT_EQ(ui.Raycast(k.to), nullptr) << "no HUD button where the drag ends";
        r.in().TouchBegin(0, k.from);
        // The press gets a frame of its own, so that the move in the next frame is measured from
        // `from`.
        r.w.Frames(1);
        const float before = r.orbit->xAxis.value;
        r.in().TouchMove(0, k.to);
        r.w.Frames(1);
        const Vec2 d = k.to - k.from;
        // A tenth of the finger's movement becomes the input: 800 to 820 across and 300 to 310 up
        // give 2 and 1.
        EXPECT_FLOAT_EQ(r.h(), k.turns ? d.x * 0.1f : 0.0f);
        EXPECT_FLOAT_EQ(r.v(), k.turns ? d.y * 0.1f : 0.0f);
        // Brings the difference into -180 to 180, so a turn across the 0/360 seam is still read as
        // a small one. From 350 to 0 the sum is -350 + 540 = 190, the remainder stays 190, and 190
        // - 180 gives a turn of 10.
        const float turned = std::fmod(r.orbit->xAxis.value - before + 540.0f, 360.0f) - 180.0f;
        // The axis turns by input times maxSpeed times the frame time. An input of 2 at 300 over a
        // sixtieth of a second is 10 degrees.
        EXPECT_NEAR(turned, k.turns ? d.x * 0.1f * 300 * kDt : 0.0f, 1e-3f);
        r.in().TouchEnd(0, k.to);
        // The lifted finger has to be gone from the touch list before the next case puts finger 0
        // down again, which the assert below confirms.
        r.w.Frames(2);
        ASSERT_EQ(r.in().touchCount(), 0);
    }
}

TEST(CameraManagerInput, ATouchOverAHudButtonIsSkippedUntilItMovesOff) {
    Rig r;
    ASSERT_TRUE(r.Start(true));
    const UIEventSystem* ui = r.w.engine().FindService<UIEventSystem>();
    ASSERT_NE(ui, nullptr);
    const auto jump = ui->ScreenPointOf("HUD/Controls/PlayerControls/Jump");
    ASSERT_TRUE(jump.has_value());
    ASSERT_GT(jump->x, 512.0f) << "the jump button sits on the turning side";
    ASSERT_NE(ui->Raycast(*jump), nullptr);
    const Vec2 open(900, 420);
    ASSERT_EQ(ui->Raycast(open), nullptr) << "nothing of the HUD at the open spot";

    r.in().TouchBegin(3, *jump);
    r.w.Frames(1);
    const float before = r.orbit->xAxis.value;
    // The offset keeps the finger over the button while still giving it a movement of (4, 3).
    // Without any movement the zero inputs below would prove nothing about the button.
    r.in().TouchMove(3, *jump + Vec2(4, 3));  // still on the button
    r.w.Frames(1);
    EXPECT_EQ(r.h(), 0);
    EXPECT_EQ(r.v(), 0);
    EXPECT_EQ(r.orbit->xAxis.value, before);
    r.in().TouchMove(3, open);  // off it: this move counts
    r.w.Frames(1);
    // The counted movement starts from the finger's last place on the button, not from where it
    // was pressed. What it moved while it was over the button is dropped, not saved up for later.
    const Vec2 d = open - (*jump + Vec2(4, 3));
    EXPECT_FLOAT_EQ(r.h(), d.x * 0.1f);
    EXPECT_FLOAT_EQ(r.v(), d.y * 0.1f);
    EXPECT_NE(r.orbit->xAxis.value, before);
}

TEST(CameraManagerInput, TwoFingersMovingTheLaterInTheTouchListWins) {
    struct Case {
        const char* what;
        Vec2 firstAt, secondAt;  // where each finger goes down; each then moves by its delta
        Vec2 firstBy, secondBy;
        Vec2 want;  // the input values
    };
    // In the first case finger 5 alone would give 1, but the later finger's -30 replaces it with
    // -3; the two are not added. In the second the later finger is on the left and is skipped, so
    // the first one's (1, 0.4) stands. In the third neither counts.
    const Case cases[] = {
        {"both on the right", {700, 300}, {1100, 450}, {10, 0}, {-30, 5}, {-3, 0.5f}},
        {"the later one on the left", {700, 300}, {200, 500}, {10, 4}, {-30, 5}, {1, 0.4f}},
        {"both on the left", {100, 450}, {200, 500}, {10, 4}, {-30, 5}, {0, 0}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // A new world for each case, so no finger and no input value is carried over from the one
        // before.
        Rig r;
        ASSERT_TRUE(r.Start(true));
        const UIEventSystem& ui = r.w.engine().Service<UIEventSystem>();
        // Both ends of both drags have to be clear of the HUD, or a finger would be skipped for
        // being over a button and the case would pass or fail for the wrong reason.
        for (Vec2 p : {k.firstAt, k.secondAt, k.firstAt + k.firstBy, k.secondAt + k.secondBy})
            ASSERT_EQ(ui.Raycast(p), nullptr) << "no HUD button at " << p.x << ", " << p.y;
        // Finger 5 goes down first, finger 2 a frame later: list order, not finger ids, decides.
        r.in().TouchBegin(5, k.firstAt);
        r.w.Frames(1);
        r.in().TouchBegin(2, k.secondAt);
        r.w.Frames(1);
        ASSERT_EQ(r.in().touchCount(), 2);
        ASSERT_EQ(r.in().GetTouch(1).fingerId, 2);
        // Both fingers move before the one frame that follows, so the manager meets the two
        // movements in the same pass and has to choose between them.
        r.in().TouchMove(5, k.firstAt + k.firstBy);
        r.in().TouchMove(2, k.secondAt + k.secondBy);
        r.w.Frames(1);
        EXPECT_FLOAT_EQ(r.h(), k.want.x);
        EXPECT_FLOAT_EQ(r.v(), k.want.y);
    }
}

TEST(CameraManagerInput, AStillFingerKeepsTurningAndLiftingAnyFingerStopsAtOnce) {
    Rig r;
    ASSERT_TRUE(r.Start(true));
    r.in().TouchBegin(0, {800, 300});
    r.in().TouchBegin(1, {300, 300});  // a thumb resting on the left
    r.w.Frames(1);
    r.in().TouchMove(0, {820, 300});
    r.w.Frames(1);
    ASSERT_FLOAT_EQ(r.h(), 2);
    // Held still: the last values stay, so the orbit goes on turning.
    for (int i = 0; i < 3; ++i) {
        // Ten degrees a frame: the axis stands at 10 after the drag and at 40 after the three
        // still frames. It stays far from 360, so a plain difference is enough here, unlike in the
        // drag test above.
        const float before = r.orbit->xAxis.value;
        r.w.Frames(1);
        EXPECT_EQ(r.in().GetTouch(0).phase, TouchPhase::Stationary);
        EXPECT_FLOAT_EQ(r.h(), 2);
        EXPECT_NEAR(r.orbit->xAxis.value - before, 2 * 300 * kDt, 1e-3f);
    }
    // Lifting the resting thumb (on the left) stops the orbit too, although the other finger stays.
    r.in().TouchEnd(1, {300, 300});
    // The end of a touch clears both inputs whichever side it was on, because a finger that is
    // merely held writes no new values and would otherwise leave the old ones turning the orbit.
    r.w.Frames(1);
    EXPECT_EQ(r.h(), 0);
    EXPECT_EQ(r.v(), 0);
    const float stopped = r.orbit->xAxis.value;
    // Finger 0 is still down on the right through these frames. Being held does not bring back the
    // value that was cleared; only a new movement does, as the next step shows.
    r.w.Frames(3);
    EXPECT_EQ(r.orbit->xAxis.value, stopped);
    // With no finger down, both stay at 0.
    r.in().TouchMove(0, {840, 310});
    r.w.Frames(1);
    ASSERT_FLOAT_EQ(r.h(), 2);
    r.in().TouchEnd(0, {840, 310});
    r.w.Frames(2);
    EXPECT_EQ(r.in().touchCount(), 0);
    EXPECT_EQ(r.h(), 0);
    EXPECT_EQ(r.v(), 0);
}

TEST(CameraManagerInput, WithoutControlNoInputReachesTheOrbit) {
    // Touch and mouse are both fed on both platforms, so one sequence covers the two ways of
    // reading input.
    for (bool mobile : {true, false}) {
        SCOPED_TRACE(mobile ? "phone" : "desktop");
        Rig r;
        ASSERT_TRUE(r.Start(mobile));
        // With values already in the axes, the zeros expected below can only come from the manager
        // writing them. Had the axes started at 0, a manager that merely stopped reading input
        // would pass too.
        r.orbit->xAxis.inputValue = 0.7f;  // left over from before the controls were taken
        r.orbit->yAxis.inputValue = -0.3f;
        r.hub->SetControlls(false);
        r.in().TouchBegin(0, {800, 300});
        r.in().SetMouseButton(2, true);
        r.w.Frames(1);
        const float before = r.orbit->xAxis.value;
        r.in().TouchMove(0, {850, 320});
        r.in().SetMouse({60, 40});
        r.w.Frames(1);
        EXPECT_EQ(r.h(), 0);
        EXPECT_EQ(r.v(), 0);
        EXPECT_EQ(r.orbit->xAxis.value, before);
        // Given back, the same kind of drag turns it.
        r.hub->SetControlls(true);
        // The finger and the middle button have been down all along, so giving control back is
        // enough for the next movement to count; no new press is needed.
        r.in().TouchMove(0, {900, 320});
        r.in().SetMouse({120, 60});
        r.w.Frames(1);
        EXPECT_NE(r.h(), 0);
    }
}

TEST(CameraManagerInput, OnDesktopTheMiddleButtonTurnsWithTheMouseAxes) {
    Rig r;
    ASSERT_TRUE(r.Start(false));
    ASSERT_FALSE(r.hub->Mobile);
    struct Case {
        const char* what;
        int button;  // held while the mouse moves; -1 for none
        bool turns;
    };
    const Case cases[] = {
        {"no button", -1, false}, {"left button", 0, false}, {"right button", 1, false}, {"middle button", 2, true}};
    Vec2 mouse(400, 300);
    // Gives the mouse a known starting place and a frame to settle there. Otherwise the jump to
    // (400, 300) would be part of the first movement measured.
    r.in().SetMouse(mouse);
    r.w.Frames(1);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        if (k.button >= 0) r.in().SetMouseButton(k.button, true);
        r.w.Frames(1);
        const float before = r.orbit->xAxis.value;
        // The position runs on from case to case, (430, 288), then (460, 276) and so on, so each
        // case sees the same movement of (30, -12).
        mouse += Vec2(30, -12);
        r.in().SetMouse(mouse);
        r.w.Frames(1);
        const float mx = r.in().GetAxis("Mouse X");
        const float my = r.in().GetAxis("Mouse Y");
        // The axes read a tenth of the movement, 3 and -1.2. Checking that first shows the mouse
        // did move, so a zero input in the cases without the middle button means it was ignored.
        // With that button the axis value arrives unscaled, hence the exact comparisons.
        ASSERT_NEAR(mx, 3, 1e-4f);
        ASSERT_NEAR(my, -1.2f, 1e-4f);
        EXPECT_EQ(r.h(), k.turns ? mx : 0.0f);
        EXPECT_EQ(r.v(), k.turns ? my : 0.0f);
        // The orbit reads no mouse axis of its own: without the middle button it stays put.
        EXPECT_EQ(r.orbit->xAxis.value != before, k.turns);
        if (k.button >= 0) r.in().SetMouseButton(k.button, false);
        r.w.Frames(1);
    }
    // Touches mean nothing on desktop.
    r.in().TouchBegin(0, {800, 300});
    r.w.Frames(1);
    r.in().TouchMove(0, {850, 300});
    r.w.Frames(1);
    EXPECT_EQ(r.h(), 0);
}

// ---- Initialisation ---------------------------------------------------------------------------

TEST(CameraManagerInit, InitSetsUpTheOrbitTheLensTheControllerAndTheAnimators) {
    // Init can be run by the hub or, with InitFromGameManager off, by the manager's own start
    // hook. Both roads have to end in the same state, so the same checks run for each.
    for (bool fromHub : {true, false}) {
        SCOPED_TRACE(fromHub ? "from the hub" : "from the start hook");
        Rig r;
        ASSERT_TRUE(r.Start(false, fromHub ? "" : R"("InitFromGameManager":false)"));
        EXPECT_EQ(r.cm->gameManager.get(), r.hub);
        // The rig names "Mouse X" and "Mouse Y" in the scene, so empty names show that Init
        // cleared them. If they stayed, the orbit would read the mouse by itself and turn without
        // the middle button.
        EXPECT_EQ(r.orbit->xAxis.inputAxisName, "");
        EXPECT_EQ(r.orbit->yAxis.inputAxisName, "");
        Camera* lens = r.cm->camera.get();
        ASSERT_EQ(lens, r.brain->object().GetComponent<Camera>());
        // The scene gives three distances and Init extends the table to one for each of the 32
        // layers. The given ones are kept, layer 11 gets 35 where the scene had no entry, and the
        // rest are filled with 0.
        ASSERT_EQ(lens->layerCullDistances.size(), 32u);
        for (int layer = 0; layer < 32; ++layer)
            EXPECT_EQ(lens->layerCullDistances[static_cast<size_t>(layer)],
                      layer < 3 ? 5.0f : (layer == 11 ? 35.0f : 0.0f))
                << layer;
        EXPECT_EQ(r.cm->Controller.get(), r.w.Get<ControllerInputManager>("Father"));
        // The one entry is the Animator on the orbit camera's own object; the scene did not list
        // it, Init added it.
        ASSERT_EQ(r.cm->CameraAnimators.size(), 1u);
        EXPECT_EQ(r.cm->CameraAnimators[0].get(), r.orbit->object().GetComponent<Animator>());
        EXPECT_EQ(CameraManager::Instance(r.w.engine()), r.cm);
    }
}

// A scene that sets the near-props layer's distance keeps it: a longer one, or negative for never.
TEST(CameraManagerInit, TheScenesOwnCullDistanceForTheNearPropsLayerWins) {
    // `given` is what the scene writes for layer 11 and `used` is the distance the camera then
    // works with. A negative value stays in the table as it is, and CullDistance answers with the
    // far plane instead, which this scene sets to 1000.
    struct Case {
        float given, used;
    } cases[] = {{60, 60}, {-1, 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        // Writes all 32 entries, so layer 11 is the scene's own choice and not a gap for Init to
        // fill. Layer 4, with 8, shows that an ordinary distance is left as given. The closing
        // bracket is added where the table is put into the rig.
        std::string table = "[";
        for (int layer = 0; layer < 32; ++layer)
            table += (layer ? "," : "") + std::to_string(layer == 11 ? c.given : (layer == 4 ? 8.0f : 0.0f));
        std::string rig = kRig;
        const std::string stale = R"("layerCullDistances":[5,5,5])";
        // The text searched for has to match kRig letter for letter. If the short table in kRig is
        // edited without changing `stale`, find returns npos and replace throws std::out_of_range.
        rig.replace(rig.find(stale), stale.size(), R"("farClipPlane":1000,"layerCullDistances":)" + table + "]");
        RigWorld w;
        ASSERT_TRUE(w.Start(rig + "," + Manager()));
        const Camera* lens = w.Get<Camera>("Main Camera");
        ASSERT_NE(lens, nullptr);
        EXPECT_EQ(lens->layerCullDistances[11], c.given);
        EXPECT_EQ(lens->CullDistance(11), c.used);
        EXPECT_EQ(lens->CullDistance(4), 8);
    }
}

TEST(CameraManagerInit, ASecondManagerDoesNotTakeTheSlotAndTheSlotIsFoundAgain) {
    Rig r;
    ASSERT_TRUE(r.Start(false, "", R"({"id":"rig2","name":"SecondRig","components":[{"type":"CameraManager",
        "fields":{"InitFromGameManager":false}}]})"));
    // Fetched by its path, because r.cm itself came from Instance and comparing with it would
    // prove nothing.
    CameraManager* first = r.w.Get<CameraManager>("CameraManager");
    EXPECT_EQ(CameraManager::Instance(r.w.engine()), first);
    // From here on r.cm points at the destroyed manager and must not be used. The slot has to
    // notice that its holder is gone and find the remaining manager, not hand back the old
    // pointer.
    r.w.engine().DestroyImmediate(&first->object());
    EXPECT_EQ(CameraManager::Instance(r.w.engine()), r.w.Get<CameraManager>("SecondRig"));
}

// ---- Camera hits ------------------------------------------------------------------------------

TEST(CameraManagerHits, AnimatorsJoinOnceAndShakePlaysTheHitOnEachPresentOne) {
    Rig r;
    ASSERT_TRUE(r.Start(false, "", R"({"id":"hit","name":"HitButton","components":[{"type":"Button","fields":{
        "onClick":[{"target":"#rig:CameraManager","call":"Shake"}]}}]})"));
    Animator* orbitAnim = r.orbit->object().GetComponent<Animator>();
    SceneObject* focusCam = r.w.engine().CreateObject("FocusCam");
    auto* focusAnim = focusCam->AddComponent<Animator>();
    focusAnim->controller = "CamHit";
    // Three calls, one new entry: the second call repeats the first, and the orbit's animator was
    // already added by Init, so the list holds two.
    r.cm->AddCameraAnimator(Ref<Animator>(focusAnim));
    r.cm->AddCameraAnimator(Ref<Animator>(focusAnim));
    r.cm->AddCameraAnimator(Ref<Animator>(orbitAnim));  // already there from Init
    ASSERT_EQ(r.cm->CameraAnimators.size(), 2u);
    // An empty entry (a camera without an animator) and one whose animator went away are skipped.
    r.cm->CameraAnimators.push_back(Ref<Animator>());
    SceneObject* gone = r.w.engine().CreateObject("Gone");
    r.cm->CameraAnimators.push_back(Ref<Animator>(gone->AddComponent<Animator>()));
    r.w.engine().DestroyImmediate(gone);
    r.w.Frames(1);
    ASSERT_EQ(orbitAnim->CurrentStateName(0), "Idle");
    // Counting the lines catches a message of any wording, which searching the log for one text
    // would not.
    const size_t lines = r.w.engine().log().Lines().size();
    r.cm->Shake();
    r.w.Frames(1);
    EXPECT_EQ(orbitAnim->CurrentStateName(0), "HitCamera");
    EXPECT_EQ(focusAnim->CurrentStateName(0), "HitCamera");
    EXPECT_EQ(r.w.engine().log().Lines().size(), lines) << "nothing to say about the empty entries";
    // From a scene event list, too.
    orbitAnim->Play("Idle");
    r.w.Frames(1);
    ASSERT_EQ(orbitAnim->CurrentStateName(0), "Idle");
    r.w.Get<Button>("HitButton")->onClick.Invoke();
    r.w.Frames(1);
    EXPECT_EQ(orbitAnim->CurrentStateName(0), "HitCamera");
}

TEST(CameraManagerHits, SceneDataAddsAFocusCamerasAnimatorOnce) {
    Rig r;
    ASSERT_TRUE(r.Start(false, "", R"({"id":"focus","name":"FocusCam","components":[
        {"type":"Animator","fields":{"controller":"CamHit"}}]},
      {"id":"add","name":"AddButton","components":[{"type":"Button","fields":{"onClick":[
        {"target":"#rig:CameraManager","call":"AddCameraAnimator","arg":"#focus:Animator"},
        {"target":"#rig:CameraManager","call":"AddCameraAnimator","arg":"#focus:Animator"},
        {"target":"#rig:CameraManager","call":"Shake"}]}}]})"));
    Animator* focusAnim = r.w.Get<Animator>("FocusCam");
    ASSERT_TRUE(focusAnim);
    ASSERT_EQ(r.cm->CameraAnimators.size(), 1u);  // the orbit's, from Init
    // Each press adds the same animator twice and then shakes, so four calls have to leave a
    // single new entry. The shake comes last in the event list, which is why it already reaches
    // the animator added just before it.
    r.w.Get<Button>("AddButton")->onClick.Invoke();
    r.w.Get<Button>("AddButton")->onClick.Invoke();
    ASSERT_EQ(r.cm->CameraAnimators.size(), 2u);
    EXPECT_EQ(r.cm->CameraAnimators[1].get(), focusAnim);
    r.w.Frames(1);
    EXPECT_EQ(focusAnim->CurrentStateName(0), "HitCamera");
}

// ---- The brain: rotation, blend and timing ----------------------------------------------------

TEST(CameraManagerBrain, RotateToBlendAndUpdateTiming) {
    Rig r;
    ASSERT_TRUE(r.Start(false, "", R"({"id":"turn","name":"TurnButton","components":[{"type":"Button","fields":{
        "onClick":[{"target":"#rig:CameraManager","call":"CameraRotateTo","arg":135}]}}]})"));
    r.w.Get<Button>("TurnButton")->onClick.Invoke();
    // The angle is set by the call itself, before a frame runs; the frame after it shows that the
    // orbit does not drift away from it.
    EXPECT_EQ(r.orbit->xAxis.value, 135);
    r.w.Frames(1);
    EXPECT_NEAR(r.orbit->xAxis.value, 135, 1e-4f);  // no input: it stays there
    const Vec3 behind = r.w.engine().FindByPath("Father")->transform().position();
    const Vec3 offset = r.orbit->transform().position() - behind;
    // Turns the camera's place back into a heading by looking from the camera towards the father.
    // At heading 0 the camera is at z -3, and atan2(0, 3) is 0. At 135 it is at about x -2.12 and
    // z 2.12, and atan2(2.12, -2.12) is 135 degrees again.
    EXPECT_NEAR(std::atan2(-offset.x, -offset.z), glm::radians(135.0f), 1e-3f);

    // The blend given is the one the next change of camera uses.
    CameraBlend linear;
    linear.style = CameraBlendStyle::Linear;
    linear.time = 0.5f;
    r.cm->BlendModeChange(linear);
    EXPECT_EQ(r.brain->defaultBlend.style, CameraBlendStyle::Linear);
    EXPECT_EQ(r.brain->defaultBlend.time, 0.5f);
    // 20 outranks the orbit's 10, so the brain changes cameras. Two frames are about 0.03 s of a
    // 0.5 s blend, so it has to be under way still.
    r.carCam->priority = 20;
    r.w.Frames(2);
    EXPECT_EQ(r.brain->ActiveVirtualCamera(), r.carCam);
    EXPECT_TRUE(r.brain->IsBlending());
    CameraBlend cut;
    cut.style = CameraBlendStyle::Cut;
    // The cut has to be set before the priority drops, since the change of camera is what picks up
    // the blend. One frame is then enough to be back on the orbit with the unfinished linear blend
    // gone.
    r.cm->BlendModeChange(cut);
    r.carCam->priority = 0;
    r.w.Frames(1);
    EXPECT_EQ(r.brain->ActiveVirtualCamera(), r.orbit);
    EXPECT_FALSE(r.brain->IsBlending());

    // Automatic comes last because it is also what the brain starts with. Tried first, it would
    // pass without the call doing anything.
    for (CameraUpdateMethod m :
         {CameraUpdateMethod::PhysicsStep, CameraUpdateMethod::LateFrame, CameraUpdateMethod::Automatic}) {
        r.cm->ChangeCameraUpdateMode(m);
        EXPECT_EQ(r.brain->updateMethod, m);
    }
}

TEST(CameraManagerBrain, TheUpdateChangerAppliesItsTimingThroughTheManager) {
    Rig r;
    ASSERT_TRUE(r.Start(false, "", R"({"id":"changer","name":"Changer","components":[
        {"type":"CameraUpdateChanger","fields":{"m_UpdateMethod":"PhysicsStep"}},
        {"type":"Button","fields":{"onClick":[{"target":"#changer:CameraUpdateChanger","call":"ChangeCameraUpdateMode"}]}}]})"));
    auto* changer = r.w.Get<CameraUpdateChanger>("Changer");
    ASSERT_NE(changer, nullptr);
    ASSERT_EQ(r.brain->updateMethod, CameraUpdateMethod::Automatic);
    changer->ChangeUpdate(CameraUpdateMethod::LateFrame);  // kept for scenes; changes nothing
    EXPECT_EQ(r.brain->updateMethod, CameraUpdateMethod::Automatic);
    r.w.Get<Button>("Changer")->onClick.Invoke();
    EXPECT_EQ(r.brain->updateMethod, CameraUpdateMethod::PhysicsStep);

    // Without a manager in the scene it says so and goes on.
    r.w.engine().DestroyImmediate(&r.cm->object());
    changer->ChangeCameraUpdateMode();
    EXPECT_TRUE(r.w.engine().log().Contains("CameraUpdateChanger: no CameraManager in the scene"));
}

// ---- Walking and driving ----------------------------------------------------------------------

// What the walking/driving switch sets, in the order it sets it.
struct DriveState {
    // `walk` and `drive` are the two sets of on-screen controls, `chase` is whether the car
    // camera's chase rig is enabled, and `shown` is the camera the brain has active. Keeping them
    // in one value lets a test compare everything at once, so a part that was not restored cannot
    // slip by.
    bool father, walk, drive, car, chase;
    int carPriority;
    const VirtualCamera* shown;
    bool operator==(const DriveState&) const = default;
};

// gtest finds this through the namespace of DriveState, so it has to stay beside the struct;
// otherwise a failed comparison prints raw bytes. A missing camera is printed as "-".
void PrintTo(const DriveState& s, std::ostream* os) {
    *os << "{father " << s.father << ", walk " << s.walk << ", drive " << s.drive << ", car " << s.car << ", chase "
        << s.chase << ", car priority " << s.carPriority << ", shown '" << (s.shown ? s.shown->object().name : "-")
        << "'}";
}

// ---- Walls between the father and the orbit camera ----------------------------------------------

// The father stands at the origin; the orbit's middle ring puts the camera at (0, 2.5, -3), 3.9 away.
// An 8-wide slab across the view, `top` high.
std::string Slab(const std::string& layer, float z, bool trigger, float top = 4) {
    // The box is centred at half its height, so it stands on the ground and reaches up to `top`.
    // It is 0.2 thick: at z -1.9 its faces are at -2.0 and -1.8, the second one being towards the
    // father.
    return R"({"id":"slab","name":"Slab","layer":")" + layer + R"(","transform":{"position":[0,)" +
           std::to_string(top / 2) + "," + std::to_string(z) +
           R"(]},"components":[{"type":"BoxCollider","fields":{"size":[8,)" + std::to_string(top) +
           R"(,0.2],"isTrigger":)" + (trigger ? "true" : "false") + "}}]}";
}

TEST(CameraManagerWalls, OnlyASolidWallBetweenThemPullsTheCameraInFrontOfIt) {
    const Vec3 full(0, 2.5f, -3);
    struct Case {
        const char* what;
        std::string layer;
        float z;
        bool trigger, pulled;
        float top = 4;
    };
    // The line of sight crosses z -1.9 at a height of 1.58.
    const Case cases[] = {
        {"a wall between them", "Wall", -1.9f, false, true},
        {"a wall top just under the line of sight", "Wall", -1.9f, false, true, 1.4f},
        {"a low wall well under it", "Wall", -1.9f, false, false, 0.5f},
        {"a wall behind the camera", "Wall", -4.5f, false, false},
        {"a trigger zone on the wall layer", "Wall", -1.9f, true, false},
        {"a solid box on another layer", "Default", -1.9f, false, false},
    };
    // The 1.4 wall shows that the line of sight has some thickness. At the near face, z -1.8, the
    // line is 1.5 high and passes 0.1 above the wall, yet the camera is pulled in. The 0.5 wall is
    // a full 1.0 below it and leaves the camera alone.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Rig r;
        ASSERT_TRUE(r.Start(false, "", Slab(k.layer, k.z, k.trigger, k.top)));
        r.w.Frames(2);
        const Vec3 at = r.orbit->state().position;
        if (!k.pulled) {
            EXPECT_NEAR(glm::length(at - full), 0, 1e-3f);
            continue;
        }
        // On the line from his head to where the rings want it, in front of the wall's face by the clearance.
        EXPECT_NEAR(glm::length(glm::cross(at, full)) / glm::length(full), 0, 1e-3f);
        // The near face is at -1.8, so the camera has to be past z -1.55. On the line to (0, 2.5,
        // -3) that is about 2.02 from the origin, well inside the limit of 2.9 that the next check
        // sets.
        EXPECT_GT(at.z, -1.8f + 0.25f);
        EXPECT_LT(glm::length(at), glm::length(full) - 1);
        // However near the wall is, the camera keeps this least distance, so it does not end up
        // inside the father.
        EXPECT_GE(glm::length(at), CameraManager::kClosestToTarget - 1e-3f);
    }
}

TEST(CameraManagerWalls, TheCameraBacksOutGentlyOnceTheWallIsGoneAndStopsWithTheManager) {
    const Vec3 full(0, 2.5f, -3);
    Rig r;
    ASSERT_TRUE(r.Start(false, "", Slab("Wall", -1.9f, false)));
    r.w.Frames(2);
    const float pulledIn = glm::length(r.orbit->state().position);
    r.w.engine().FindByPath("Slab")->SetActive(false);
    r.w.Frames(1);
    const float oneFrameLater = glm::length(r.orbit->state().position);
    EXPECT_GT(oneFrameLater, pulledIn);
    // Backing out is limited to kBackOutSpeed times the frame time, so a wall that vanishes does
    // not make the view jump. The 120 frames that follow are two seconds, enough to reach the full
    // distance.
    EXPECT_LE(oneFrameLater, pulledIn + CameraManager::kBackOutSpeed * kDt + 1e-3f) << "no jump back out";
    r.w.Frames(120);
    EXPECT_NEAR(glm::length(r.orbit->state().position - full), 0, 1e-3f);

    // The wall again, and straight in: no frame inside it.
    r.w.engine().FindByPath("Slab")->SetActive(true);
    // A single frame has to bring the camera to the same place as before. Pulling in is not eased
    // as backing out is, because an eased move would spend its first frames in or behind the wall.
    r.w.Frames(1);
    EXPECT_NEAR(glm::length(r.orbit->state().position), pulledIn, 1e-3f);

    // A switched-off manager leaves the orbit to its rings.
    r.cm->SetEnabled(false);
    // The orbit holds a pointer to the manager as its obstruction, and a disabled manager has to
    // take itself out. The orbit then goes to its full distance in one frame, because the easing
    // belongs to the manager. Enabling it puts the pointer back.
    EXPECT_EQ(r.orbit->obstruction(), nullptr);
    r.w.Frames(1);
    EXPECT_NEAR(glm::length(r.orbit->state().position - full), 0, 1e-3f);
    r.cm->SetEnabled(true);
    EXPECT_EQ(r.orbit->obstruction(), r.cm);
    r.w.Frames(1);
    EXPECT_NEAR(glm::length(r.orbit->state().position), pulledIn, 1e-3f);
}

TEST(CameraManagerDriving, DrivingRaisesTheCarCameraAndWalkingRestoresEverything) {
    Rig r;
    ASSERT_TRUE(r.Start(false));
    UIManager* ui = UIManager::Instance(r.w.engine());
    ASSERT_NE(ui, nullptr);
    SceneObject* car = r.hub->Car.get();
    SceneObject* father = &r.hub->Player->object();
    using State = DriveState;
    auto now = [&] {
        return State{father->activeSelf(),
                     ui->PlayerControls.get()->activeSelf(),
                     ui->CarControls.get()->activeSelf(),
                     car->activeSelf(),
                     r.chase->enabled(),
                     r.carCam->priority,
                     r.brain->ActiveVirtualCamera()};
    };
    const State walking = now();
    // The starting state is spelled out, so that "restored" below means these known values and not
    // merely whatever the scene began with.
    ASSERT_EQ(walking, (State{true, true, false, false, false, 0, r.orbit}));

    r.hub->PlayerControlsStatus(true);
    // The chase rig and the priority are changed within the call, so they are checked before a
    // frame runs. 11 is just above the orbit's 10. The active camera follows only when the brain
    // next updates, which is why the full state is compared after a frame.
    EXPECT_TRUE(r.chase->enabled());
    EXPECT_EQ(r.carCam->priority, 11);
    // The chase rig snapped behind the car as it came on.
    const Transform& ct = car->transform();
    // The expected place is `distance` behind the car along its forward direction and `height`
    // above it. Checking before the frame shows that the rig snaps there on being enabled and does
    // not glide in from where it last was.
    EXPECT_NEAR(glm::distance(r.carCam->transform().position(),
                              ct.position() - ct.forward() * r.chase->distance + Vec3(0, r.chase->height, 0)),
                0, 1e-3f);
    r.w.Frames(1);
    EXPECT_EQ(now(), (State{false, false, true, true, true, 11, r.carCam}));

    r.hub->PlayerControlsStatus(false);
    r.w.Frames(1);
    EXPECT_EQ(now(), walking);
    // And round again: the same both ways.
    r.hub->PlayerControlsStatus(true);
    // No frame runs between the two calls, so going into the car and out again within one frame
    // has to end in the walking state too.
    r.hub->PlayerControlsStatus(false);
    r.w.Frames(1);
    EXPECT_EQ(now(), walking);
}

TEST(CameraManagerDriving, TheSwitchWorksWithAPartialRigOrNone) {
    struct Case {
        const char* what;
        std::string fields;  // the manager's fields, replacing the full set
        bool withManager;
    };
    const Case cases[] = {
        {"no car camera",
         R"("CameraBrain":"#cam:CameraBrain","MainCamera":"#orbit:OrbitCamera","vehicleCamera":"#carcam:VehicleCamera")",
         true},
        {"no chase rig",
         R"("CameraBrain":"#cam:CameraBrain","MainCamera":"#orbit:OrbitCamera","Car_VCam":"#carcam:VirtualCamera")",
         true},
        {"no manager", "", false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        RigWorld w;
        // Written out here because Manager() puts in all four references, and these cases need
        // some of them left out.
        const std::string manager =
            R"({"id":"rig","name":"CameraManager","components":[{"type":"CameraManager","fields":{)" + k.fields +
            "}}]}";
        ASSERT_TRUE(w.Start(std::string(kRig) + (k.withManager ? "," + manager : std::string())));
        GameManager* hub = GameManager::Instance(w.engine());
        auto* carCam = w.Get<VirtualCamera>("CarCam");
        auto* chase = w.Get<VehicleCamera>("CarCam");
        // The car camera and its chase rig are in the scene in each case; what differs is whether
        // the manager refers to them. A part it does not refer to has to stay untouched: priority
        // 0, chase rig off.
        const bool hasCam = k.withManager && k.fields.find("Car_VCam") != std::string::npos;
        const bool hasChase = k.withManager && k.fields.find("vehicleCamera") != std::string::npos;
        hub->PlayerControlsStatus(true);
        EXPECT_TRUE(hub->Car->activeSelf());
        EXPECT_EQ(carCam->priority, hasCam ? 11 : 0);
        EXPECT_EQ(chase->enabled(), hasChase);
        hub->PlayerControlsStatus(false);
        EXPECT_EQ(carCam->priority, 0);
        EXPECT_FALSE(chase->enabled());
        // Lets the brain and whatever manager there is run on with the references missing, after
        // the switch has gone both ways.
        w.Frames(2);
    }
}

// ---- The player's camera for camera-relative walking ------------------------------------------

TEST(CameraManagerPlayerCamera, ThePlayerWalksRelativeToTheRigsCameraOrElseTheMainCamera) {
    // Only this object carries the MainCamera tag; the brain's camera in `brainOnly` is left
    // untagged. The two ways of finding a camera therefore lead to different objects, and the
    // result tells which one was taken.
    const std::string tagged = R"({"id":"tagged","name":"Tagged","tag":"MainCamera"})";
    const std::string brainOnly = R"({"id":"cam","name":"Main Camera","components":[{"type":"Camera"},
        {"type":"CameraBrain"}]},{"id":"rig","name":"CameraManager","components":[{"type":"CameraManager",
        "fields":{"CameraBrain":"#cam:CameraBrain"}}]})";
    struct Case {
        const char* what;
        std::string objects;
        const char* want;  // path of m_Cam's object after Init
    };
    const Case cases[] = {
        {"the rig's brain before the tagged camera", tagged + "," + brainOnly, "Main Camera"},
        {"no rig: the tagged camera", tagged, "Tagged"},
        {"a rig without a brain: the tagged camera",
         tagged + R"(,{"id":"rig","name":"CameraManager","components":[{"type":"CameraManager"}]})", "Tagged"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        RigWorld w;
        ASSERT_TRUE(w.Start(k.objects));
        auto* player = w.Get<ControllerInputManager>("Father");
        ASSERT_NE(player, nullptr);
        ASSERT_NE(player->m_Cam.get(), nullptr);
        EXPECT_EQ(player->m_Cam.get(), w.engine().FindByPath(k.want));
    }
    // A camera the scene names stays, rig or not.
    RigWorld w;
    std::string scene = story::StoryScene(brainOnly + "," + tagged + R"(,{"id":"own","name":"Own"})");
    const std::string plain = R"({"type":"ControllerInputManager"})";
    // The replacement relies on the story scene containing the component in exactly this form. If
    // that text changes, the test stops here with a clear failure.
    ASSERT_NE(scene.find(plain), std::string::npos);
    scene.replace(scene.find(plain), plain.size(), R"({"type":"ControllerInputManager","fields":{"m_Cam":"#own"}})");
    // The text is already a whole scene, so it goes to StartScene; Start would wrap it in the
    // story scene a second time.
    ASSERT_TRUE(w.StartScene(scene));
    EXPECT_EQ(w.Get<ControllerInputManager>("Father")->m_Cam.get(), w.engine().FindByPath("Own"));
}

// ---- Shakers ----------------------------------------------------------------------------------

// A shaker on an orbit camera (freelook) or on a single virtual camera, started in the rig world.
struct ShakerRig {
    RigWorld w;
    CameraShaker* shaker = nullptr;
    OrbitCamera* orbit = nullptr;
    VirtualCamera* single = nullptr;

    // Uses a camera setup of its own instead of kRig, with no CameraManager in it. The idle values
    // 0.05 and 0.5 differ from the shake values used in the tests, so idle and shaking cannot be
    // mistaken for each other.
    bool Start(bool freelook, const std::string& shakerFields = "") {
        const std::string fields = std::string(R"("Is_Freelook":)") + (freelook ? "true" : "false") +
                                   R"(,"IdleAmplitude":0.05,"IdleFrequency":0.5)" +
                                   (shakerFields.empty() ? "" : "," + shakerFields);
        const std::string cam = freelook ? R"({"type":"OrbitCamera","fields":{"priority":10,"follow":"#father"}})"
                                         : R"({"type":"VirtualCamera","fields":{"priority":10}})";
        if (!w.Start(R"({"id":"cam","name":"Main Camera","components":[{"type":"Camera"},{"type":"CameraBrain"}]},
            {"id":"shot","name":"Shot","components":[)" +
                     cam + R"(,{"type":"CameraShaker","fields":{)" + fields + "}}]}"))
            return false;
        shaker = w.Get<CameraShaker>("Shot");
        orbit = w.Get<OrbitCamera>("Shot");
        single = w.Get<VirtualCamera>("Shot");
        // `single` is set in both modes, because an OrbitCamera is found as a VirtualCamera too.
        // `orbit` is null for a single camera, so it is required only for a freelook.
        return shaker && single && (!freelook || orbit);
    }
    // The three rings' gains (amplitude, frequency), top, middle, bottom.
    using Gains = std::vector<std::pair<float, float>>;
    // Needs the orbit camera, so call it only on a freelook rig.
    Gains Rings() const {
        Gains g;
        for (const OrbitRig* rig : {&orbit->topRig, &orbit->middleRig, &orbit->bottomRig})
            g.emplace_back(rig->noise.amplitudeGain, rig->noise.frequencyGain);
        return g;
    }
    static Gains All(float a, float f) { return {{a, f}, {a, f}, {a, f}}; }
};

TEST(CameraShaker, AFreelookShakesItsThreeRingsThenSettlesToIdle) {
    struct Case {
        const char* what;
        void (*shake)(CameraShaker&);
        CameraNoise during;
    };
    // The first argument is the duration and, for the custom shake, amplitude and frequency
    // follow. The amplitude 0.5 expected from the other two is the shaker's default and only
    // happens to equal the duration passed to them.
    const Case cases[] = {
        {"custom", [](CameraShaker& s) { s.ShakeCamera_Custom(0.5f, 2, 7); }, {2, 7}},
        {"default", [](CameraShaker& s) { s.ShakeCamera(0.5f); }, {0.5f, 10}},
        {"noise shake", [](CameraShaker& s) { s.Noise_Shake(0.5f); }, {0.5f, 10}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        ShakerRig r;
        ASSERT_TRUE(r.Start(true));
        EXPECT_EQ(CameraShaker::instance(r.w.engine()), r.shaker);
        EXPECT_EQ(r.Rings(), ShakerRig::All(0.05f, 0.5f)) << "idle from the start hook";
        k.shake(*r.shaker);
        // The rings change within the call. The orbit's own gains are worked out from the rings
        // when it updates, so they are read after a frame.
        EXPECT_EQ(r.Rings(), ShakerRig::All(k.during.amplitudeGain, k.during.frequencyGain));
        r.w.Frames(1);
        // The orbit sways with its rings (here all alike) whatever its height.
        EXPECT_FLOAT_EQ(r.orbit->noiseAmplitudeGain, k.during.amplitudeGain);
        EXPECT_FLOAT_EQ(r.orbit->noiseFrequencyGain, k.during.frequencyGain);
        // The two checks lie a little before and a little after the 0.5 s duration, 27 and 33
        // frames in, so a frame of rounding in the wait does not matter.
        r.w.Frames(26);  // 0.45 s
        EXPECT_EQ(r.Rings(), ShakerRig::All(k.during.amplitudeGain, k.during.frequencyGain));
        r.w.Frames(6);  // 0.55 s
        EXPECT_EQ(r.Rings(), ShakerRig::All(0.05f, 0.5f));
        // The rings are idle by now; one more frame lets the orbit take its own gains from them
        // again.
        r.w.Frames(1);
        EXPECT_FLOAT_EQ(r.orbit->noiseAmplitudeGain, 0.05f);
    }
}

TEST(CameraShaker, TheOrbitSwaysWithTheRingsBlendAtItsHeight) {
    ShakerRig r;
    ASSERT_TRUE(r.Start(true));
    r.orbit->topRig.noise = {1, 8};
    r.orbit->middleRig.noise = {0.5f, 4};
    r.orbit->bottomRig.noise = {0, 2};
    // With no axis speed, the height is what the test sets and nothing else moves it.
    r.orbit->yAxis.maxSpeed = 0;
    struct Case {
        float y;
        CameraNoise want;
    };
    // Between two rings the gains are mixed in proportion. 0.75 is halfway from the middle ring
    // (0.5, 4) to the top (1, 8), giving (0.75, 6); 0.25 is halfway from the bottom (0, 2) to the
    // middle, giving (0.25, 3).
    const Case cases[] = {{1, {1, 8}}, {0.75f, {0.75f, 6}}, {0.5f, {0.5f, 4}}, {0.25f, {0.25f, 3}}, {0, {0, 2}}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.y);
        r.orbit->yAxis.value = k.y;
        r.w.Frames(1);
        EXPECT_NEAR(r.orbit->noiseAmplitudeGain, k.want.amplitudeGain, 1e-5f);
        EXPECT_NEAR(r.orbit->noiseFrequencyGain, k.want.frequencyGain, 1e-5f);
    }
    EXPECT_EQ(r.orbit->Rig(0), &r.orbit->topRig);
    EXPECT_EQ(r.orbit->Rig(1), &r.orbit->middleRig);
    EXPECT_EQ(r.orbit->Rig(2), &r.orbit->bottomRig);
    // An index outside 0 to 2 gives null, so callers can probe without a range check of their own.
    EXPECT_EQ(r.orbit->Rig(3), nullptr);
    EXPECT_EQ(r.orbit->Rig(-1), nullptr);
}

TEST(CameraShaker, ASingleCameraAlwaysShakesWithTheDefaults) {
    ShakerRig r;
    ASSERT_TRUE(r.Start(false));
    EXPECT_EQ(r.single->noiseAmplitudeGain, 0.05f);
    EXPECT_EQ(r.single->noiseFrequencyGain, 0.5f);
    // The amplitude and frequency of 3 are ignored on a single camera, which gets the defaults 0.5
    // and 10. Only the duration of 0.25 s is used, so 20 frames later it is idle again.
    r.shaker->ShakeCamera_Custom(0.25f, 3, 3);
    EXPECT_EQ(r.single->noiseAmplitudeGain, 0.5f);
    EXPECT_EQ(r.single->noiseFrequencyGain, 10);
    r.w.Frames(20);  // 0.33 s
    EXPECT_EQ(r.single->noiseAmplitudeGain, 0.05f);
    EXPECT_EQ(r.single->noiseFrequencyGain, 0.5f);
    // The defaults are the shaker's own fields.
    r.shaker->DefaultShakeAmplitude = 0.2f;
    r.shaker->DefaultShakeFrequency = 4;
    // Called after the fields were changed, with the same arguments as before, so the new gains
    // show that the defaults are read at each shake and not kept from the start.
    r.shaker->ShakeCamera_Custom(0.25f, 3, 3);
    EXPECT_EQ(r.single->noiseAmplitudeGain, 0.2f);
    EXPECT_EQ(r.single->noiseFrequencyGain, 4);
    // A workout's end puts it back to idle at once.
    r.shaker->CameraReset_virtual();
    EXPECT_EQ(r.single->noiseAmplitudeGain, 0.05f);
}

TEST(CameraShaker, AnEarlierShakesResetCutsALaterLongerOneShort) {
    // Each shake starts its own wait, and a later shake does not cancel an earlier one. The first
    // wait ends at 0.25 s and resets the rings although the second shake, begun at 0.1 s, was to
    // last until 1.1 s.
    ShakerRig r;
    ASSERT_TRUE(r.Start(true));
    r.shaker->ShakeCamera(0.25f);
    r.w.Frames(6);  // 0.1 s
    r.shaker->ShakeCamera_Custom(1, 2, 7);
    EXPECT_EQ(r.Rings(), ShakerRig::All(2, 7));
    r.w.Frames(12);  // 0.3 s: the first shake's wait is over
    EXPECT_EQ(r.Rings(), ShakerRig::All(0.05f, 0.5f));
    // Takes the clock to 1.3 s, past the end of the second wait, to show that its late reset does
    // no harm.
    r.w.Frames(60);  // the second one's end resets again, to the same idle
    EXPECT_EQ(r.Rings(), ShakerRig::All(0.05f, 0.5f));
}

TEST(CameraShaker, AShakeCutOffByDeactivationLeavesTheCameraIdle) {
    for (bool freelook : {true, false}) {
        SCOPED_TRACE(freelook ? "freelook" : "single");
        ShakerRig r;
        ASSERT_TRUE(r.Start(freelook));
        r.shaker->ShakeCamera(0.5f);
        r.w.Frames(6);
        // The reset that would end the shake is a waiting routine, and it is lost when the object
        // is switched off. Without another way back to idle, the camera would go on shaking after
        // it returns.
        r.shaker->object().SetActive(false);  // its routines stop with it
        // A second goes by, twice the length of the shake. The gains are looked at only after the
        // object is active again, so the test does not say at which of the two moments they go
        // back to idle.
        r.w.Frames(60);
        r.shaker->object().SetActive(true);
        r.w.Frames(1);
        if (freelook) {
            EXPECT_EQ(r.Rings(), ShakerRig::All(0.05f, 0.5f));
        } else {
            EXPECT_EQ(r.single->noiseAmplitudeGain, 0.05f);
        }
    }
}

TEST(CameraShaker, AShakerWithoutItsCameraLogsAndDoesNothing) {
    for (bool freelook : {true, false}) {
        SCOPED_TRACE(freelook ? "freelook" : "single");
        RigWorld w;
        // A freelook shaker on a plain virtual camera has no rings to shake.
        const std::string cam = freelook ? R"({"type":"VirtualCamera"},)" : "";
        ASSERT_TRUE(w.Start(R"({"id":"shot","name":"Shot","components":[)" + cam +
                            R"({"type":"CameraShaker","fields":{"Is_Freelook":)" + (freelook ? "true" : "false") +
                            "}}]}"));
        auto* shaker = w.Get<CameraShaker>("Shot");
        ASSERT_NE(shaker, nullptr);
        EXPECT_TRUE(w.engine().log().Contains(std::string("CameraShaker on 'Shot': no ") +
                                              (freelook ? "orbit camera" : "virtual camera") + " to shake"));
        EXPECT_FALSE(shaker->_perlin);
        EXPECT_FALSE(shaker->_perlinTop);
        // Each of the public calls has to cope with the missing camera, not only the start hook.
        // The 12 frames after them are 0.2 s, longer than the 0.1 s shakes, so a reset still
        // waiting would run within the test as well.
        shaker->ShakeCamera(0.1f);
        shaker->ShakeCamera_Custom(0.1f, 1, 1);
        shaker->CameraReset();
        shaker->CameraReset_virtual();
        w.Frames(12);
        // Only the freelook case has a camera to look at. Its gain stays at 0, which shows that
        // the shaker did not fall back to treating it as a single camera, not even to set idle
        // values.
        if (VirtualCamera* v = w.Get<VirtualCamera>("Shot")) {
            EXPECT_EQ(v->noiseAmplitudeGain, 0);
        }
    }
}

}  // namespace
}  // namespace kh
