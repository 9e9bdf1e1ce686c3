// The game in a window: SDL2 for the window, input and sound, OpenGL ES 3.0 for drawing.
#pragma once
#include <string>

#include "app/Commands.h"

namespace kh {

// RunWindow's answer when no window could be opened (no display, no GL ES 3.0 context).
constexpr int kNoWindow = -1000;

// Plays until the window closes, the game quits, or --frames runs out; with --screenshot, draws
// that frame into the file and quits. kNoWindow, with `whyNot`, when no window opens.
int RunWindow(const RunOptions& options, std::string& whyNot);

}  // namespace kh
