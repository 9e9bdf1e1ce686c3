// One table of every day in the level table: each day loaded on the shipped content, headless as the
// command line plays it, and played by its own scenario script (or, for a day without one, a minute of
// walking or driving in a circle once it has started). Only the frames while the day is in play are
// measured: the simulation frame (scripts, physics, animation, UI; no GL), its median, 99th percentile
// and worst time, and the heap allocations it makes (counted by replacing the global allocator).
// Run it pinned to one core: taskset -c 2 build/bench/bench_story_days [--segment] [DAY...]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "CountingAllocator.h"
#include "ScratchFolder.h"
#include "app/Commands.h"
#include "engine/input/Input.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "game/activities/Activity.h"
#include "game/activities/ActivityManager.h"
#include "game/core/GameData.h"
#include "game/core/GameTypes.h"
#include "game/core/SaveLoadData.h"

namespace {

namespace fs = std::filesystem;
constexpr float kDt = 1.0f / 60;
const std::string kSource = KINHOLD_SOURCE_DIR;

// How a day's scenario test plays it: the script, the scene it starts on and the save it starts from.
struct Scenario {
    const char* activity;  // the day's Activity object, as its level file names it
    const char* script;    // under tests/scenarios
    const char* scene;
    bool freshSave;  // false: a save standing at the day, the days before it unlocked
    int coins;
    bool mobile;
    uint32_t seed;
};

// Kept in step with the tests/*_cli_test.sh that play these scripts.
constexpr Scenario kScenarios[] = {
    {"MorningAtHome", "flow/splash_to_level1.json", "Splash", true, 0, false, 1},
    {"OffToSchool", "day1/off_to_school.json", "LevelSelection", true, 0, true, 1},
    {"CityErrands", "city/day2_errands.json", "City", false, 250, false, 1},
    {"FirstDayAtWork", "office/first_day_at_work.json", "LevelSelection", true, 0, false, 1},
    {"BigMeeting", "office/big_meeting.json", "Office", false, 200, false, 1},
    {"GardenDay", "homedays/garden_day.json", "Home", false, 700, true, 1},
    {"FamilyDinner", "homedays/family_dinner.json", "Home", false, 700, true, 1},
    {"MovieNight", "homedays/movie_night.json", "Home", false, 700, true, 3},
    {"ParkRides", "park/day8_park.json", "City", false, 1150, false, 1},
    {"MallShopping", "mall/day9_shopping.json", "ShopingMall", false, 1850, false, 1},
    {"NightDrive", "night/day10_night_drive.json", "City", false, 1150, false, 1},
};

const Scenario* ScenarioFor(const std::string& activity) {
    for (const Scenario& s : kScenarios)
        if (activity == s.activity) return &s;
    return nullptr;
}

// A day of the level table and the level file that builds it.
struct Day {
    int index = 0;
    std::string place;
    std::string file;      // empty when the place has no level file for the day
    std::string activity;  // the level file's Activity object
};

// content/levels/<Place>/NN-*.json whose "index" is the day's.
Day FindDay(int index, const std::string& place) {
    Day day{index, place, {}, {}};
    char prefix[8];
    std::snprintf(prefix, sizeof prefix, "%02d-", index);
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(kSource + "/content/levels/" + place, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) != 0 || entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
        if (!doc.is_object() || doc.value("index", -1) != index || !doc["objects"].is_array()) continue;
        for (const auto& object : doc["objects"]) {
            if (!object.is_object() || !object["components"].is_array()) continue;
            for (const auto& component : object["components"])
                if (component.is_object() && component.value("type", "") == "Activity") {
                    day.file = entry.path().lexically_relative(kSource).string();
                    day.activity = object.value("name", "");
                    return day;
                }
        }
    }
    return day;
}

// A save at `index`: the days before it played and unlocked, with `coins`.
bool WriteSaveAt(const std::string& folder, int index, int coins) {
    kh::Engine::Options o;
    o.dataFolder = folder;
    o.contentRoot = kSource + "/content";
    kh::Engine engine(o);
    kh::GameData data;
    data.Activity = index;
    data.UnlockActivity = index;
    data.m_PlayerData->PlayerCoins = coins;
    for (int i = 0; i <= index && i < static_cast<int>(data.m_LevelsData.size()); ++i)
        data.m_LevelsData[static_cast<size_t>(i)]->Unlock = true;
    const bool saved = kh::SaveLoadData::SaveData(engine, data);
    kh::SaveLoadData::Flush(engine);
    return saved;
}

struct Row {
    const Day* day = nullptr;
    std::string how;      // the script played, or the segment
    std::string outcome;  // "completed", "played", or what went wrong
    std::vector<double> micros;
    std::vector<long> allocations;
};

// The day's Activity while it is in play: current in its ActivityManager, switched on, and the HUD's
// mission-complete panel not up.
struct PlayWatch {
    kh::Engine& engine;
    const std::string& name;
    kh::Activity* activity = nullptr;
    kh::SceneObject* complete = nullptr;
    bool ended = false;

    bool InPlay() {
        if (ended) return false;
        if (!activity) {
            kh::ActivityManager* manager = kh::ActivityManager::Instance(engine);
            kh::Activity* current = manager ? manager->currentActivity.get() : nullptr;
            if (!current || current->object().name != name || !current->object().activeInHierarchy()) return false;
            activity = current;
            complete = engine.FindByPath("HUD/MissionComplete");
            return true;
        }
        kh::ActivityManager* manager = kh::ActivityManager::Instance(engine);
        if (!manager || manager->currentActivity.get() != activity || !activity->object().activeInHierarchy() ||
            (complete && complete->activeInHierarchy()))
            ended = true;
        return !ended;
    }
};

// One measured frame.
void TimedFrame(kh::Engine& engine, Row& row) {
    const long before = bench::AllocationCount();
    const auto start = std::chrono::steady_clock::now();
    engine.Frame(kDt);
    const auto end = std::chrono::steady_clock::now();
    row.allocations.push_back(bench::AllocationCount() - before);
    row.micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
}

std::unique_ptr<kh::Engine> Start(const Day& day, const std::string& folder, const std::string& scene,
                                  const std::string& script, bool mobile, uint32_t seed, Row& row) {
    kh::RunOptions o;
    o.headless = true;
    o.dataDir = folder;
    o.contentRoot = kSource + "/content";
    o.scene = scene;
    o.seed = seed;
    o.mobile = mobile;
    o.inputScripts = {script};
    int rc = 0;
    auto engine = kh::StartEngine(o, rc, [](kh::Engine& e) { e.log().SetEcho(false); });
    if (!engine) row.outcome = "did not start (" + day.place + ")";
    return engine;
}

void PlayScenario(const Day& day, const Scenario& s, Row& row) {
    bench::ScratchFolder data("story-day");
    row.how = std::string("tests/scenarios/") + s.script;
    if (!s.freshSave && !WriteSaveAt(data.path(), day.index, s.coins)) {
        row.outcome = "no save";
        return;
    }
    auto engine = Start(day, data.path(), s.scene, kSource + "/" + row.how, s.mobile, s.seed, row);
    if (!engine) return;
    PlayWatch watch{*engine, day.activity};
    constexpr int kLimit = 60 * 60 * 20;  // twenty game minutes
    for (int f = 0; f < kLimit && !engine->quitRequested(); ++f) {
        if (watch.InPlay()) TimedFrame(*engine, row);
        else if (watch.ended) break;
        else engine->Frame(kDt);
    }
    if (!watch.activity) row.outcome = "never started";
    else row.outcome = watch.complete && watch.complete->activeInHierarchy() ? "completed" : "played";
}

// A day with no script of its own: started from a save at the day, its opening alert closed, then a
// minute at the stick in a slow circle (on foot, or at the wheel on a driving day).
void PlaySegment(const Day& day, Row& row) {
    bench::ScratchFolder data("story-day");
    row.how = "a minute of stick in a circle";
    if (!WriteSaveAt(data.path(), day.index, 1000)) {
        row.outcome = "no save";
        return;
    }
    auto engine = Start(day, data.path(), day.place, {}, true, 1, row);
    if (!engine) return;
    PlayWatch watch{*engine, day.activity};
    for (int f = 0; f < 600 && !watch.InPlay(); ++f) engine->Frame(kDt);
    if (!watch.activity) {
        row.outcome = "never started";
        return;
    }
    for (int f = 0; f < 120; ++f) engine->Frame(kDt);
    if (kh::SceneObject* ok = engine->FindByPath("HUD/Alert/Ok"))
        if (auto* button = ok->GetComponent<kh::Button>()) button->Press();
    kh::Input& input = engine->Service<kh::Input>();
    for (int f = 0; f < 3600 && watch.InPlay(); ++f) {
        input.SetVirtualAxis("Vertical", 0.6f, kh::InputSource::Script);
        input.SetVirtualAxis("Horizontal", 1, kh::InputSource::Script);
        TimedFrame(*engine, row);
    }
    row.outcome = watch.ended ? "ended early" : "played";
}

template <class T>
T Percentile(std::vector<T> values, double p) {
    if (values.empty()) return T{};
    const size_t i = std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size() - 1)));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(i), values.end());
    return values[i];
}

void PrintRow(const Row& r) {
    const Day& d = *r.day;
    if (d.file.empty()) {
        std::printf("%3d  %-15s %-12s %7s %9s %9s %9s %6s %8s %8s %7s  missing: no level file in content/levels/%s\n",
                    d.index, "-", d.place.c_str(), "-", "-", "-", "-", "-", "-", "-", "-", d.place.c_str());
        return;
    }
    if (r.micros.empty()) {
        std::printf("%3d  %-15s %-12s %7s %9s %9s %9s %6s %8s %8s %7s  %s (%s)\n", d.index, d.activity.c_str(),
                    d.place.c_str(), "0", "-", "-", "-", "-", "-", "-", "-", r.outcome.c_str(), r.how.c_str());
        return;
    }
    long total = 0, allocating = 0;
    for (long a : r.allocations) {
        total += a;
        allocating += a > 0;
    }
    const auto worst = std::max_element(r.micros.begin(), r.micros.end());
    std::printf("%3d  %-15s %-12s %7zu %9.1f %9.1f %9.1f %6td %8ld %8.2f %6.1f%%  %s (%s)\n", d.index,
                d.activity.c_str(), d.place.c_str(), r.micros.size(), Percentile(r.micros, 0.5),
                Percentile(r.micros, 0.99), *worst, worst - r.micros.begin(), Percentile(r.allocations, 0.5),
                static_cast<double>(total) / static_cast<double>(r.allocations.size()),
                100.0 * static_cast<double>(allocating) / static_cast<double>(r.allocations.size()), r.outcome.c_str(),
                r.how.c_str());
    std::fflush(stdout);
}

}  // namespace

// Arguments: day indices to play (all days when none); --segment plays every day by the stick
// segment, as a day without a script of its own is played.
int main(int argc, char** argv) {
    kh::UseGameTypes();
    const kh::GameData table;
    std::vector<int> only;
    bool segmentOnly = false;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--segment") segmentOnly = true;
        else only.push_back(std::atoi(argv[i]));
    }
    std::vector<Day> days;
    for (size_t i = 0; i < table.m_LevelsData.size(); ++i) {
        const int index = static_cast<int>(i);
        if (!only.empty() && std::find(only.begin(), only.end(), index) == only.end()) continue;
        const auto& level = table.m_LevelsData[i];
        days.push_back(FindDay(index, level ? level->LevelSceneName : std::string("?")));
    }
    std::printf(
        "Simulation frame of each day, headless (update, physics, animation, UI), frames while the day is in play\n");
    std::printf("%3s  %-15s %-12s %7s %9s %9s %9s %6s %8s %8s %7s  %s\n", "day", "activity", "place", "frames",
                "median us", "p99 us", "worst us", "at", "alloc/f", "alloc/f", "frames", "outcome (how it was played)");
    std::printf("%3s  %-15s %-12s %7s %9s %9s %9s %6s %8s %8s %7s\n", "", "", "", "", "", "", "", "frame", "median",
                "mean", "alloc");
    for (const Day& day : days) {
        Row row;
        row.day = &day;
        if (!day.file.empty()) {
            const Scenario* s = segmentOnly ? nullptr : ScenarioFor(day.activity);
            if (s) PlayScenario(day, *s, row);
            else PlaySegment(day, row);
        }
        PrintRow(row);
    }
    return 0;
}
