// Opens web addresses with the platform's opener program, started directly (no shell) and never waited for in a frame.
#pragma once
#include <sys/types.h>
#include <string>
#include <string_view>
#include <vector>

namespace kh {

class Engine;
class Log;

// An engine service: engine.Service<UrlOpener>(). Only http:// and https:// addresses made of
// printable ASCII without spaces are opened, as `<command> <address>`; anything else is refused
// with a log line saying why. The command defaults to xdg-open; tests point it at a recorder.
class UrlOpener {
public:
    static constexpr const char* kDefaultCommand = "xdg-open";
    static constexpr size_t kMaxAddressLength = 2048;

    explicit UrlOpener(Engine& engine);
    ~UrlOpener();
    UrlOpener(const UrlOpener&) = delete;
    UrlOpener& operator=(const UrlOpener&) = delete;

    // The program run to open an address: a name looked up on PATH, or a path.
    void SetCommand(std::string command) { command_ = std::move(command); }
    const std::string& command() const { return command_; }
    // Headless runs play without a person at the screen: an allowed address is only logged.
    void SetLogOnly(bool logOnly) { logOnly_ = logOnly; }

    // Why `address` may not be opened, or "" when it may.
    static std::string Refusal(std::string_view address);

    // Starts the opener; false (with a log line) when the address is refused or the opener
    // cannot be started. The opener runs on its own; it is reaped at the end of a later frame.
    bool Open(std::string_view address);

    // Collects openers that have finished, without waiting.
    void ReapFinished();
    // Waits up to `seconds` for every opener started so far to finish; true when none is left.
    bool WaitForAll(double seconds);
    size_t running() const { return children_.size(); }

private:
    Log& log_;
    std::string command_ = kDefaultCommand;
    bool logOnly_ = false;
    std::vector<pid_t> children_;
};

}  // namespace kh
