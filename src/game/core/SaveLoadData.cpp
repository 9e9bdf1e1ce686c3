// The save file: crash-safe writes, and reads that treat the file as untrusted input.
#include "game/core/SaveLoadData.h"

#include "engine/base/FileIO.h"
#include "engine/base/PrefsStore.h"
#include "engine/scene/Engine.h"

namespace kh {

namespace {
// The record is a few hundred bytes; anything far larger is not ours.
constexpr size_t kMaxSaveBytes = 1u << 20;
}  // namespace

std::string SaveLoadData::FilePath(Engine& engine) { return engine.persistentDataPath() + fileName; }

// The record is encoded in memory before the file is touched. A failure is logged here, so callers
// only need the result.
bool SaveLoadData::SaveData(Engine& engine, const GameData& data) {
    std::vector<uint8_t> bytes = EncodeGameData(data);
    std::string error;
    if (!WriteFileAtomic(FilePath(engine), bytes, error)) {
        engine.log().Error("Save failed: " + error);
        return false;
    }
    return true;
}

// Null has three causes: no file, a failed read, or bytes that do not decode. Only the first is
// logged here; the other two are reported through reason alone, so a caller that passes none
// cannot tell them apart.
std::shared_ptr<GameData> SaveLoadData::LoadData(Engine& engine, std::string* reason) {
    const std::string path = FilePath(engine);
    if (!FileExists(path)) {
        engine.log().Error("No File Found");
        if (reason) *reason = "no file";
        return nullptr;
    }
    std::string error;
    auto bytes = ReadFileBytes(path, kMaxSaveBytes, error);
    if (!bytes) {
        if (reason) *reason = error;
        return nullptr;
    }
    auto data = DecodeGameData(*bytes, error);
    // On success reason is left as it was, so test the returned pointer, not the text.
    if (!data && reason) *reason = error;
    return data;
}

// Tells only that the file exists; LoadData may still return null for it.
bool SaveLoadData::FileCheck(Engine& engine) { return FileExists(FilePath(engine)); }

void SaveLoadData::RemoveData(Engine& engine) {
    const std::string path = FilePath(engine);
    if (!FileExists(path)) {
        engine.log().Error("No File Found");
        return;
    }
    std::string error;
    // Returning here keeps the preferences whenever the save file could not be deleted.
    if (!RemoveFile(path, error)) {
        engine.log().Error("Could not delete the save file: " + error);
        return;
    }
    // Clears the whole store, including the menu's "Mode" and "POP" values.
    engine.prefs().DeleteAll();
}

}  // namespace kh
