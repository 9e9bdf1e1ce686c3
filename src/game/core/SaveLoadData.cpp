// The save file: crash-safe writes, and reads that treat the file as untrusted input.
#include "game/core/SaveLoadData.h"

#include "engine/base/FileIO.h"
#include "engine/base/PrefsStore.h"
#include "engine/scene/Engine.h"
#include "game/core/SaveFileState.h"

namespace kh {

namespace {
// The record is a few hundred bytes; anything far larger is not ours.
constexpr size_t kMaxSaveBytes = 1u << 20;

// Commits fail on the writer thread, where no caller is waiting for the result, so each access
// through here first logs the failures gathered since the last one.
SaveFileState& State(Engine& engine) {
    SaveFileState& state = engine.Service<SaveFileState>();
    state.ReportFailures();
    return state;
}
}  // namespace

std::string SaveLoadData::FilePath(Engine& engine) { return engine.persistentDataPath() + fileName; }

bool SaveLoadData::SaveData(Engine& engine, const GameData& data) {
    SaveFileState& state = State(engine);
    // Checked before anything is encoded or written; this refusal adds no log line of its own.
    if (state.keepFileUntouched) return false;
    std::vector<uint8_t> bytes = EncodeGameData(data);
    std::string error;
    if (!state.writer().Write(FilePath(engine), bytes, error)) {
        engine.log().Error("Save failed: " + error);
        return false;
    }
    return true;
}

std::shared_ptr<GameData> SaveLoadData::LoadData(Engine& engine, std::string* reason, ReadProblem* problem) {
    const std::string path = FilePath(engine);
    // Set up front for the early return below; once a read is attempted, its own result replaces
    // this value.
    if (problem) *problem = ReadProblem::Missing;
    if (!FileCheck(engine)) {
        engine.log().Error("No File Found");
        if (reason) *reason = "no file";
        return nullptr;
    }
    std::string error;
    ReadProblem readProblem;
    // Goes through the writer rather than straight to the file, since FileCheck also accepts a
    // save that is still pending and may have no file at the final path yet.
    auto bytes = State(engine).writer().Read(path, kMaxSaveBytes, error, readProblem);
    if (problem) *problem = readProblem;
    if (!bytes) {
        if (reason) *reason = error;
        return nullptr;
    }
    std::vector<std::string> repairs;
    auto data = DecodeGameData(*bytes, error, &repairs);
    // A record that fails to decode leaves `problem` as the read set it, which is how a caller
    // tells bad content from a file that could not be read.
    if (!data && reason) *reason = error;
    for (const std::string& repair : repairs) engine.log().Warning("The save file's " + repair);
    return data;
}

bool SaveLoadData::FileCheck(Engine& engine) {
    const std::string path = FilePath(engine);
    // A first save may exist only as a pending write, so looking at the disk alone would miss it.
    return FileExists(path) || State(engine).writer().HasPending(path);
}

void SaveLoadData::RemoveData(Engine& engine) {
    const std::string path = FilePath(engine);
    if (!FileCheck(engine)) {
        engine.log().Error("No File Found");
        return;
    }
    Flush(engine);  // a pending save must not bring the file back after it is deleted
    std::string error;
    if (!RemoveFile(path, error)) {
        engine.log().Error("Could not delete the save file: " + error);
        return;
    }
    // Reached only once the file is gone: if the deletion fails, the preferences stay as well, so
    // the two are not left half cleared.
    engine.prefs().DeleteAll();
}

void SaveLoadData::RecoverInterruptedSave(Engine& engine) {
    const std::string path = FilePath(engine);
    // Temp files of this run's own saves are not leftovers.
    if (State(engine).writer().HasPending(path)) Flush(engine);
    // The callback judges candidate bytes by the same decoder LoadData uses, so whatever it
    // accepts can also be loaded; values the decoder repairs do not count against it.
    const RecoveredWrites done = RecoverInterruptedWrites(path, kMaxSaveBytes, [](std::span<const uint8_t> bytes) {
        std::string error;
        return DecodeGameData(bytes, error) != nullptr;
    });
    if (!done.movedAside.empty()) engine.log().Error("The save file could not be read; kept as " + done.movedAside);
    if (!done.adopted.empty()) engine.log().Info("Completed the save that was interrupted: " + done.adopted);
    if (done.removed > 0)
        engine.log().Info("Removed " + std::to_string(done.removed) + " temporary save file(s) of interrupted saves");
    for (const std::string& error : done.errors) engine.log().Error("Save recovery: " + error);
}

void SaveLoadData::KeepFileUntouched(Engine& engine) { State(engine).keepFileUntouched = true; }

void SaveLoadData::Flush(Engine& engine) {
    // Fetches the service directly instead of through State, because the report has to follow the
    // flush to include commits that fail during it.
    SaveFileState& state = engine.Service<SaveFileState>();
    state.writer().Flush();
    state.ReportFailures();
}

}  // namespace kh
