// A day of the story on the shipped content: its place loaded with the save pointing at the day, and
// its activity running. Shared by the content tests of the days and of their texts.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "game/activities/Activity.h"
#include "game/activities/ActivityManager.h"
#include "game/core/DataManager.h"
#include "game/core/GameData.h"
#include "support/StoryWorld.h"

namespace kh::story {

// The days by the names the story gives them, for naming test cases; the scene each is played in comes
// from the level table.
inline constexpr const char* kDayNames[kLevelCount] = {
    "MorningAtHome", "OffToSchool", "CityErrands", "FirstDayAtWork", "BigMeeting", "GardenDay",
    "FamilyDinner",  "MovieNight",  "ParkRides",   "MallShopping",   "NightDrive",
};

// content/levels/<scene>/NN-*.json for day `index`, or empty.
inline std::string LevelFile(const std::string& scene, int index) {
    const std::filesystem::path dir = std::filesystem::path(KINHOLD_SOURCE_DIR) / "content/levels" / scene;
    char prefix[4];
    std::snprintf(prefix, sizeof prefix, "%02d-", index);
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        if (entry.path().filename().string().starts_with(prefix) && entry.path().extension() == ".json")
            return entry.path().string();
    return {};
}

inline bool HasLevelFile(const std::string& scene, int index) { return !LevelFile(scene, index).empty(); }

// A day's scene loaded with its activity running, driven through the shipped content.
class DayRun {
public:
    explicit DayRun(int index) : index_(index), game_("day-" + std::to_string(index)) {}

    // Loads the day's place with the save pointing at it; the running activity, or null with a failure.
    Activity* Start() {
        Engine& engine = game_.engine();
        if (!game_.Load("Splash")) return nullptr;
        DataManager* dm = DataManager::Instance(engine);
        if (!dm || !dm->Data) {
            ADD_FAILURE() << "no save record after the splash";
            return nullptr;
        }
        dm->Data->Activity = index_;
        if (!game_.Load(dm->Data->m_LevelsData[index_]->LevelSceneName)) return nullptr;
        // The day's activity is the one the place's manager lists for its index, whatever its name.
        auto listed = [&](const ActivityManager& am, const Activity* a) {
            for (const ActivityDetails& d : am.Activity)
                if (d.Index == index_ && d.Activity.get() == a) return true;
            return false;
        };
        for (int f = 0; f < 240; ++f) {
            ActivityManager* am = ActivityManager::Instance(engine);
            Activity* a = am ? am->currentActivity.get() : nullptr;
            if (a && a->object().activeInHierarchy() && listed(*am, a)) return a;
            engine.Frame(kDt);
        }
        ADD_FAILURE() << "no activity of day " << index_ << " (" << kDayNames[index_] << ") started";
        return nullptr;
    }

    Engine& engine() { return game_.engine(); }
    void Seconds(float s) {
        for (int f = 0; f < static_cast<int>(s * 60); ++f) engine().Frame(kDt);
    }

private:
    int index_;
    ShippedGame game_;
};

}  // namespace kh::story
