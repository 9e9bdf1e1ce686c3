// The save file's state for one run: its writer, and whether this run may write the file.
#pragma once
#include "engine/base/DeferredFileWriter.h"

namespace kh {

class Engine;
class Log;

class SaveFileState {
public:
    explicit SaveFileState(Engine& engine);
    // Waits for the pending save, so that leaving the game never drops one.
    ~SaveFileState();
    SaveFileState(const SaveFileState&) = delete;
    SaveFileState& operator=(const SaveFileState&) = delete;

    DeferredFileWriter& writer() { return writer_; }
    // Logs the commits that failed on the writer thread since the last call.
    void ReportFailures();

    // Set when the file exists but could not be read: writing would replace a save this run
    // knows nothing about, so no save is written until the next start.
    bool keepFileUntouched = false;

private:
    Log& log_;
    DeferredFileWriter writer_;
};

}  // namespace kh
