// Input scripts: timed input actions read from JSON and played into the Input service, for headless runs.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Math.h"
#include "engine/input/Input.h"

namespace kh {

class Engine;

// One action of a script, checked and ready to play. docs/input-scripts.md describes the format.
struct InputAction {
    enum class Kind : uint8_t { Axis, Button, Key, Tap, Touch, Swipe, Text, Probe, Log, Wait, Quit };
    enum class State : uint8_t { Press, Down, Up, Move, Cancel };

    Kind kind = Kind::Log;
    int index = 0;   // position in the file, for messages
    double at = -1;  // start in seconds of the script clock, or -1 when `frame` is used
    int frame = -1;  // start as a frame count since the script began, or -1
    State state = State::Press;
    double hold = -1;    // "for": seconds held, -1 when not given
    double resume = -1;  // wait "as": the script time its line's frame counts as, -1 for the wait's own
    std::string name;    // axis or button name, scene path (tap, probe), or text (text, log, wait)
    KeyCode key = KeyCode::None;
    float value = 0;
    bool hasPosition = false;
    Vec2 position{0, 0};  // tap and touch point, swipe start
    Vec2 to{0, 0};        // swipe end
    int finger = 0;
};

struct InputScriptData {
    std::string name;  // the file, as messages name it
    std::vector<InputAction> actions;
};

// Checks a whole script. On failure `error` names the script, the action's index and the field.
bool ParseInputScript(std::string_view json, const std::string& name, InputScriptData& out, std::string& error);

// Plays a script into the Input service: an engine service whose work runs as an Input feeder, so
// what it feeds is part of the frame it fires in. The script clock is unscaled time since the
// start of the first frame after Play, so a paused game (time scale 0) can still be tapped out of.
class InputScriptRunner {
public:
    static constexpr double kTimeSlack = 1e-4;  // seconds: float frame times may land a hair early
    static constexpr double kDefaultWait = 60;  // seconds a wait gives up after without its own "for"

    explicit InputScriptRunner(Engine& engine);
    ~InputScriptRunner();
    InputScriptRunner(const InputScriptRunner&) = delete;
    InputScriptRunner& operator=(const InputScriptRunner&) = delete;

    // Replaces any script playing, first letting go of whatever it held down.
    void Play(InputScriptData script);
    // Plays `script` from the frame after the ones playing or queued are done; at once when none is.
    void Queue(InputScriptData script);
    bool playing() const { return !script_.actions.empty() && !finished(); }
    bool finished() const { return done() && queued_.empty(); }
    bool waiting() const { return waiting_; }
    double clock() const { return clock_; }
    int frame() const { return frame_; }

private:
    // Work an action left for later frames: a release, a touch to end, a swipe to move.
    struct Pending {
        enum class Kind : uint8_t { AxisRelease, ButtonRelease, KeyRelease, TouchEnd, Swipe } kind;
        int action;  // index into script_.actions
        int startFrame;
        double startClock;
        double until;  // script clock at which it ends; never before the next frame
        int target;    // axis, button or key id
        Vec2 point;    // where a tap lets go
    };

    bool done() const;  // the script playing has nothing left to do
    void Tick();
    bool WaitOver(double frameStart);
    void Fire(const InputAction& action);
    bool RunPending(Pending& pending);  // true when done
    void ReleaseAll();
    std::string Where(const InputAction& action) const;
    double Until(const InputAction& action) const;

    Engine& engine_;
    Input& input_;
    int feeder_ = 0;
    InputScriptData script_;
    std::vector<int> byTime_, byFrame_;  // action indices in start order
    size_t nextTime_ = 0, nextFrame_ = 0;
    std::vector<int> due_;
    std::vector<Pending> pending_;
    // The action that last set each axis, button or key, so an earlier hold ending leaves a later
    // one in place.
    std::vector<int> axisOwner_, buttonOwner_;
    std::vector<int> keyOwner_;
    bool started_ = false;
    double origin_ = 0, clock_ = 0;
    int frame_ = -1;
    std::deque<InputScriptData> queued_;
    // A wait holds the clock from the frame it fires in until its line is logged; the actions due
    // with it but after it in the file are held too.
    int logListener_ = 0;
    bool waiting_ = false, waitSeen_ = false;
    int waitAction_ = -1;
    double waitClock_ = 0, waitResume_ = 0, waitStart_ = 0, seenFrameStart_ = 0;
    std::vector<int> held_;
};

// Reads and checks `path` and plays it from the next frame. False, with `error` naming the file, the
// action's index and field, when the file cannot be read or is not a valid script.
bool LoadInputScript(Engine& engine, const std::string& path, std::string& error);
// Checks every file, then plays them one after another, each from the frame after the one before
// it is done; nothing plays if any is broken.
bool LoadInputScripts(Engine& engine, const std::vector<std::string>& paths, std::string& error);
// The same from JSON text; `name` stands for the file in messages.
bool LoadInputScriptFromString(Engine& engine, std::string_view json, const std::string& name, std::string& error);

}  // namespace kh
