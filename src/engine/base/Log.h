// The engine log: plain text lines, echoed to stdout when asked, and captured for tests.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace spdlog {
class logger;
}

namespace kh {

// Text from content, scripts or the command line (a name, a path) as an error or log line quotes
// it: whole up to `limit` characters, else its first `limit` characters and "…(N chars)" with its
// full length. Cuts fall between whole UTF-8 characters; a broken byte counts as one character.
std::string CutForLog(std::string_view text, size_t limit = 80);

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    Log();
    ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    // Print every line to standard output exactly as written.
    void SetEcho(bool echo);
    // Keep lines in memory (on by default); tests read them back.
    void SetCapture(bool capture) { capture_ = capture; }

    void Info(std::string_view text);
    void Warning(std::string_view text);
    void Error(std::string_view text);

    const std::vector<LogLine>& Lines() const { return lines_; }
    bool Contains(std::string_view text) const;           // any line equal to text
    bool ContainsSubstring(std::string_view text) const;  // any line containing text
    size_t Count(std::string_view text) const;            // lines equal to text
    void Clear() { lines_.clear(); }

    // Called with every line as it is written, whether lines are captured or not. A listener must
    // not write to the log itself.
    int AddListener(std::function<void(std::string_view)> listener);
    void RemoveListener(int id);

private:
    void Write(LogLevel level, std::string_view text);

    std::shared_ptr<spdlog::logger> echo_;
    bool capture_ = true;
    std::vector<LogLine> lines_;
    struct Listener {
        int id;
        std::function<void(std::string_view)> call;
    };
    std::vector<Listener> listeners_;
    int nextListener_ = 1;
};

}  // namespace kh
