/*
 * Funnels the three severity calls into one private write step that stores the line, hands it to
 * listeners, then echoes it. The search methods see only stored lines, so text written while
 * capture is off is not found. Nothing here locks, so calls must not overlap across threads.
 */
#include "engine/base/Log.h"

#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include "engine/base/Utf8.h"

namespace kh {

std::string CutForLog(std::string_view text, size_t limit) {
    if (text.size() <= limit) return std::string(text);  // no more bytes than characters allowed
    size_t chars = 0;
    size_t cut = text.size();
    // Runs to the end even after the cut is found, because the suffix gives the full count:
    // "abcde" with limit 3 cuts at byte 3 and yields "abc…(5 chars)".
    for (size_t i = 0; i < text.size(); i += DecodeUtf8(text, i).bytes) {
        if (chars == limit) cut = i;
        ++chars;
    }
    if (chars <= limit) return std::string(text);
    return std::string(text.substr(0, cut)) + "\u2026(" + std::to_string(chars) + " chars)";
}

Log::Log() = default;
Log::~Log() = default;

void Log::SetEcho(bool echo) {
    if (!echo) {
        echo_.reset();
        return;
    }
    if (echo_) return;
    auto sink = std::make_shared<spdlog::sinks::stdout_sink_st>();
    echo_ = std::make_shared<spdlog::logger>("kinhold", sink);
    echo_->set_pattern("%v");
    echo_->set_level(spdlog::level::info);
    echo_->flush_on(spdlog::level::info);
}

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

void Log::Write(LogLevel level, std::string_view text) {
    if (capture_) lines_.push_back({level, std::string(text)});
    // A listener must not add or remove listeners from its callback, as that would change the
    // vector during this loop.
    for (const Listener& listener : listeners_) listener.call(text);
    if (echo_) {
        auto echoLevel = level == LogLevel::Error     ? spdlog::level::err
                         : level == LogLevel::Warning ? spdlog::level::warn
                                                      : spdlog::level::info;
        // Passing the text as an argument keeps braces in it from being parsed as format fields.
        echo_->log(echoLevel, "{}", text);
    }
}

int Log::AddListener(std::function<void(std::string_view)> listener) {
    listeners_.push_back({nextListener_, std::move(listener)});
    // Ids count up from 1 and are not reused after removal.
    return nextListener_++;
}

void Log::RemoveListener(int id) {
    std::erase_if(listeners_, [id](const Listener& listener) { return listener.id == id; });
}

bool Log::Contains(std::string_view text) const { return Count(text) > 0; }

bool Log::ContainsSubstring(std::string_view text) const {
    for (const auto& line : lines_)
        if (line.text.find(text) != std::string::npos) return true;
    return false;
}

size_t Log::Count(std::string_view text) const {
    size_t n = 0;
    for (const auto& line : lines_)
        if (line.text == text) ++n;
    return n;
}

}  // namespace kh
