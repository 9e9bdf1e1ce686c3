// Kills a game that saves in a loop at seeded random moments, then starts it again, and checks
// each time that the save holds the last record the killed run finished saving (or the one it
// was saving), that nothing was taken for broken and that no temporary file is left behind.
//
//   save_crash_test [KILLS [SEED]]     the test (default 48 kills, seed 1)
//   save_crash_test --child FOLDER     one run of the game: saves one more coin after another
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "engine/scene/Engine.h"
#include "game/core/DataManager.h"
#include "game/core/GameTypes.h"

namespace {

namespace fs = std::filesystem;

kh::Engine::Options OptionsFor(const std::string& folder) {
    kh::Engine::Options o;
    o.dataFolder = folder;
    return o;
}

kh::DataManager* StartDataManager(kh::Engine& engine) {
    return engine.CreateObject("DataManager")->AddComponent<kh::DataManager>();
}

// The child: reports every balance whose save has returned on stdout, four bytes each.
int RunChild(const std::string& folder) {
    kh::UseGameTypes();
    kh::Engine engine(OptionsFor(folder));
    kh::DataManager* manager = StartDataManager(engine);
    for (;;) {
        manager->SetCoins(1, nullptr);
        const int32_t saved = manager->GetCoins();
        if (::write(STDOUT_FILENO, &saved, sizeof saved) != sizeof saved) return 1;
    }
}

struct Checked {
    bool ok = false;
    int32_t coins = -1;
    std::string problem;
};

// A start of the game on the folder, as the player's next launch would be.
Checked CheckStart(const std::string& folder) {
    Checked result;
    {
        kh::Engine engine(OptionsFor(folder));
        kh::DataManager* manager = StartDataManager(engine);
        if (!manager->Data) {
            result.problem = "no record after start";
            return result;
        }
        result.coins = manager->GetCoins();
        for (const auto& line : engine.log().Lines())
            if (line.text.find("could not be read") != std::string::npos ||
                line.text.find("cannot be opened") != std::string::npos ||
                line.text.find("Save recovery") != std::string::npos ||
                line.text.find("out of range") != std::string::npos)
                result.problem += "log: " + line.text + "; ";
    }
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("Kinhold.Data.tmp-", 0) == 0 || name.rfind("Kinhold.Data.bad-", 0) == 0)
            result.problem += "left behind: " + name + "; ";
    }
    result.ok = result.problem.empty();
    return result;
}

int RunTest(int kills, unsigned seed, const char* self) {
    kh::UseGameTypes();
    char pattern[] = "/tmp/kinhold-save-crash-XXXXXX";
    if (!::mkdtemp(pattern)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string folder = pattern;
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayMs(1, 30);
    int32_t floor = 0;  // the save may never go below this again
    int failures = 0, inFlight = 0;
    size_t savesAcknowledged = 0;
    const auto began = std::chrono::steady_clock::now();

    for (int kill = 1; kill <= kills; ++kill) {
        int out[2];
        if (::pipe(out) != 0) {
            std::perror("pipe");
            return 1;
        }
        const pid_t child = ::fork();
        if (child < 0) {
            std::perror("fork");
            return 1;
        }
        if (child == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::close(out[0]);
            ::close(out[1]);
            ::execl(self, self, "--child", folder.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);

        int32_t acknowledged = -1;
        unsigned char buffer[4096];
        size_t pending = 0;  // bytes of a balance not complete yet
        auto drain = [&](int timeoutMs) {
            pollfd p{out[0], POLLIN, 0};
            if (::poll(&p, 1, timeoutMs) <= 0) return false;
            const ssize_t got = ::read(out[0], buffer + pending, sizeof buffer - pending);
            if (got <= 0) return false;
            pending += static_cast<size_t>(got);
            const size_t whole = pending / 4 * 4;
            if (whole > 0) {
                std::memcpy(&acknowledged, buffer + whole - 4, 4);
                savesAcknowledged += whole / 4;
            }
            std::memmove(buffer, buffer + whole, pending - whole);
            pending -= whole;
            return true;
        };
        // Wait for the first save so that every kill lands while saving, then a random while.
        const auto start = std::chrono::steady_clock::now();
        while (acknowledged < 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) drain(100);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs(random));
        while (std::chrono::steady_clock::now() < deadline) drain(1);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        while (drain(0)) {}
        ::close(out[0]);

        const Checked check = CheckStart(folder);
        std::string verdict;
        if (acknowledged < 0) verdict = "the game never saved";
        else if (!check.ok) verdict = check.problem;
        else if (check.coins < acknowledged) verdict = "older than the last finished save";
        else if (check.coins > acknowledged + 1) verdict = "newer than any save made";
        else if (check.coins < floor) verdict = "older than an earlier check";
        if (!verdict.empty()) {
            ++failures;
            std::printf("kill %d: FAIL: %s (acknowledged %d, found %d)\n", kill, verdict.c_str(), acknowledged,
                        check.coins);
        }
        if (check.coins == acknowledged + 1) ++inFlight;
        floor = std::max(floor, check.coins);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::printf("%d kills, %zu saves acknowledged, %d found the save in flight, %d failed, %.1f s (seed %u)\n", kills,
                savesAcknowledged, inFlight, failures, seconds, seed);
    std::error_code ec;
    if (failures == 0) fs::remove_all(folder, ec);
    else std::printf("data folder kept: %s\n", folder.c_str());
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--child") return RunChild(argv[2]);
    const int kills = argc > 1 ? std::atoi(argv[1]) : 48;
    const unsigned seed = argc > 2 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)) : 1u;
    return RunTest(kills, seed, "/proc/self/exe");
}
