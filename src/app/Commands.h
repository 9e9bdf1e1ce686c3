// The program's commands: play headless, validate content, describe types, show or reset the save.
#pragma once
#include <cstdint>
#include <string>

namespace kh {

struct RunOptions {
    bool headless = false;
    std::string dataDir;     // as given; resolved by the command
    std::string contentRoot; // resolved
    std::string scene = "Splash";
    int frames = -1;         // -1: until the game quits
    uint32_t seed = 1;
    std::string inputScript; // --input FILE
};

// Where the shipped content lives: $KINHOLD_CONTENT, else content/ beside the build folder, else ./content.
std::string DefaultContentRoot();

int RunGame(const RunOptions& options);
int ValidateContent(const std::string& contentRoot);
int PrintTypes(bool json);
int SaveShow(const std::string& dataDir);
int SaveReset(const std::string& dataDir);

}  // namespace kh
