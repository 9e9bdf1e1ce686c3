// Activities and their manager: which level starts, what starting does, the completion check, pay-out, skip, failure
// and unlocks.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/physics/Rigidbody.h"
#include "engine/ui/Button.h"
#include "engine/ui/RichText.h"
#include "game/activities/Activity.h"
#include "game/activities/ActivityManager.h"
#include "game/activities/Task.h"
#include "game/activities/UIManager.h"
#include "game/core/ControllerInputManager.h"
#include "game/core/GameManager.h"
#include "game/core/SaveLoadData.h"
#include "support/StoryWorld.h"

namespace kh {
namespace {

using story::StoryScene;
using story::StoryWorld;
using Names = std::vector<std::string>;
namespace fs = std::filesystem;

// A task with no zone: enough to be listed and completed by code.
std::string PlainTask(const std::string& id, const std::string& name) {
    // The id and the object's name are both `id`, so PlainTask("sweep", "Sweep the porch") can be
    // reached as "#sweep" in a reference and as "Level/Chores/sweep" by path. `name` goes into
    // TaskDetails alone and is the text the task list shows.
    return R"({"id":")" + id + R"(","name":")" + id +
           R"(","components":[{"type":"Task","fields":{"TaskDetails":{"TaskName":")" + name + R"("}}}]})";
}

// An activity object `name` (id = name) with the given Activity fields and children.
std::string ActivityObject(const std::string& name, const std::string& fields, const std::string& children = "") {
    // `fields` is pasted unescaped between the braces, so it must be a comma-separated run of JSON
    // members without braces of its own; an empty string gives an empty fields object. `children`
    // goes between the square brackets in the same way.
    return R"({"id":")" + name + R"(","name":")" + name + R"(","components":[{"type":"Activity","fields":{)" + fields +
           "}}],\"children\":[" + children + "]}";
}

// The level: its manager's entries, then the activities under it.
std::string Level(const std::string& entries, const std::string& activities) {
    // The activities become children of "Level", which is why the tests find them by paths such as
    // "Level/Chores". The manager finds them through the "#id" references in `entries`, so an
    // activity needs both an entry and an object.
    return R"({"id":"level","name":"Level","components":[{"type":"ActivityManager","fields":{"Activity":[)" + entries +
           "]}}],\"children\":[" + activities + "]}";
}

// One activity "Chores" for level 0 with the three tasks Sweep, Dust and Mop.
std::string ChoresScene(const std::string& fields) {
    // The three task objects exist whatever `fields` says. An activity waits for a task and lists
    // it when it is named in "Tasks", so a test can leave one out and add it later.
    return StoryScene(
        Level(R"({"Index":0,"Activity":"#Chores"})",
              ActivityObject("Chores", fields,
                             PlainTask("sweep", "Sweep the porch") + "," + PlainTask("dust", "Dust the shelf") + "," +
                                 PlainTask("mop", "Mop the hall"))));
}

// Tells whether two objects stand at the same place with the same rotation; scale is not compared.
bool SamePose(const SceneObject& a, const SceneObject& b) {
    // A quaternion and its negation are the same rotation, hence the absolute value. The cap at 1
    // keeps a dot product that rounds slightly above 1 from turning acos into NaN, which would
    // fail the comparison for equal rotations.
    const float angle = glm::degrees(
        2 * std::acos(std::min(1.0f, std::abs(glm::dot(a.transform().rotation(), b.transform().rotation())))));
    // The angle limit is tight for floats: the largest float below 1 already gives about 0.04
    // degrees, over the 0.01 allowed. A rotation therefore passes when its dot product reaches 1
    // in float precision, so expect copied rotations here, not recomputed ones.
    return glm::length(a.transform().position() - b.transform().position()) < 1e-4f && angle < 1e-2f;
}

// A world with its level running. The pointers are null until StartChores fills them and refer to
// objects inside `w`, so they must not be used after it is gone.
struct Started {
    StoryWorld w;
    ActivityManager* am = nullptr;
    Activity* chores = nullptr;
    UIManager* hud = nullptr;
    Task* task(const char* id) { return w.Get<Task>(std::string("Level/Chores/") + id); }
};

// Loads `scene`, then lets the manager start the saved level (0).
bool StartChores(Started& s, const std::string& scene) {
    // Gives up with false at the first piece that can't be found, so a test that wraps the call in
    // ASSERT_TRUE may use the three pointers without checking them again.
    if (!s.w.Start(scene)) return false;
    s.am = s.w.Get<ActivityManager>("Level");
    s.chores = s.w.Get<Activity>("Level/Chores");
    s.hud = UIManager::Instance(s.w.engine());
    if (!s.am || !s.chores || !s.hud) return false;
    // Loading the scene does not start a level by itself; Init does, for the level number held in
    // the save data.
    s.am->Init();
    s.w.Frames(2);
    return true;
}

// ---- Which activity starts -------------------------------------------------------------------

TEST(ActivityManager, StartsEveryActivityOfTheSavedLevelAndNoOther) {
    // A fresh world for each case, because an activity that has started stays switched on. The
    // saved number 7 matches none of the entries, which have the indices 0, 1 and 2.
    struct Case {
        const char* name;
        int saved;
        Names active;
        const char* current;  // null: none
    };
    const Case cases[] = {
        {"level 0 starts its one activity", 0, {"A"}, "A"},
        {"two activities on one level both start; the last listed is current", 1, {"B", "C"}, "C"},
        {"another level", 2, {"D"}, "D"},
        {"a level with no activity starts none", 7, {}, nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        StoryWorld w;
        const std::string scene = StoryScene(Level(
            R"({"Index":0,"Activity":"#A"},{"Index":1,"Activity":"#B"},{"Index":1,"Activity":"#C"},{"Index":2,"Activity":"#D"})",
            ActivityObject("A", "\"InitTasks\":false") + "," + ActivityObject("B", "\"InitTasks\":false") + "," +
                ActivityObject("C", "\"InitTasks\":false") + "," + ActivityObject("D", "\"InitTasks\":false")));
        ASSERT_TRUE(w.Start(scene));
        // Each activity switched itself off when it was created.
        for (const char* n : {"A", "B", "C", "D"}) EXPECT_FALSE(w.Obj(std::string("Level/") + n)->activeSelf()) << n;
        EXPECT_EQ(w.Line("A Activity Start"), -1);

        // The level is changed in memory after the scene has loaded and before Init, which is when
        // the manager reads it. No save is needed for the change to count.
        w.Data().Activity = k.saved;
        auto* am = w.Get<ActivityManager>("Level");
        am->Init();
        w.Frames(2);
        Names active;
        for (const char* n : {"A", "B", "C", "D"}) {
            const bool on = w.Obj(std::string("Level/") + n)->activeSelf();
            if (on) active.push_back(n);
            // The log line must agree with the active flag, so an activity that was switched on
            // without being started fails here, and so does one that started and was left off.
            EXPECT_EQ(w.Line(std::string(n) + " Activity Start") >= 0, on) << n;
        }
        EXPECT_EQ(active, k.active);
        EXPECT_EQ(am->index(), k.saved);
        if (k.current) {
            ASSERT_TRUE(am->currentActivity);
            EXPECT_EQ(am->currentActivity->object().name, k.current);
        } else {
            EXPECT_FALSE(am->currentActivity);
        }
    }
}

// ---- What starting does ------------------------------------------------------------------------

TEST(Activity, StartingPlacesDressesListsAndSwitchesControlsThenRunsOnInitAfterItsDelay) {
    // `fields` is the activity's own JSON; the other members say what the scene must look like
    // once Init has returned. The spots are given by object name ("Spawn"), while the JSON refers
    // to them by id ("#spawn").
    struct Case {
        const char* name;
        std::string fields;
        const char* playerAt;  // spot the father stands at, or null: where he was
        const char* carAt;
        Names outfitsOn;
        Names passengersOn;
        bool drive;
        int entries;  // task-list entries
        float initDelay;
    };
    const Case cases[] = {
        {"walking in night clothes with a task list",
         R"("Tasks":["#sweep","#dust"],"PlayerInitPosition":"#spawn","Cloth":"Night","OnInitDelayTimer":0.5)",
         "Spawn",
         nullptr,
         {"Night"},
         {},
         false,
         2,
         0.5f},
        {"driving, suited, with the boy and the mother, no list",
         R"("Tasks":["#sweep"],"CarPos":"#carSpot","Cloth":"Suited","IsDrive":true,"CarBoy":true,"CarMom":true,"InitTasks":false)",
         nullptr,
         "CarSpot",
         {"Suited"},
         {"Boy", "Mom"},
         true,
         0,
         0},
        {"both placed, casual, passengers ignored while walking",
         R"("PlayerInitPosition":"#spawn","CarPos":"#carSpot","CarGirl":true,"OnInitDelayTimer":1.25)",
         "Spawn",
         "CarSpot",
         {"Casual"},
         {},
         false,
         0,
         1.25f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        StoryWorld w;
        ASSERT_TRUE(w.Start(ChoresScene(k.fields)));
        // Every outfit on before the start, to see the activity switch off the others.
        for (const char* o : {"Father/Casual", "Father/Night", "Father/Suited"}) w.Obj(o)->SetActive(true);
        auto* chores = w.Get<Activity>("Level/Chores");
        // Stays at -1 until OnInit runs, so a negative value later on means "not yet".
        double initAt = -1;
        chores->OnInit.AddListener([&] { initAt = w.engine().time().time; });
        // Taken before Init, since the delay is measured from the moment the activity starts.
        const double startedAt = w.engine().time().time;
        w.Get<ActivityManager>("Level")->Init();

        // No frame has run since Init, so the checks from here to the task panel also require that
        // placing, dressing, listing and switching controls are finished within that call.
        EXPECT_GE(w.Line("Chores Activity Start"), 0);
        SceneObject* father = w.Obj("Father");
        SceneObject* car = w.Obj("Car");
        if (k.playerAt) EXPECT_TRUE(SamePose(*father, *w.Obj(k.playerAt)));
        else EXPECT_NEAR(glm::length(father->transform().position()), 0, 1e-5);
        // Without a spot the car has to remain where the scene put it, at x = 40, just as the
        // father above has to remain at the origin.
        if (k.carAt) EXPECT_TRUE(SamePose(*car, *w.Obj(k.carAt)));
        else EXPECT_NEAR(car->transform().position().x, 40, 1e-5);
        Names outfits, passengers;
        for (const char* o : {"Casual", "Night", "Suited"})
            if (w.Obj(std::string("Father/") + o)->activeSelf()) outfits.push_back(o);
        for (const char* p : {"Boy", "Girl", "Mom"})
            if (w.Obj(p)->activeSelf()) passengers.push_back(p);
        EXPECT_EQ(outfits, k.outfitsOn);
        EXPECT_EQ(passengers, k.passengersOn);
        // IsDrive swaps two pairs together: the father for the car, and the walking controls for
        // the driving ones. A mismatch would leave the player with controls for something that is
        // switched off.
        EXPECT_EQ(father->activeSelf(), !k.drive);
        EXPECT_EQ(car->activeSelf(), k.drive);
        EXPECT_EQ(w.Obj("HUD/Controls/PlayerControls")->activeSelf(), !k.drive);
        EXPECT_EQ(w.Obj("HUD/Controls/CarControls")->activeSelf(), k.drive);
        SceneObject* list = UIManager::Instance(w.engine())->TaskInfoArea.get();
        EXPECT_EQ(list->childCount(), static_cast<size_t>(k.entries));
        // The panel opens whenever the list is built, even an empty one.
        EXPECT_EQ(w.Obj("HUD/TaskPanel")->activeSelf(), k.fields.find("\"InitTasks\":false") == std::string::npos);

        // OnInit once the delay has run, not before.
        while (w.engine().time().time - startedAt < k.initDelay - 2 * story::kDt) w.Frames(1);
        // The wait above ends up to two frames before the delay is over. With a delay of 0 it runs
        // no frame at all, so this also requires that OnInit does not fire inside Init.
        EXPECT_LT(initAt, 0);
        // Four frames carry the clock past the end of the delay from two frames before it, with
        // some room for rounding.
        w.Frames(4);
        ASSERT_GE(initAt, 0);
        EXPECT_NEAR(initAt - startedAt, k.initDelay, 2 * story::kDt);
    }
}

// The outfits that were not asked for are switched off even when the requested one can't be found,
// and the activity still starts.
TEST(Activity, AMissingOutfitIsLoggedAndTheOthersStayOff) {
    StoryWorld w;
    ASSERT_TRUE(w.Start(ChoresScene(R"("Cloth":"Suited")")));
    auto* gm = GameManager::Instance(w.engine());
    // The suit is the last of three outfits, index 2. With it removed the list ends at index 1, so
    // asking for "Suited" reaches past the end.
    gm->PlayerClothes.pop_back();  // no suit in this wardrobe
    w.Get<ActivityManager>("Level")->Init();
    EXPECT_TRUE(w.engine().log().ContainsSubstring("no outfit 2 in PlayerClothes"));
    EXPECT_FALSE(w.Obj("Father/Casual")->activeSelf());
    EXPECT_FALSE(w.Obj("Father/Night")->activeSelf());
    EXPECT_GE(w.Line("Chores Activity Start"), 0);
}

// Building the list has to replace the old entries, not add to them, and has to connect each task
// to its new entry.
TEST(Activity, ListingTheTasksAgainLeavesOnlyTheNewEntries) {
    Started s;
    ASSERT_TRUE(StartChores(s, ChoresScene(R"("Tasks":["#sweep","#dust"])")));
    SceneObject* list = s.hud->TaskInfoArea.get();
    ASSERT_EQ(list->childCount(), 2u);
    // A Ref turns empty when its object is destroyed, so the check after the rebuild can tell a
    // destroyed entry from one that was merely taken out of the list.
    const Ref<SceneObject> firstSweep(list->GetChild(0));

    s.chores->Tasks.push_back(Ref<Task>(s.task("mop")));
    // Called twice on purpose. If old entries were kept, the list would hold 2 + 3 + 3 = 8 instead
    // of 3.
    s.chores->InitializeTasksDetails();
    s.chores->InitializeTasksDetails();
    EXPECT_FALSE(firstSweep);
    ASSERT_EQ(list->childCount(), 3u);
    const char* names[] = {"Sweep the porch", "Dust the shelf", "Mop the hall"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(list->GetChild(i)->GetComponentInChildren<RichText>(true)->text, names[i]);
        // The task must hold the rebuilt entry, because that is the one to tick on completion; a
        // link to an earlier entry would point at a destroyed object.
        EXPECT_EQ(s.chores->Tasks[i]->entry(), list->GetChild(i));
    }
    // The template stays where it was, unlisted.
    EXPECT_FALSE(s.w.Obj("HUD/TaskEntry")->activeSelf());
}

// ---- The completion check ----------------------------------------------------------------------

TEST(Activity, CompletesOnlyOnceEveryTaskIsDoneInAnyOrder) {
    // `tasks` is what the activity waits for and `order` is how the test completes them, so the
    // two differ on purpose in several cases.
    struct Case {
        const char* name;
        std::string tasks;
        std::vector<const char*> order;  // completed one after the other
        const char* gone;                // a listed task destroyed before, or null
    };
    const Case cases[] = {
        {"in listed order", R"(["#sweep","#dust","#mop"])", {"sweep", "dust", "mop"}, nullptr},
        {"last first", R"(["#sweep","#dust","#mop"])", {"mop", "sweep", "dust"}, nullptr},
        {"middle first", R"(["#sweep","#dust","#mop"])", {"dust", "mop", "sweep"}, nullptr},
        {"one task", R"(["#dust"])", {"dust"}, nullptr},
        {"a destroyed task is not waited for", R"(["#sweep","#dust","#mop"])", {"sweep", "mop"}, "dust"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Started s;
        ASSERT_TRUE(StartChores(s, ChoresScene("\"Tasks\":" + k.tasks)));
        if (k.gone) {
            // Destroyed at once and before any task is completed, so "Tasks" already holds an
            // empty reference the first time the activity checks it.
            s.w.engine().DestroyImmediate(&s.task(k.gone)->object());
        }
        for (size_t i = 0; i < k.order.size(); ++i) {
            // Completing a task makes the activity check its list by itself; nothing here calls
            // CheckerForTask. For mop, sweep, dust the expected results are false, false, true.
            s.task(k.order[i])->TaskComplete();
            const bool last = i + 1 == k.order.size();
            EXPECT_EQ(s.chores->canComplete(), last) << "after " << k.order[i];
            EXPECT_EQ(s.hud->isFocused(), last) << "after " << k.order[i];
        }
        if (k.gone) {
            EXPECT_TRUE(s.w.engine().log().ContainsSubstring("a task in Tasks is missing"));
        }
    }
}

// An empty list has nothing left to do, yet starting does not complete the activity: with no task
// to trigger the check, it has to be called by hand.
TEST(Activity, WithNoTasksTheFirstCheckCompletes) {
    Started s;
    ASSERT_TRUE(StartChores(s, ChoresScene("")));
    EXPECT_FALSE(s.chores->canComplete());
    s.chores->CheckerForTask();
    EXPECT_TRUE(s.chores->canComplete());
    EXPECT_TRUE(s.hud->isFocused());
}

// The activity has no tasks here, so one call to CheckerForTask completes it. What is examined is
// the effect on the poses, the car's motion, the controls and the finish button.
TEST(Activity, OnCompletionItPlacesFocusesAndRewiresTheFinishButton) {
    struct Case {
        const char* name;
        std::string fields;
        bool carPlaced;
    };
    const Case cases[] = {
        {"the player and the car placed",
         R"("IsDrive":true,"PlayerPosOnComplete":"#finishSpot","CarOnComplete":"#carFinish","InitTasks":false)", true},
        {"only the player placed", R"("PlayerPosOnComplete":"#finishSpot","InitTasks":false)", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Started s;
        // A finish button of our own whose scene entry shows the alert.
        const std::string finish =
            R"({"id":"finish","name":"Finish","components":[{"type":"UIRect"},{"type":"Button","fields":{"onClick":[)"
            R"({"target":"#hud:UIManager","call":"ActiveAlertPanel","arg":"from the scene"}]}}]})";
        const std::string scene = StoryScene(
            Level(R"({"Index":0,"Activity":"#Chores"})", ActivityObject("Chores", k.fields)) + "," + finish);
        ASSERT_TRUE(StartChores(s, scene));
        auto* button = s.w.Get<Button>("Finish");
        // Swapped in before completion, so that the rewiring is done on this button, whose scene
        // entry and listeners are known.
        s.hud->TaskPanelBtn = Ref<Button>(button);
        // Counts the listeners added from code. Completion has to drop both of them, while the
        // entry that came from the scene has to survive.
        int oldListener = 0;
        button->onClick.AddListener([&] { ++oldListener; });
        button->onClick.AddListener([&] { ++oldListener; });
        SceneObject* car = s.w.Obj("Car");
        const Vec3 carWas = car->transform().position();
        Rigidbody* carBody = car->GetComponent<Rigidbody>();
        if (k.carPlaced) {
            // The car is set moving first; otherwise the zero speed checked after completion would
            // prove nothing.
            carBody->SetVelocity({5, 0, 0});
            s.w.Frames(3);
        }
        auto* controls = s.w.Get<ControllerInputManager>("Father");
        // Makes sure control was on beforehand, so that finding it off later is the work of the
        // completion.
        ASSERT_TRUE(controls->CanControl);

        s.chores->CheckerForTask();
        ASSERT_TRUE(s.chores->canComplete());
        EXPECT_TRUE(SamePose(*s.w.Obj("Father"), *s.w.Obj("FinishSpot")));
        EXPECT_EQ(s.w.Line("dasgj") >= 0, k.carPlaced);
        if (k.carPlaced) {
            EXPECT_TRUE(SamePose(*car, *s.w.Obj("CarFinish")));
            EXPECT_NEAR(glm::length(carBody->velocity()), 0, 1e-5);
        } else {
            EXPECT_NEAR(glm::length(car->transform().position() - carWas), 0, 1e-5);
        }
        EXPECT_TRUE(s.hud->isFocused());
        EXPECT_FALSE(controls->CanControl);
        // Code listeners and scene entries are counted apart: the two added above give way to the
        // activity's single one, and the one scene entry remains.
        EXPECT_EQ(button->onClick.ListenerCount(), 1u);
        EXPECT_EQ(button->onClick.Entries().size(), 1u);

        // Pressed: the scene entry runs, the old listeners do not, and the panel comes 2 s later.
        button->Press();
        EXPECT_EQ(oldListener, 0);
        EXPECT_TRUE(s.w.Obj("HUD/Alert")->activeSelf());
        EXPECT_EQ(s.hud->AlertTxt->text, "from the scene");
        const double pressedAt = s.w.engine().time().time;
        while (s.w.engine().time().time - pressedAt < 1.95) s.w.Frames(1);
        // The wait above stops at about 1.95 s, when the panel must still be closed. Six more
        // frames take the clock past 2 s, when it must be open.
        EXPECT_FALSE(s.w.Obj("HUD/MissionComplete")->activeSelf());
        s.w.Frames(6);
        EXPECT_TRUE(s.w.Obj("HUD/MissionComplete")->activeSelf());
        EXPECT_GE(s.w.Line("Chores Activity Completed"), 0);
    }
}

// ---- Completion, skip and failure --------------------------------------------------------------

TEST(Activity, CompletionAndSkipPayAndSaveBeforeOnCompleteRuns) {
    // Three ways to end an activity successfully. They pay the same way and differ in the lines
    // they log.
    enum class How { Complete, Skip, ManagerSkip };
    struct Case {
        const char* name;
        How how;
        // The world starts with no coins, so the total after the pay-out equals this amount.
        int cash;
        bool lastLevel;
        Names lines;        // in this order, before OnComplete ran
        const char* after;  // logged after OnComplete, or null
    };
    const Case cases[] = {
        {"completed", How::Complete, 100, false, {"Chores Activity Completed"}, nullptr},
        {"skipped on the last level", How::Skip, 35, true, {"Chores Skip=> Activity Completed"}, nullptr},
        {"skipped through the manager",
         How::ManagerSkip,
         250,
         false,
         {"Chores Skip=> Activity Completed"},
         "Chores Skip"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Started s;
        ASSERT_TRUE(StartChores(s, ChoresScene("\"Cash\":" + std::to_string(k.cash) +
                                               ",\"LastLevel\":" + (k.lastLevel ? "true" : "false"))));
        // Removes the lines logged while starting, so the positions compared below belong to the
        // ending alone.
        s.w.engine().log().Clear();
        int ran = 0;
        // The checks sit inside the listener because the order matters: whatever hangs on
        // OnComplete may rely on the coins being paid and saved and on the panel being open.
        s.chores->OnComplete.AddListener([&] {
            ++ran;
            auto saved = SaveLoadData::LoadData(s.w.engine());
            // A failed ASSERT leaves just this lambda, not the test. `ran` is raised first so that
            // the count stays right even then.
            ASSERT_NE(saved, nullptr);
            EXPECT_EQ(saved->m_PlayerData->PlayerCoins, k.cash);
            EXPECT_TRUE(s.w.Obj("HUD/MissionComplete")->activeSelf());
            // Appended: `"X" + std::to_string(...)` trips a false overlap warning in GCC 12 at -O3.
            EXPECT_EQ(s.hud->MissionRewardTxt->text, std::string("X").append(std::to_string(k.cash)));
            EXPECT_EQ(s.hud->PlayerCoinsTxt->text, std::string("$").append(std::to_string(k.cash)));
            EXPECT_EQ(s.w.Obj("HUD/MissionComplete/NextLevel")->activeSelf(), !k.lastLevel);
            for (const auto& line : k.lines) EXPECT_GE(s.w.Line(line), 0) << line;
            if (k.after) {
                EXPECT_EQ(s.w.Line(k.after), -1);
            }
        });
        switch (k.how) {
            case How::Complete: s.chores->ActivityComplete(); break;
            case How::Skip: s.chores->SkipActivity(); break;
            case How::ManagerSkip: s.am->CurrentActivityComplete(); break;
        }
        // Exactly one run is required. Without this check, an ending that never raised OnComplete
        // would skip all the checks in the listener and pass.
        EXPECT_EQ(ran, 1);
        EXPECT_TRUE(s.hud->isFocused());
        EXPECT_EQ(s.w.Data().m_PlayerData->PlayerCoins, k.cash);
        if (k.after) {
            EXPECT_GT(s.w.Line(k.after), s.w.Line(k.lines.back()));
        }
        // Only the right completion line.
        for (const char* other : {"Chores Activity Completed", "Chores Skip=> Activity Completed", "Chores Skip"}) {
            // Whole lines are compared, which matters because "Chores Skip" is also the beginning
            // of the longer skip line. In the second case the longer one is expected and the short
            // one is not.
            bool expected = k.after && std::string(other) == k.after;
            for (const auto& line : k.lines) expected |= line == other;
            EXPECT_EQ(s.w.Line(other) >= 0, expected) << other;
        }
    }
}

// Failing is kept apart from completing: OnFailed runs once with its panel already open,
// OnComplete does not run, and no coins are paid.
TEST(Activity, FailureShowsThePanelThenRunsOnFailed) {
    Started s;
    ASSERT_TRUE(StartChores(s, ChoresScene("")));
    bool panelFirst = false;
    int ran = 0;
    s.chores->OnFailed.AddListener([&] {
        ++ran;
        // Read inside the listener, since checking after the call could not tell whether the panel
        // opened before or after OnFailed ran.
        panelFirst = s.w.Obj("HUD/MissionFailed")->activeSelf();
    });
    int completed = 0;
    s.chores->OnComplete.AddListener([&] { ++completed; });
    s.chores->ActivityFailed();
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(panelFirst);
    EXPECT_EQ(completed, 0);
    EXPECT_TRUE(s.hud->isFocused());
    EXPECT_FALSE(s.w.Obj("HUD/MissionComplete")->activeSelf());
    EXPECT_EQ(s.w.Data().m_PlayerData->PlayerCoins, 0);
}

// ---- Unlocks -------------------------------------------------------------------------------------

TEST(ActivityManager, UnlockingTheNextLevelSavesAtOnceUntilTheLastLevel) {
    // Levels are numbered 0 to 10. `unlocked` is the highest open level before the call,
    // `expected` the highest after it, and `saved` says whether the file must be written.
    struct Case {
        const char* name;
        int unlocked;
        int expected;
        bool saved;
    };
    const Case cases[] = {
        {"first to second", 0, 1, true},
        {"a middle level", 4, 5, true},
        {"the next to last unlocks the last", 9, 10, true},
        {"at the last level nothing changes", 10, 10, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Started s;
        ASSERT_TRUE(StartChores(s, ChoresScene("")));
        s.w.Data().UnlockActivity = k.unlocked;
        // Opens all levels up to the highest one, so the flags agree with UnlockActivity before
        // the call. For `unlocked` = 4 that is levels 0 to 4, with level 5 still locked.
        for (int i = 0; i <= k.unlocked && i < 11; ++i) s.w.Data().m_LevelsData[static_cast<size_t>(i)]->Unlock = true;
        DataManager::Instance(s.w.engine())->Save();
        SaveLoadData::Flush(s.w.engine());  // the file itself, not the pending write
        // An old date on the file shows any rewrite, even of the same bytes.
        const auto old = fs::last_write_time(s.w.SaveFile()) - std::chrono::hours(24);
        fs::last_write_time(s.w.SaveFile(), old);
        const std::string before = story::ReadAll(s.w.SaveFile());

        s.am->NexActivityUnlock();
        // Writes are queued, so they are forced out before the file is examined; a missed write
        // and a late one would otherwise look the same.
        SaveLoadData::Flush(s.w.engine());
        // The last day's completion says why it unlocked nothing.
        EXPECT_EQ(s.w.engine().log().ContainsSubstring("is the last, nothing to unlock"), !k.saved);
        EXPECT_EQ(s.w.Data().UnlockActivity, k.expected);
        EXPECT_TRUE(s.w.Data().m_LevelsData[static_cast<size_t>(k.expected)]->Unlock);
        // Just one level may open, so the one after it must still be locked. When `expected` is 10
        // there is no level 11 to look at.
        if (k.expected + 1 < 11) {
            EXPECT_FALSE(s.w.Data().m_LevelsData[static_cast<size_t>(k.expected + 1)]->Unlock);
        }
        EXPECT_EQ(fs::last_write_time(s.w.SaveFile()) != old, k.saved);
        if (k.saved) {
            auto file = SaveLoadData::LoadData(s.w.engine());
            ASSERT_NE(file, nullptr);
            EXPECT_EQ(file->UnlockActivity, k.expected);
            EXPECT_TRUE(file->m_LevelsData[static_cast<size_t>(k.expected)]->Unlock);
        } else {
            EXPECT_EQ(story::ReadAll(s.w.SaveFile()), before);
        }
    }
}

// The overload with a number moves the current level on in memory and leaves both the unlocks and
// the file alone, unlike the one without arguments.
TEST(ActivityManager, AdvancingTheLevelByNumberIsNotSaved) {
    Started s;
    ASSERT_TRUE(StartChores(s, ChoresScene("")));
    s.w.Data().Activity = 3;
    DataManager::Instance(s.w.engine())->Save();
    SaveLoadData::Flush(s.w.engine());
    const auto old = fs::last_write_time(s.w.SaveFile()) - std::chrono::hours(24);
    fs::last_write_time(s.w.SaveFile(), old);
    const int unlocked = s.w.Data().UnlockActivity;

    // Activity goes from 3 to 4, not to 7 or 8.
    s.am->NexActivityUnlock(7);  // the number itself does not matter
    // Forces out any queued write, so an unchanged date afterwards means that no save was asked
    // for.
    SaveLoadData::Flush(s.w.engine());
    EXPECT_EQ(s.w.Data().Activity, 4);
    EXPECT_EQ(s.w.Data().UnlockActivity, unlocked);
    EXPECT_EQ(fs::last_write_time(s.w.SaveFile()), old);
    // Loading still gives the 3 saved above, so the step to 4 is lost unless something else saves
    // later.
    EXPECT_EQ(SaveLoadData::LoadData(s.w.engine())->Activity, 3);
}

}  // namespace
}  // namespace kh
