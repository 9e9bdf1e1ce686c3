// The analytics sink the game installs: screen views go to the log and, one JSON object a line, to a file in the data
// folder.
#pragma once
#include <cstdio>
#include <string>
#include <string_view>

#include "engine/scene/Ads.h"

namespace kh {

class Engine;

// Install with engine.SetAnalytics(std::make_unique<FileAnalyticsSink>(engine)). Each view writes
// "Screen view: <name>" to the log and {"event":"screen_view","name":...,"frame":...} as one line
// of <data folder>/analytics.jsonl. With no data folder (tests in memory) only the log line is
// written. Never throws: a file that cannot be opened or written is reported once, and views go
// on reaching the log.
class FileAnalyticsSink : public AnalyticsSink {
public:
    static constexpr const char* kFileName = "analytics.jsonl";

    explicit FileAnalyticsSink(Engine& engine);
    ~FileAnalyticsSink() override;
    FileAnalyticsSink(const FileAnalyticsSink&) = delete;
    FileAnalyticsSink& operator=(const FileAnalyticsSink&) = delete;

    void ScreenView(std::string_view name) override;

    // The file the views go to; "" when there is no data folder.
    const std::string& path() const { return path_; }

private:
    bool EnsureOpen();
    void Fail(const std::string& why);

    Engine& engine_;
    std::string path_;
    std::FILE* file_ = nullptr;
    bool failed_ = false;
};

// The JSON line of one screen view, without its newline. Bytes that are not UTF-8 become U+FFFD.
std::string ScreenViewLine(std::string_view name, int frame);

}  // namespace kh
