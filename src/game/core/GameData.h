// The saved game record and its mapping onto the object-graph save format.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace kh {

// Class and member names below are written into save files and used by scenes: do not rename.
struct PlayerData {
    int32_t PlayerCoins;
    int32_t PlayerXP;
    PlayerData(int32_t Coins, int32_t XP);
};

struct LevelData {
    std::string LevelSceneName;
    bool Unlock;
    LevelData(std::string sceneName, bool isUnlock);
};

// Levels are indexed 0..kLevelCount-1 throughout the game.
inline constexpr size_t kLevelCount = 11;

struct GameData {
    int32_t Activity = 0;
    int32_t UnlockActivity = 0;
    std::shared_ptr<PlayerData> m_PlayerData;
    std::vector<std::shared_ptr<LevelData>> m_LevelsData;
    bool TaskGenerateFirstTime = false;
    // A new game: no coins or XP, only the first level unlocked.
    GameData();
};

// Never fails; a record the game could not use (null player, wrong level count) is written as
// it is and refused by DecodeGameData.
std::vector<uint8_t> EncodeGameData(const GameData& data);

// Null with a reason when the bytes are not a usable record. Level entries that share one
// record in the file share one LevelData here. A value the game cannot use (a negative balance,
// an `Activity` or `UnlockActivity` that is not a level index) is read as a new game's value,
// and when `repairs` is given a line saying so is added to it.
std::shared_ptr<GameData> DecodeGameData(std::span<const uint8_t> bytes, std::string& error,
                                         std::vector<std::string>* repairs = nullptr);

// `balance` plus `change`, held within 0..INT32_MAX instead of wrapping around.
int32_t AddCoins(int32_t balance, int64_t change);

nlohmann::ordered_json GameDataToJson(const GameData& data);

}  // namespace kh
