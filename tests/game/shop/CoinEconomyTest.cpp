// The coin economy as the content sets it: what the eleven days pay against what the hats cost.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/core/GameData.h"

namespace kh {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

const fs::path kLevels = fs::path(KINHOLD_SOURCE_DIR) / "content/levels";
constexpr int kMallDay = 9;
// A day whose level file is not written yet counts what it is planned to pay.
constexpr int kUnwrittenDayReward = 300;
// The most a day can pay: its reward, and the double-reward button adds twice that again (the panel
// shows "X" twice the reward, the balance gains three times).
constexpr int kMostADayPays = 3;

json ReadJson(const fs::path& path) {
    std::ifstream in(path);
    return json::parse(in);
}

// The fields of the first component of `type` among the level's objects and their children.
const json* FindComponent(const json& objects, const std::string& type) {
    static const json kNone = json::array();
    auto list = [](const json& object, const char* key) -> const json& {
        auto it = object.find(key);
        return it != object.end() && it->is_array() ? *it : kNone;
    };
    for (const json& object : objects) {
        for (const json& component : list(object, "components"))
            if (component.value("type", "") == type && component.contains("fields")) return &component.at("fields");
        if (const json* found = FindComponent(list(object, "children"), type)) return found;
    }
    return nullptr;
}

struct Economy {
    std::map<int, fs::path> levelFiles;  // by level index
    std::vector<int> reward;             // by level index
    std::vector<int> hatPrices;
};

Economy Read() {
    Economy e;
    for (const auto& place : fs::directory_iterator(kLevels))
        for (const auto& file : fs::directory_iterator(place.path()))
            if (file.path().extension() == ".json")
                e.levelFiles[ReadJson(file.path()).at("index").get<int>()] = file.path();
    e.reward.assign(kLevelCount, kUnwrittenDayReward);
    for (const auto& [index, path] : e.levelFiles) {
        const json level = ReadJson(path);
        const json* activity = FindComponent(level.at("objects"), "Activity");
        EXPECT_NE(activity, nullptr) << path;
        if (activity && index >= 0 && index < int(kLevelCount)) e.reward[size_t(index)] = activity->value("Cash", 0);
    }
    if (auto mall = e.levelFiles.find(kMallDay); mall != e.levelFiles.end()) {
        const json level = ReadJson(mall->second);
        if (const json* hats = FindComponent(level.at("objects"), "HatsDetails"))
            e.hatPrices = hats->at("ProductPrice").get<std::vector<int>>();
    }
    return e;
}

TEST(CoinEconomy, TheStoryPaysForSomeHatsButNeverAllOfThemEvenWithEveryDoubleReward) {
    const Economy e = Read();
    ASSERT_FALSE(e.hatPrices.empty()) << "the mall day's hat counter has its prices";
    for (size_t day = 0; day < kLevelCount; ++day) EXPECT_GT(e.reward[day], 0) << "day " << day << " pays";
    const int story = std::accumulate(e.reward.begin(), e.reward.end(), 0);
    const int allHats = std::accumulate(e.hatPrices.begin(), e.hatPrices.end(), 0);
    const int cheapest = *std::min_element(e.hatPrices.begin(), e.hatPrices.end());
    EXPECT_GE(story, cheapest) << "the whole story buys at least one hat";
    EXPECT_LT(kMostADayPays * story, allHats)
        << "with the double reward every day the story pays " << kMostADayPays * story
        << ", which must not buy every hat (" << allHats << ")";
}

TEST(CoinEconomy, HatPricesRiseFromTheCheapestToTheDearest) {
    const Economy e = Read();
    ASSERT_GE(e.hatPrices.size(), 2u);
    for (size_t i = 1; i < e.hatPrices.size(); ++i)
        EXPECT_LT(e.hatPrices[i - 1], e.hatPrices[i]) << "hat " << i << " costs more than hat " << i - 1;
}

// The counter lets nobody leave without a hat, and it is the only place the mall takes coins (the
// suit, the necklace and the treat cost none): what the days before pay, undoubled, buys one.
TEST(CoinEconomy, TheMallDaysHatIsAffordableFromTheDaysBeforeWithoutTheDoubleReward) {
    const Economy e = Read();
    ASSERT_FALSE(e.hatPrices.empty());
    const int before = std::accumulate(e.reward.begin(), e.reward.begin() + kMallDay, 0);
    EXPECT_GE(before, *std::min_element(e.hatPrices.begin(), e.hatPrices.end()));
    for (int day = 0; day < kMallDay; ++day) EXPECT_TRUE(e.levelFiles.count(day)) << "day " << day << " is written";
}

}  // namespace
}  // namespace kh
