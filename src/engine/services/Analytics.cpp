// Screen views written to the log and appended to the data folder's analytics file.
#include "engine/services/Analytics.h"

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

#include "engine/scene/Engine.h"

namespace kh {

// Turns each screen view into a log line and then a JSON record appended to a file that is opened
// on the first view. ScreenView logs first, so a file problem cannot cost the log line, and
// failures of opening, writing or building the record meet in Fail. The ordered JSON type keeps
// the keys in the order they are set here.
std::string ScreenViewLine(std::string_view name, int frame) {
    nlohmann::ordered_json record;
    record["event"] = "screen_view";
    record["name"] = std::string(name);
    record["frame"] = frame;
    return record.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

FileAnalyticsSink::FileAnalyticsSink(Engine& engine) : engine_(engine) {
    if (!engine.persistentDataPath().empty()) path_ = engine.persistentDataPath() + "/" + kFileName;
}

FileAnalyticsSink::~FileAnalyticsSink() {
    if (file_) std::fclose(file_);
}

void FileAnalyticsSink::Fail(const std::string& why) {
    // The flag is never cleared, so only the first failure is logged, and EnsureOpen will not try
    // to open the file again.
    if (failed_) return;
    failed_ = true;
    engine_.log().Error("Analytics: " + why + "; screen views go to the log only");
}

bool FileAnalyticsSink::EnsureOpen() {
    if (file_) return true;
    if (path_.empty() || failed_) return false;
    // "e": the file is not handed to programs the game starts.
    file_ = std::fopen(path_.c_str(), "ae");
    if (!file_) Fail("cannot open " + path_ + ": " + std::strerror(errno));
    return file_ != nullptr;
}

void FileAnalyticsSink::ScreenView(std::string_view name) {
    try {
        engine_.log().Info("Screen view: " + std::string(name));
        if (!EnsureOpen()) return;
        std::string line = ScreenViewLine(name, engine_.time().frameCount);
        line += '\n';
        // Flushing each line brings write errors out here instead of at some later view.
        if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fflush(file_) != 0) {
            // The message is built before fclose, which may change errno.
            Fail("cannot write " + path_ + ": " + std::strerror(errno));
            std::fclose(file_);
            file_ = nullptr;
        }
    } catch (const std::exception& e) {
        Fail(std::string("screen view not recorded: ") + e.what());
    }
}

}  // namespace kh
