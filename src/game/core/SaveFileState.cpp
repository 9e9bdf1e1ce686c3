/*
 * Logs failed save commits; on destruction it flushes the writer first, so that a failure of the
 * last commit is reported too.
 */
#include "game/core/SaveFileState.h"

#include "engine/base/Log.h"
#include "engine/scene/Engine.h"

namespace kh {

SaveFileState::SaveFileState(Engine& engine) : log_(engine.log()) {}

SaveFileState::~SaveFileState() {
    writer_.Flush();
    ReportFailures();
}

void SaveFileState::ReportFailures() {
    for (const std::string& failure : writer_.TakeFailures()) log_.Error("Save failed: " + failure);
}

}  // namespace kh
