// The program's commands: play headless, validate content, describe types, show or reset the save.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kh {

struct RunOptions {
    bool headless = false;
    std::string dataDir;      // as given; resolved by the command
    std::string contentRoot;  // resolved
    std::string scene = "Splash";
    int frames = -1;  // -1: until the game quits
    uint32_t seed = 1;
    std::vector<std::string> inputScripts;  // --input FILE...: played one after another
    std::string screenshot;  // --screenshot FILE: the window draws frame `frames` (default 5) into it, then quits
    bool mobile = false;     // --mobile: play as on a phone (touch drags turn the camera)
    bool navDebug = false;   // --nav-debug: draw the navigation mesh and the agents' routes
    // --window-size WxH: the window's size, and the screen a headless run lays its UI out for.
    int windowWidth = 1280, windowHeight = 720;
};

// "WxH" with both at least 1 and at most 16384; false for anything else.
bool ParseWindowSize(const std::string& text, int& width, int& height);

class Engine;

// The engine for a run of the game: data folder, input script and first scene ready; `prepare`
// runs before the scene loads (a window sets the screen size and the sound device there). Null,
// with the exit code in `rc` and the reason printed, when one of them fails.
std::unique_ptr<Engine> StartEngine(const RunOptions& options, int& rc,
                                    const std::function<void(Engine&)>& prepare = {});

// Where the shipped content lives: $KINHOLD_CONTENT, else content/ beside the build folder, else ./content.
std::string DefaultContentRoot();

// Bakes the navigation mesh of the place made of `scenes` into the content folder.
int BakeNavMesh(const std::string& contentRoot, const std::vector<std::string>& scenes);

// Plays without a window at exactly 60 frames a second of game time.
int RunGame(const RunOptions& options);
// What a machine without a display gets: the shipped flow script from the splash through the first
// level, headless, in a scratch data folder so the player's save is untouched.
int RunHeadlessDemo(const RunOptions& options);
int ValidateContent(const std::string& contentRoot);
// The registry's types as text or JSON, or with `schema` a JSON Schema of the files in `contentRoot`.
int PrintTypes(bool json, bool schema, const std::string& contentRoot);
int SaveShow(const std::string& dataDir);
int SaveReset(const std::string& dataDir);

}  // namespace kh
