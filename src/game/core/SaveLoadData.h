// Writing the game record to the save file in the persistent data folder and reading it back.
#pragma once
#include <memory>
#include <string>

#include "engine/base/FileIO.h"
#include "game/core/GameData.h"

namespace kh {

class Engine;

class SaveLoadData {
public:
    SaveLoadData() = delete;

    // The path is the data folder followed directly by this name (it carries the separator).
    static constexpr const char* fileName = "/Kinhold.Data";
    static std::string FilePath(Engine& engine);

    // Rewrites the whole file, crash-safe: the new record is complete in a temp file beside the
    // save when this returns, and the disk sync and rename follow off the caller's thread; the
    // next LoadData, and the next start after a kill, read it. False (with an error line) when
    // the file could not be written, or may not be this run (KeepFileUntouched).
    static bool SaveData(Engine& engine, const GameData& data);
    // The newest saved record, or null: "No File Found" when there is none; otherwise `reason`
    // says why it was not a usable record and `problem` whether the bytes were the trouble
    // (None or TooLarge: they are not a record) or the file could not be read at all. Values out
    // of range are replaced by the record's defaults, with a warning line.
    static std::shared_ptr<GameData> LoadData(Engine& engine, std::string* reason = nullptr,
                                              ReadProblem* problem = nullptr);
    static bool FileCheck(Engine& engine);
    // Deletes the file and then clears the preferences store; "No File Found" when there is none.
    static void RemoveData(Engine& engine);

    // At start-up, before the first load: completes a save that a kill interrupted after its
    // temp file was written, and removes the temp files of older interrupted saves.
    static void RecoverInterruptedSave(Engine& engine);
    // Every later SaveData of this run fails: the file is there but could not be read.
    static void KeepFileUntouched(Engine& engine);
    // Blocks until the pending save is on disk.
    static void Flush(Engine& engine);
};

}  // namespace kh
