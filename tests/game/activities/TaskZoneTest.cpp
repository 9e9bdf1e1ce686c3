// Task zones on real triggers: wiring and unwiring the action button, the required-task alert, completion, and the
// button's icon.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/render/ParticleSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/activities/Activity.h"
#include "game/activities/ActivityManager.h"
#include "game/activities/ButtonEventsAssign.h"
#include "game/activities/Task.h"
#include "game/activities/UIManager.h"
#include "support/StoryWorld.h"

namespace kh {
namespace {

using story::StoryScene;
using story::StoryWorld;

// A 2 m trigger box at x with a Task, a ButtonEventsAssign whose click completes it, and a marker.
std::string Zone(const std::string& id, float x, const std::string& taskFields, const std::string& assignFields = "") {
    // With no assignFields the zone gets a click entry in the scene data that targets its own Task
    // and calls TaskComplete. Passing fields replaces that whole block: with "Sprite":"None" alone
    // a press completes nothing, and a test can add its own listener instead.
    const std::string assign = assignFields.empty()
                                   ? R"("OnButtonClick":[{"target":"#)" + id + R"(:Task","call":"TaskComplete"}])"
                                   : assignFields;
    // The id serves as the name too, so a zone can be named as "#sweep" in scene data and found as
    // "Level/Chores/sweep" by path. The box is centred on x and 2 wide, so a zone at 10 covers x 9
    // to 11.
    return R"({"id":")" + id + R"(","name":")" + id + R"(","transform":{"position":[)" + std::to_string(x) +
           R"(,0,0]},"components":[{"type":"BoxCollider","fields":{"isTrigger":true,"size":[2,2,2]}},)"
           R"({"type":"Task","fields":{)" +
           taskFields + R"(}},{"type":"ButtonEventsAssign","fields":{)" + assign +
           R"(}}],"children":[{"name":"Marker","components":[{"type":"ParticleSystem"}]}]})";
}

// Level 0: the activity "Chores" with the given fields and zones.
std::string ChoresScene(const std::string& activityFields, const std::string& zones) {
    // The zones text goes into a JSON array as it stands, so the caller puts the commas between
    // zones and none after the last.
    return StoryScene(
        R"({"id":"level","name":"Level","components":[{"type":"ActivityManager","fields":{"Activity":[{"Index":0,"Activity":"#chores"}]}}],)"
        R"("children":[{"id":"chores","name":"Chores","components":[{"type":"Activity","fields":{)" +
        activityFields + "}}],\"children\":[" + zones + "]}]}");
}

// Sweep at x 10; Polish at x 20 needs Sweep; Wax at x 30 and Buff at x 31 overlap.
const std::string kZones =
    Zone("sweep", 10, R"("TaskDetails":{"TaskName":"Sweep the porch"})") + "," +
    Zone(
        "polish", 20,
        R"("RequiredTaskDetail":"Sweep the porch first","TaskDetails":{"TaskName":"Polish","RequiredTask":"#sweep"})") +
    "," + Zone("wax", 30, R"("TaskDetails":{"TaskName":"Wax"})") + "," +
    Zone("buff", 31, R"("TaskDetails":{"TaskName":"Buff"})");
const std::string kAllTasks = R"("Tasks":["#sweep","#polish","#wax","#buff"])";

// Each test calls Begin itself instead of relying on SetUp, so it can pass other activity fields
// or zones. Until then hud and action are null and the path helpers have no scene to look in.
class Zones : public ::testing::Test {
protected:
    StoryWorld w;
    UIManager* hud = nullptr;
    Button* action = nullptr;

    // Loads the scene and starts level 0; the father and the prop stand well away from every zone.
    void Begin(const std::string& activityFields = kAllTasks, const std::string& zones = kZones) {
        // ASSERT macros leave the current function with a plain return, so a helper that uses them
        // has to return void.
        ASSERT_TRUE(w.Start(ChoresScene(activityFields, zones)));
        // Done before Init and the frames below, so the physics steps that follow find him outside
        // and the first entry is one the test makes.
        w.Obj("Father")->transform().SetPosition({-10, 0, 0});
        w.Get<ActivityManager>("Level")->Init();
        w.Frames(3);
        hud = UIManager::Instance(w.engine());
        ASSERT_NE(hud, nullptr);
        action = hud->ActionButton.get();
        ASSERT_NE(action, nullptr);
    }
    // Moves "Father" or "Prop" to x (the prop a little aside so the two never coincide) and runs
    // frames enough for a physics step to see it.
    void Put(const char* who, float x) {
        // Compared as a std::string because == on two char pointers would compare addresses, not
        // text.
        const bool prop = std::string(who) == "Prop";
        // The boxes reach from -1 to 1 in z, so the prop at 0.5 is still inside a zone when its x
        // is.
        w.Obj(who)->transform().SetPosition({x, 0, prop ? 0.5f : 0.0f});
        w.Frames(3);
    }
    // The helpers look the component up by path on each call, so the tests hold no pointers from
    // before Begin.
    Task* task(const std::string& id) { return w.Get<Task>("Level/Chores/" + id); }
    ButtonEventsAssign* assign(const std::string& id) { return w.Get<ButtonEventsAssign>("Level/Chores/" + id); }
    ParticleSystem* marker(const std::string& id) { return w.Get<ParticleSystem>("Level/Chores/" + id + "/Marker"); }
    // Reads the button's own active flag, which is what wiring and unwiring switch. A hidden
    // parent would not show here.
    bool shown() const { return action->object().activeSelf(); }
};

// ---- Wiring by who enters and who leaves ----------------------------------------------------------

TEST_F(Zones, EntryWiresTheButtonForAnyColliderButOnlyTaggedOnesRunTheLists) {
    // Two effects of an entry are kept apart: the button wiring, which the prop causes as well as
    // the player, and the zone's own enter and exit lists, which only the player runs. The moves
    // of a case run in order and the state is compared once, after the last.
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, float>> moves;
        bool shown;
        size_t listeners;
        bool markerPlaying;
        int enters, exits;  // the zone's own lists
    };
    // Take the fourth case. The father enters, which wires the button and counts one enter; the
    // prop enters and is not counted; the prop leaves, which unwires the button and restarts the
    // marker. The result is hidden, 0 listeners, marker playing, 1 enter and 0 exits, with the
    // father still at x 10.
    const Case cases[] = {
        {"a prop entering wires the button and stops the marker, no enter list", {{"Prop", 10}}, true, 1, false, 0, 0},
        {"the player entering also runs the enter list", {{"Father", 10}}, true, 1, false, 1, 0},
        {"the player leaving before pressing unwires and restarts the marker",
         {{"Father", 10}, {"Father", -10}},
         false,
         0,
         true,
         1,
         1},
        {"a prop leaving hides the button while the player stays inside",
         {{"Father", 10}, {"Prop", 10}, {"Prop", -30}},
         false,
         0,
         true,
         1,
         0},
        {"until the next entry wires it again",
         {{"Father", 10}, {"Prop", 10}, {"Prop", -30}, {"Prop", 10}},
         true,
         1,
         false,
         1,
         0},
    };
    Begin();
    ASSERT_TRUE(marker("sweep")->isPlaying());
    ASSERT_FALSE(shown());
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        int enters = 0, exits = 0;
        Task* sweep = task("sweep");
        // The lambdas hold references to this round's counters, so the returned ids are kept to
        // take the listeners off again.
        const uint64_t in = sweep->OnTriggerEnterEvent.AddListener([&] { ++enters; });
        const uint64_t out = sweep->OnTriggerExitEvent.AddListener([&] { ++exits; });
        for (const auto& [who, x] : k.moves) Put(who, x);
        EXPECT_EQ(shown(), k.shown);
        EXPECT_EQ(action->onClick.ListenerCount(), k.listeners);
        EXPECT_EQ(marker("sweep")->isPlaying(), k.markerPlaying);
        EXPECT_EQ(enters, k.enters);
        EXPECT_EQ(exits, k.exits);
        EXPECT_FALSE(sweep->TaskDetails.Complete());
        // Removed before the clean-up moves below. Otherwise those moves would run listeners after
        // the counts were checked, and in the next round they would write to counters that no
        // longer exist.
        sweep->OnTriggerEnterEvent.RemoveListener(in);
        sweep->OnTriggerExitEvent.RemoveListener(out);
        // Everyone out again for the next case.
        Put("Father", -10);
        // Both are sent out whatever the case moved, and the two asserts stop the test if a round
        // does not return to the starting state that the next one counts on.
        Put("Prop", -30);
        ASSERT_FALSE(shown());
        ASSERT_TRUE(marker("sweep")->isPlaying());
    }
}

// Polish names Sweep as its RequiredTask. The first press finds Sweep open and gives the alert,
// the second finds it done and completes Polish; both go through the same zone and button.
TEST_F(Zones, AZoneWhoseRequiredTaskIsOpenOnlyAlertsUntilThatTaskIsDone) {
    Begin();
    Put("Father", 20);
    ASSERT_TRUE(shown());
    // Even a refused press uses up the wiring: the button hides and loses its listener, so the
    // father has to leave and enter again before he can press once more.
    action->Press();
    EXPECT_TRUE(w.Obj("HUD/Alert")->activeSelf());
    EXPECT_EQ(hud->AlertTxt->text, "Sweep the porch first");
    EXPECT_FALSE(shown());
    EXPECT_EQ(action->onClick.ListenerCount(), 0u);
    EXPECT_FALSE(task("polish")->TaskDetails.Complete());

    // Sweep done through its own zone.
    Put("Father", -10);
    Put("Father", 10);
    action->Press();
    ASSERT_TRUE(task("sweep")->TaskDetails.Complete());
    // Closed by hand, because the last alert check would otherwise see the one left open by the
    // first press and could not tell whether the second press raised its own.
    w.Obj("HUD/Alert")->SetActive(false);

    Put("Father", -10);
    Put("Father", 20);
    ASSERT_TRUE(shown());
    action->Press();
    EXPECT_TRUE(task("polish")->TaskDetails.Complete());
    EXPECT_FALSE(w.Obj("HUD/Alert")->activeSelf());
    EXPECT_FALSE(shown());
}

TEST_F(Zones, OverlappingZonesShareTheButtonAndLeavingEitherDropsItsWiring) {
    struct Case {
        const char* name;
        float last;  // where the father ends: inside one zone only
    };
    // Wax spans x 29..31 and Buff 30..32; he enters Wax, then the overlap (Buff wires the button).
    const Case cases[] = {
        {"leaving the first zone drops the wiring the second made", 31.6f},
        {"leaving the second zone drops it too", 29.4f},
    };
    // At 29.4 he is in Wax only, at 30.5 in both boxes, at 31.6 in Buff only. The two single-zone
    // spots lie 0.6 from the neighbouring box, so the numbers hold only while his collider reaches
    // less than 0.6 to either side.
    Begin();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Put("Father", 29.4f);
        ASSERT_TRUE(shown());
        Put("Father", 30.5f);
        ASSERT_TRUE(shown());
        // Wax wired the button first and Buff wired it again in the overlap. One listener means
        // that the second wiring replaced the first; two would make a single press act for both
        // zones.
        ASSERT_EQ(action->onClick.ListenerCount(), 1u);
        Put("Father", k.last);
        EXPECT_FALSE(shown());
        EXPECT_EQ(action->onClick.ListenerCount(), 0u);
        action->Press();  // hidden: nothing happens
        EXPECT_FALSE(task("wax")->TaskDetails.Complete());
        EXPECT_FALSE(task("buff")->TaskDetails.Complete());
        Put("Father", -10);
    }
}

// The zone has no click entry that completes the task, since a completed task switches its own
// object off. With the task left open, the hidden button at the end comes from the press itself.
TEST_F(Zones, PressingRunsTheActionFirstAndThenClearsTheButton) {
    struct Case {
        const char* name;
        bool rewire;  // the action wires the button again while it runs
    };
    const Case cases[] = {{"a plain action", false}, {"an action that re-wires loses that wiring", true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A new world for each case means the listener added below goes with it and cannot run in
        // the next case.
        StoryWorld fresh;
        // The action does not complete the task here; it only tells what it saw.
        ASSERT_TRUE(
            fresh.Start(ChoresScene(R"("Tasks":["#sweep"])",
                                    Zone("sweep", 10, R"("TaskDetails":{"TaskName":"Sweep"})", R"("Sprite":"None")"))));
        fresh.Get<ActivityManager>("Level")->Init();
        fresh.Frames(2);
        auto* e = fresh.Get<ButtonEventsAssign>("Level/Chores/sweep");
        Button* button = UIManager::Instance(fresh.engine())->ActionButton.get();
        bool shownDuring = false;
        int ran = 0;
        // The listener looks at the button while the action runs. It sees the button still active,
        // which shows that the clearing comes afterwards; the same order removes the wiring that
        // AssignEvents makes in the second case, leaving 0 listeners.
        e->OnButtonClick.AddListener([&] {
            ++ran;
            shownDuring = button->object().activeSelf();
            if (k.rewire) e->AssignEvents();
        });
        fresh.Obj("Father")->transform().SetPosition({10, 0, 0});
        fresh.Frames(3);
        ASSERT_TRUE(button->object().activeSelf());
        button->Press();
        EXPECT_EQ(ran, 1);
        EXPECT_TRUE(shownDuring);
        EXPECT_FALSE(button->object().activeSelf());
        EXPECT_EQ(button->onClick.ListenerCount(), 0u);
        EXPECT_FALSE(fresh.Get<Task>("Level/Chores/sweep")->TaskDetails.Complete());
    }
}

// ---- Completion ------------------------------------------------------------------------------------

TEST(TaskComplete, MarksTicksOpensTheListChecksTheActivityThenRunsItsOwnList) {
    struct Case {
        const char* name;
        bool listed;      // the activity builds the HUD list
        bool breakEntry;  // the entry template has no tick box
    };
    const Case cases[] = {
        {"with its HUD entry", true, false},
        {"without a HUD entry", false, false},
        {"with an entry that has no done mark", true, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        StoryWorld w;
        // InitTasks decides whether the activity builds HUD entries, and with it whether the
        // task's entry() is null.
        const std::string fields = std::string(R"("Tasks":["#sweep"],"InitTasks":)") + (k.listed ? "true" : "false");
        ASSERT_TRUE(w.Start(ChoresScene(fields, Zone("sweep", 10, R"("TaskDetails":{"TaskName":"Sweep the porch"})"))));
        // Taken from the template before Init, because Init makes the entry from it. The entry
        // then exists but lacks the part that the tick would switch on.
        if (k.breakEntry) w.engine().DestroyImmediate(w.Obj("HUD/TaskEntry/TickBox"));
        w.Get<ActivityManager>("Level")->Init();
        w.Frames(2);
        auto* sweep = w.Get<Task>("Level/Chores/sweep");
        auto* chores = w.Get<Activity>("Level/Chores");
        UIManager* hud = UIManager::Instance(w.engine());
        ASSERT_EQ(sweep->entry() != nullptr, k.listed);
        // Hidden first, so finding the panel active later proves that TaskComplete opened it.
        // Clearing the log likewise leaves only lines written from here on.
        hud->TaskPanel->SetActive(false);
        w.engine().log().Clear();

        bool checkedFirst = false, flagFirst = false;
        // The task's own list runs last, so a listener on it can witness the order: the done flag
        // is set, the HUD has focus and the activity can complete by the time it runs. Reading
        // these after TaskComplete returns would show the results but not their order.
        sweep->TaskDetails.OnComplete.AddListener([&] {
            checkedFirst = chores->canComplete() && hud->isFocused();
            flagFirst = sweep->TaskDetails.Complete();
        });
        sweep->TaskComplete();
        EXPECT_TRUE(sweep->TaskDetails.Complete());
        EXPECT_TRUE(checkedFirst);
        EXPECT_TRUE(flagFirst);
        EXPECT_TRUE(hud->TaskPanel->activeSelf());
        EXPECT_GE(w.Line("Sweep the porch"), 0);
        EXPECT_FALSE(sweep->object().activeSelf());
        if (k.listed && !k.breakEntry) {
            // The path goes by child order: the mark is the first child of the entry's second
            // child. A change in the entry's layout has to be followed here.
            EXPECT_TRUE(sweep->entry()->GetChild(1)->GetChild(0)->activeSelf());
        } else {
            // The tick is skipped, and says so.
            bool said = false;
            for (const auto& line : w.engine().log().Lines())
                said |= line.text.find("Task 'Sweep the porch'") != std::string::npos;
            EXPECT_TRUE(said);
        }
    }
}

// ---- The button's icon ------------------------------------------------------------------------------

TEST_F(Zones, TheActionIconFollowsTheSpriteKind) {
    struct Case {
        const char* name;
        ButtonSpriteType sprite;
        size_t icons;  // entries left in the HUD's ActionButtonSprite
        const char* expected;
        bool logged;
    };
    // "Round" is the icon set before each case, so expecting it means the sprite was left alone.
    // Cutting the list from 4 to 3 takes away the last icon, the one Eat uses. None also keeps the
    // icon but logs nothing, since it asks for no icon.
    const Case cases[] = {
        {"None keeps the icon", ButtonSpriteType::None, 4, "Round", false},
        {"Action", ButtonSpriteType::Action, 4, "ActionIcon", false},
        {"Brush", ButtonSpriteType::Brush, 4, "BrushIcon", false},
        {"Eat", ButtonSpriteType::Eat, 4, "EatIcon", false},
        {"a kind past the list keeps the icon", static_cast<ButtonSpriteType>(7), 4, "Round", true},
        {"a HUD with fewer icons keeps it too", ButtonSpriteType::Eat, 3, "Round", true},
    };
    Begin();
    Image* image = action->object().GetComponent<Image>();
    ASSERT_NE(image, nullptr);
    // A copy, because the loop overwrites the HUD's list. Each case is cut from the full four, so
    // a short list does not carry over to the next.
    const std::vector<std::string> icons = hud->ActionButtonSprite;
    ASSERT_EQ(icons.size(), 4u);
    ButtonEventsAssign* e = assign("sweep");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        hud->ActionButtonSprite.assign(icons.begin(), icons.begin() + static_cast<long>(k.icons));
        image->sprite = "Round";
        w.engine().log().Clear();
        // The icon is picked when the button is wired, so the kind has to be set before
        // AssignEvents. Calling that directly needs no one in the zone.
        e->Sprite = k.sprite;
        e->AssignEvents();
        EXPECT_TRUE(shown());
        EXPECT_EQ(image->sprite, k.expected);
        EXPECT_EQ(w.engine().log().ContainsSubstring("has no action icon"), k.logged);
        e->CancelAssignEvents();
        EXPECT_FALSE(shown());
    }
}

}  // namespace
}  // namespace kh
