// Starting the address opener with posix_spawnp and an argument list, and reaping it later.
#include "engine/services/UrlOpener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "engine/scene/Engine.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

// Checks a web address, starts the opener program on it as a child process and keeps the process
// id until the child is reaped. Open runs Refusal before anything is spawned, and ReapFinished
// clears the list from Open, the end-of-frame system, WaitForAll and the destructor. The opener
// inherits the game's environment through this variable.
extern char** environ;

namespace kh {

namespace {

// Only the text is lowered, so the prefix must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

}  // namespace

UrlOpener::UrlOpener(Engine& engine) : log_(engine.log()) {
    // The callback holds this object's address, so the object must last as long as the engine runs
    // frames.
    engine.AddSystem(Phase::EndOfFrame, [this](Engine&) {
        if (!children_.empty()) ReapFinished();
    });
}

// An opener still running when the engine goes is left to finish on its own.
UrlOpener::~UrlOpener() { ReapFinished(); }

std::string UrlOpener::Refusal(std::string_view address) {
    if (address.empty()) return "the address is empty";
    if (address.size() > kMaxAddressLength)
        return "the address is longer than " + std::to_string(kMaxAddressLength) + " characters";
    // Read as unsigned, bytes above 0x7f stay positive; as a signed char they would fall under the
    // control character test.
    for (unsigned char c : address) {
        if (c < 0x20 || c == 0x7f) return "the address holds a control character";
        if (c == ' ') return "the address holds a space";
        if (c > 0x7f) return "the address holds a character that is not plain ASCII (percent-encode it)";
    }
    size_t rest = 0;
    if (StartsWithNoCase(address, "https://")) rest = 8;
    else if (StartsWithNoCase(address, "http://")) rest = 7;
    else return "only http:// and https:// addresses are opened";
    if (address.size() == rest || address[rest] == '/') return "the address names no host";
    return "";
}

bool UrlOpener::Open(std::string_view address) {
    ReapFinished();
    if (std::string why = Refusal(address); !why.empty()) {
        log_.Warning("Open address refused: " + why);
        return false;
    }
    if (logOnly_) {
        log_.Info("Opening " + std::string(address) + " (headless: not opened)");
        return true;
    }
#ifdef __EMSCRIPTEN__
    // A page starts no programs: the browser opens the address in a new tab. The node build has no
    // browser and no programs to start.
    const int opened = EM_ASM_INT(
        {
            if (typeof window == 'undefined') return 0;
            window.open(UTF8ToString($0), '_blank', 'noopener');
            return 1;
        },
        std::string(address).c_str());
    if (!opened) {
        log_.Warning("Open address: no browser to open " + std::string(address) + " in");
        return false;
    }
    log_.Info("Opening " + std::string(address));
    return true;
#else
    if (command_.empty()) {
        log_.Error("Open address: no opener command is set");
        return false;
    }

    // argv for the opener: the address is one argument and never passes through a shell.
    std::string url(address);
    char* argv[] = {command_.data(), url.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The opener has nothing to read from the game's terminal.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, command_.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        log_.Error("Open address: cannot start '" + command_ + "': " + std::strerror(rc));
        return false;
    }
    children_.push_back(pid);
    log_.Info("Opening " + url);
    return true;
#endif
}

void UrlOpener::ReapFinished() {
    for (size_t i = 0; i < children_.size();) {
        int status = 0;
        const pid_t waited = ::waitpid(children_[i], &status, WNOHANG);
        // Zero means the child is still running; an interrupted call is tried again on the next
        // pass.
        if (waited == 0 || (waited < 0 && errno == EINTR)) {
            ++i;
            continue;
        }
        // Finished, or no longer ours to wait for (ECHILD).
        if (waited > 0 && WIFEXITED(status) && WEXITSTATUS(status) != 0)
            log_.Warning("Open address: the opener exited with status " + std::to_string(WEXITSTATUS(status)));
        // The last entry fills the gap and i stays put, so that entry is checked next: {A,B,C}
        // with A finished becomes {C,B}, still at index 0.
        children_[i] = children_.back();
        children_.pop_back();
    }
}

bool UrlOpener::WaitForAll(double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        // Reaping comes before the deadline test, so even a wait of 0 seconds makes one pass.
        ReapFinished();
        if (children_.empty()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

}  // namespace kh
