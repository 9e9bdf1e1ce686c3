// Every day of the level table as it ships: its level file loads in the day's place, the day has at
// least four tasks, opens with a cutscene, a talk or an alert that says what the day holds, the
// guidance ribbon leads to each next task over the walkable or drivable mesh, and finishing pays
// coins. Over the whole story, every mechanic the days are built around is used at least once.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ShippedDay.h"
#include "engine/nav/NavMesh.h"
#include "engine/scene/Component.h"
#include "game/activities/Activity.h"
#include "game/activities/ActivityManager.h"
#include "game/activities/Task.h"
#include "game/activities/UIManager.h"
#include "game/core/DataManager.h"
#include "game/core/GameData.h"
#include "game/world/DialogueManager.h"
#include "game/world/PathTarget.h"
#include "game/world/TimelineEvents.h"
#include "game/world/TimelineManager.h"
#include "support/StoryWorld.h"

namespace kh {
namespace {

using story::DayRun;
using story::kDayNames;
using story::LevelFile;

int Words(const std::string& text) {
    std::istringstream in(text);
    int n = 0;
    for (std::string w; in >> w;) ++n;
    return n;
}

// What finishing a task switches on or off besides the task itself: the SetActive calls of each event
// list in the level file that completes it (a chore's end, a talk's end, a zone's entry), by object path.
struct LevelWiring {
    std::map<std::string, std::string> pathOf;                                    // level id -> object path
    std::map<std::string, std::vector<std::pair<std::string, bool>>> switchesOf;  // task path -> (path, on)

    explicit LevelWiring(const std::string& file) {
        std::ifstream in(file);
        const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
        if (doc.is_discarded()) {
            ADD_FAILURE() << file << " is not JSON";
            return;
        }
        if (doc.contains("objects")) Name(doc["objects"], "Activities");
        Collect(doc);
    }

private:
    void Name(const nlohmann::json& objects, const std::string& parent) {
        for (const auto& o : objects) {
            if (!o.is_object() || !o.contains("name")) continue;
            const std::string path = parent + "/" + o["name"].get<std::string>();
            if (o.contains("id")) pathOf[o["id"].get<std::string>()] = path;
            if (o.contains("children")) Name(o["children"], path);
        }
    }
    std::string Resolve(const std::string& target) const {
        if (target.empty() || target[0] != '#') return {};
        auto it = pathOf.find(
            target.substr(1, target.find(':') == std::string::npos ? std::string::npos : target.find(':') - 1));
        return it == pathOf.end() ? std::string() : it->second;
    }
    void Collect(const nlohmann::json& v) {
        if (v.is_array()) {
            std::vector<std::string> completes;
            std::vector<std::pair<std::string, bool>> switches;
            for (const auto& e : v) {
                if (!e.is_object() || !e.contains("call") || !e.contains("target") || !e["target"].is_string())
                    continue;
                const std::string call = e["call"], path = Resolve(e["target"]);
                if (path.empty()) continue;
                if (call == "TaskComplete") completes.push_back(path);
                else if (call == "SetActive" && e.contains("arg") && e["arg"].is_boolean())
                    switches.emplace_back(path, e["arg"].get<bool>());
            }
            for (const std::string& task : completes)
                switchesOf[task].insert(switchesOf[task].end(), switches.begin(), switches.end());
        }
        if (v.is_array() || v.is_object())
            for (const auto& item : v) Collect(item);
    }
};

class StoryDay : public ::testing::TestWithParam<int> {};

TEST_P(StoryDay, LoadsOpensGuidesAndPays) {
    const int index = GetParam();
    const GameData table;
    const std::string scene = table.m_LevelsData[index]->LevelSceneName;
    const std::string file = LevelFile(scene, index);
    ASSERT_FALSE(file.empty()) << "no level file content/levels/" << scene << "/" << (index < 10 ? "0" : "") << index
                               << "-*.json for day " << index << " (" << kDayNames[index] << ")";

    DayRun run(index);
    Activity* day = run.Start();
    ASSERT_NE(day, nullptr);
    Engine& engine = run.engine();

    EXPECT_GE(day->Tasks.size(), 4u) << "a day has at least four tasks";
    EXPECT_GT(day->Cash, 0) << "finishing the day pays coins";

    // The opening: whatever shows first in the day's first seconds, then the longest text the player
    // is given to read while it lasts (a cutscene is skipped to its end, where its closing lines run).
    UIManager* hud = UIManager::Instance(engine);
    DialogueManager* talk = DialogueManager::Instance(engine);
    ASSERT_TRUE(hud && talk);
    std::string kind, said;
    auto look = [&] {
        const bool cutscene = !engine.FindObjectsOfType<TimelineEvents>().empty();
        const bool alert = hud->AlertPanel && hud->AlertPanel->activeInHierarchy() && hud->AlertTxt;
        if (kind.empty()) kind = cutscene ? "cutscene" : talk->isDialoging ? "dialogue" : alert ? "alert" : "";
        if (alert && hud->AlertTxt->text.size() > said.size()) said = hud->AlertTxt->text;
        if (talk->isDialoging && talk->dialogueText && talk->dialogueText->text.size() > said.size())
            said = talk->dialogueText->text;
        return cutscene;
    };
    const int opening = static_cast<int>((day->OnInitDelayTimer + 3) * 60);
    for (int f = 0; f < opening && kind.empty(); ++f) {
        look();
        engine.Frame(story::kDt);
    }
    EXPECT_NE(kind, "") << "nothing opens the day in its first seconds";
    bool skipped = false;
    for (int f = 0; f < 6 * 60; ++f) {
        if (look() && !skipped)
            if (TimelineManager* cutscenes = TimelineManager::Instance(engine)) {
                cutscenes->SkipCutscene();  // once: each skip goes back to a tenth of a second before the end
                skipped = true;
            }
        engine.Frame(story::kDt);
    }
    EXPECT_GE(Words(said), 4) << "the opening (" << kind << ") says what the day is about; it showed \"" << said
                              << "\"";
    RecordProperty("opening", kind);
    RecordProperty("opening_text", said);

    // The ribbon: with the tasks before it done, the target FindPath takes is the next task's own, or
    // that of a step on the way to it (a zone of the day's that is not on the task list, such as the
    // bakery's parking bay), and the navigation mesh has a full route to it from the last stop. Tasks
    // are finished as the game does: TaskComplete, and the switches the event list that calls it makes.
    NavMesh& nav = engine.Service<NavMesh>();
    for (int f = 0; f < 240 && !nav.ready(); ++f) engine.Frame(story::kDt);
    ASSERT_TRUE(nav.ready()) << scene << " has no navigation mesh";
    SceneObject* start = engine.FindByPath(day->IsDrive ? "Car" : "Father");
    ASSERT_NE(start, nullptr);
    const LevelWiring wiring(file);
    Vec3 from = start->transform().position();
    auto finish = [&](Task& task) {
        task.TaskComplete();
        if (auto it = wiring.switchesOf.find(task.object().Path()); it != wiring.switchesOf.end())
            for (const auto& [path, on] : it->second)
                if (SceneObject* o = engine.FindByPath(path)) o->SetActive(on);
        run.Seconds(1);  // the next route is asked for a moment after a task is done
    };
    const std::vector<Ref<Task>> tasks = day->Tasks;
    auto listed = [&](const Task* t) {
        return std::any_of(tasks.begin(), tasks.end(), [&](const Ref<Task>& r) { return r.get() == t; });
    };
    for (size_t k = 0; k < tasks.size(); ++k) {
        Task* task = tasks[k].get();
        ASSERT_NE(task, nullptr) << "task " << k << " is a dangling reference";
        SCOPED_TRACE("task " + std::to_string(k) + " \"" + task->TaskDetails.TaskName + "\"");
        for (int step = 0; step < 8; ++step) {
            const std::vector<PathTarget*> targets = engine.FindObjectsOfType<PathTarget>();
            if (targets.empty()) {
                ADD_FAILURE() << "no ribbon target is active";
                break;
            }
            SceneObject& target = targets.front()->object();
            Task* owner = target.GetComponentInParent<Task>(true);
            const bool toTask = owner == task;
            const bool toStep = owner && !listed(owner) && !owner->TaskDetails.Complete();
            if (!toTask && !toStep) {
                ADD_FAILURE() << "the ribbon leads to " << target.Path() << ", not into " << task->object().Path();
                break;
            }
            const Vec3 to = target.transform().position();
            NavMeshPath path;
            EXPECT_TRUE(nav.CalculatePath(from, to, path) && path.status == NavMeshPathStatus::PathComplete)
                << "no full route from (" << from.x << ", " << from.z << ") to " << target.Path();
            from = to;
            if (toTask) break;
            finish(*owner);
        }
        finish(*task);
    }
}

std::string DayName(const ::testing::TestParamInfo<int>& info) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "Day%02d_%s", info.param, kDayNames[info.param]);
    return buf;
}

INSTANTIATE_TEST_SUITE_P(LevelTable, StoryDay, ::testing::Range(0, static_cast<int>(kLevelCount)), DayName);

// What the days are built around, by the component types that show each. A type counts for a day
// when it is on the day's activity or anything under it; for props and the environment, also when it
// is in the day's place outside every activity (the town's spinning sign is seen on each town day).
struct Mechanic {
    const char* name;
    std::set<std::string> types;
    bool placeCounts = false;
};
const std::vector<Mechanic> kMechanics = {
    {"driving", {"CarControl"}},
    {"family followers", {"AIController"}},
    {"carried objects", {"PickUpStuff"}},
    {"tap-to-progress chore", {"AnimationTap"}},
    {"exercise zone", {"ExerciseDetail", "WorkOut", "TapWorkOut"}},
    {"workout with rep counting", {"WorkOut", "TapWorkOut"}},
    {"missing-letter quiz", {"MissingLetters"}},
    {"picture quiz", {"MultipleQuestions"}},
    {"text quiz", {"MultipleOptions"}},
    {"spoken maths quiz", {"MathsQuestion"}},
    {"true/false quiz", {"QuestionManager"}},
    {"selection games", {"SelectVegitables", "SelectThing", "ThingsSelection"}},
    {"matching puzzle", {"PuzzleManager"}},
    {"park ride", {"ParkRideMoves"}},
    {"shop counter", {"CustomizationDetail", "HatsDetails"}},
    {"hats", {"HatsDetails"}},
    {"outfits", {"PlayerClothesHandler"}},
    {"necklace", {"PurchaseNeckless"}},
    {"cutscene", {"TimelineController"}},
    {"dialogue", {"DialogueTrigger"}},
    {"camera focus", {"CameraFocus"}},
    {"moving props", {"Move", "MoveAnimals"}, true},
    {"rotating props", {"Rotator"}, true},
    {"look-at props", {"HouseLookAt"}, true},
    {"environment switch", {"CityActivator"}, true},
};

TEST(StoryDays, EveryMechanicIsUsedOnSomeDay) {
    std::map<std::string, std::set<int>> dayTypes, placeTypes;  // type name -> days
    std::vector<int> missingDays;
    for (int index = 0; index < static_cast<int>(kLevelCount); ++index) {
        SCOPED_TRACE(kDayNames[index]);
        const GameData levels;
        if (LevelFile(levels.m_LevelsData[index]->LevelSceneName, index).empty()) {
            missingDays.push_back(index);
            continue;
        }
        DayRun run(index);
        Activity* day = run.Start();
        if (!day) continue;
        std::vector<Component*> parts;
        day->object().GetComponentsInChildren(parts, true);
        for (const Component* c : parts) dayTypes[std::string(c->TypeName())].insert(index);
        for (const Component* c : run.engine().FindObjectsOfType<Component>())
            if (!c->object().GetComponentInParent<Activity>(true)) placeTypes[std::string(c->TypeName())].insert(index);
    }
    std::ostringstream missing;
    for (int d : missingDays) missing << " " << d << " (" << kDayNames[d] << ")";
    std::ostringstream table;
    for (const Mechanic& m : kMechanics) {
        std::set<int> days;
        for (const std::string& type : m.types) {
            if (auto it = dayTypes.find(type); it != dayTypes.end()) days.insert(it->second.begin(), it->second.end());
            if (auto it = placeTypes.find(type); m.placeCounts && it != placeTypes.end())
                days.insert(it->second.begin(), it->second.end());
        }
        table << "  " << m.name << ":";
        for (int d : days) table << " " << d;
        table << "\n";
        EXPECT_FALSE(days.empty()) << m.name << " is used on no day"
                                   << (missingDays.empty() ? "" : "; days with no level file:") << missing.str();
    }
    RecordProperty("coverage", table.str());
    std::cout << "Mechanics by day:\n"
              << table.str() << (missingDays.empty() ? "" : "Days with no level file:") << missing.str() << "\n";
}

}  // namespace
}  // namespace kh
