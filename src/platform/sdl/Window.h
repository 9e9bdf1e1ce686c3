// The game in a window: SDL2 for the window, input and sound, OpenGL ES 3.0 for drawing.
#pragma once
#include <functional>
#include <memory>
#include <string>

namespace kh {

class Engine;

// RunWindow's answer when no window could be opened (no display, no GL ES 3.0 context).
constexpr int kNoWindow = -1000;

struct WindowOptions {
    std::string screenshot;  // draws frame `frames` (default 5) into this PNG, then quits
    int frames = -1;         // -1: until the game quits
    // > 0: plays this many frames as fast as they draw (fixed 1/60 s steps, no pacing), prints the
    // frames a second and the time a frame takes, then quits.
    int benchmarkFrames = 0;
    int width = 1280, height = 720;  // the window's size at the start
};

// Makes the engine once the window is up; `prepare` runs before its first scene loads (screen size,
// sound device). Null, with the exit code in `rc`, when the engine cannot start.
using EngineStarter = std::function<std::unique_ptr<Engine>(const std::function<void(Engine&)>& prepare, int& rc)>;

// Plays until the window closes, the game quits, or `frames` runs out; with a screenshot, draws
// that frame into the file and quits. kNoWindow, with `whyNot`, when no window opens.
int RunWindow(const WindowOptions& options, const EngineStarter& start, std::string& whyNot);

}  // namespace kh
