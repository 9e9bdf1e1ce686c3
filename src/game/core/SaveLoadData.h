// Writing the game record to the save file in the persistent data folder and reading it back.
#pragma once
#include <memory>
#include <string>

#include "game/core/GameData.h"

namespace kh {

class Engine;

class SaveLoadData {
public:
    SaveLoadData() = delete;

    // The path is the data folder followed directly by this name (it carries the separator).
    static constexpr const char* fileName = "/Kinhold.Data";
    static std::string FilePath(Engine& engine);

    // Rewrites the whole file. The write is crash-safe: the old file stays until the new one is
    // complete on disk. False (with an error line) when the file could not be written.
    static bool SaveData(Engine& engine, const GameData& data);
    // The saved record, or null: "No File Found" when there is no file; otherwise `reason` says
    // why the file was not a usable record.
    static std::shared_ptr<GameData> LoadData(Engine& engine, std::string* reason = nullptr);
    static bool FileCheck(Engine& engine);
    // Deletes the file and then clears the preferences store; "No File Found" when there is none.
    static void RemoveData(Engine& engine);
};

}  // namespace kh
