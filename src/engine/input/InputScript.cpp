// Reading input scripts and playing them frame by frame into the Input service.
#include "engine/input/InputScript.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/base/FileIO.h"
#include "engine/scene/Engine.h"

namespace kh {

namespace {

using json = nlohmann::json;
using Kind = InputAction::Kind;
using State = InputAction::State;

// 4 MiB. ReadInputScriptFile hands this limit to ReadFileBytes; text given straight to
// LoadInputScriptFromString is not measured against it.
constexpr size_t kMaxScriptBytes = 4u << 20;

// One row of the kind table. An initializer_list does not own its strings, so a row has to live in
// a static table such as kKinds; a temporary KindInfo would leave `fields` dangling.
struct KindInfo {
    std::string_view name;
    Kind kind;
    std::initializer_list<std::string_view> fields;  // besides kind, at, frame and note
};

// ReadAction rejects a field that is not listed in its kind's row, so a new field must be added
// here before it can be read. A new kind needs a row here plus a case in both ReadAction and Fire.
const KindInfo kKinds[] = {
    {"axis", Kind::Axis, {"name", "value", "for"}},
    {"button", Kind::Button, {"name", "state", "for"}},
    {"key", Kind::Key, {"key", "state", "for"}},
    {"tap", Kind::Tap, {"path", "pos", "finger", "for"}},
    {"touch", Kind::Touch, {"state", "pos", "finger"}},
    {"swipe", Kind::Swipe, {"from", "to", "for", "finger"}},
    {"text", Kind::Text, {"text"}},
    {"probe", Kind::Probe, {"path"}},
    {"log", Kind::Log, {"text"}},
    {"wait", Kind::Wait, {"log", "for", "as"}},
    {"quit", Kind::Quit, {}},
};

std::string_view KindName(Kind kind) {
    for (const KindInfo& entry : kKinds)
        if (entry.kind == kind) return entry.name;
    return "?";
}

std::string JsonTypeName(const json& j) { return j.type_name(); }

// Thrown while one action is read and caught in ParseInputScript, which adds the script's name,
// the action's index and its kind to the message.
struct BadField {
    std::string field, problem;
};

// Reads one action's fields; throws BadField.
class ActionReader {
public:
    // Keeps a reference, so the JSON item must outlive the reader.
    explicit ActionReader(const json& action) : action_(action) {}

    // True for a field that is present but null; the typed readers then refuse it, so "for": null
    // is an error and does not count as left out.
    bool has(const char* field) const { return action_.contains(field); }

    // The reference points into the action's JSON; a missing field throws, so callers need no
    // check of their own.
    const json& need(const char* field) const {
        auto it = action_.find(field);
        if (it == action_.end()) throw BadField{field, "missing"};
        return *it;
    }
    std::string String(const char* field) const {
        const json& j = need(field);
        if (!j.is_string()) throw BadField{field, "expected a string, got " + JsonTypeName(j)};
        return j.get<std::string>();
    }
    double Number(const char* field) const {
        const json& j = need(field);
        if (!j.is_number()) throw BadField{field, "expected a number, got " + JsonTypeName(j)};
        return j.get<double>();
    }
    // Zero passes and a negative throws. That leaves negative values free to mean "not given" in
    // hold and resume, which later code tests with < 0 or >= 0.
    double Seconds(const char* field) const {
        const double seconds = Number(field);
        if (seconds < 0) throw BadField{field, fmt::format("negative time {}", seconds)};
        return seconds;
    }
    // Takes JSON integers alone: 2 passes, 2.0 does not. The upper limit of 1,000,000,000 fits a
    // 32-bit int, so the cast at the end loses nothing. `what` is the noun used in the message.
    int Count(const char* field, const char* what) const {
        const json& j = need(field);
        if (!j.is_number_integer())
            throw BadField{field, fmt::format("expected a whole number, got {}", JsonTypeName(j))};
        const auto count = j.get<int64_t>();
        if (count < 0) throw BadField{field, fmt::format("negative {} {}", what, count)};
        if (count > 1'000'000'000) throw BadField{field, fmt::format("{} {} is too large", what, count)};
        return static_cast<int>(count);
    }
    Vec2 Point(const char* field) const {
        const json& j = need(field);
        if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number())
            throw BadField{field, "expected a screen point [x, y] in pixels"};
        return {j[0].get<float>(), j[1].get<float>()};
    }
    // Buttons and keys (allowTouch false) may leave the state out, which means a press. Touches
    // have to name one, and they have a different set of words.
    State PressState(bool allowTouch) const {
        if (!has("state")) {
            // Called for its throw: the field is known to be absent here, so a touch without a
            // state ends with "missing" and does not reach the return below.
            if (allowTouch) need("state");
            return State::Press;
        }
        const std::string state = String("state");
        if (!allowTouch) {
            if (state == "press") return State::Press;
            if (state == "down") return State::Down;
            if (state == "up") return State::Up;
            throw BadField{"state", "expected \"press\", \"down\" or \"up\", got \"" + CutForLog(state) + "\""};
        }
        if (state == "down") return State::Down;
        if (state == "move") return State::Move;
        if (state == "up") return State::Up;
        if (state == "cancel") return State::Cancel;
        throw BadField{"state", "expected \"down\", \"move\", \"up\" or \"cancel\", got \"" + CutForLog(state) + "\""};
    }

private:
    const json& action_;
};

// Reads in a fixed order: the kind first, since it decides which fields are allowed, then the
// field names, the start time, the shared fields and last what the kind itself needs. `index` is
// the action's position in the file from 0; the runner later uses it to look the action up, so the
// two must stay equal.
InputAction ReadAction(const json& item, int index) {
    InputAction action;
    action.index = index;
    ActionReader reader(item);

    const std::string kindName = reader.String("kind");
    const KindInfo* info = nullptr;
    for (const KindInfo& known : kKinds)
        if (known.name == kindName) info = &known;
    if (!info) {
        std::string all;
        for (const KindInfo& known : kKinds) all += (all.empty() ? "" : ", ") + std::string(known.name);
        throw BadField{"kind", "unknown kind \"" + CutForLog(kindName) + "\" (one of " + all + ")"};
    }
    action.kind = info->kind;

    // A misspelt field is an error instead of being silently ignored: "hold" on an axis action
    // stops the whole script from loading.
    for (auto it = item.begin(); it != item.end(); ++it) {
        const std::string& fieldName = it.key();
        if (fieldName == "kind" || fieldName == "at" || fieldName == "frame" || fieldName == "note") continue;
        if (std::find(info->fields.begin(), info->fields.end(), fieldName) == info->fields.end())
            throw BadField{fieldName, "not a field of a " + kindName + " action"};
    }

    // An action has exactly one start. A frame of 0 or more is also what makes Play file it under
    // frames and not under seconds.
    if (reader.has("at") && reader.has("frame")) throw BadField{"frame", "give \"at\" or \"frame\", not both"};
    if (reader.has("frame")) action.frame = reader.Count("frame", "frame");
    else if (reader.has("at")) action.at = reader.Seconds("at");
    else throw BadField{"at", "missing (every action starts at \"at\" seconds or at a \"frame\")"};

    // These two can be read without looking at the kind, because the check above has already
    // refused them for kinds that do not list them. "for" is the hold time of a press, tap or
    // axis, the duration of a swipe and the time limit of a wait.
    if (reader.has("for")) action.hold = reader.Seconds("for");
    if (reader.has("finger")) action.finger = reader.Count("finger", "finger");

    switch (action.kind) {
        case Kind::Axis: {
            action.name = reader.String("name");
            action.value = static_cast<float>(reader.Number("value"));
            break;
        }
        case Kind::Button:
        case Kind::Key: {
            if (action.kind == Kind::Button) {
                action.name = reader.String("name");
            } else {
                const std::string keyName = reader.String("key");
                auto code = KeyFromName(keyName);
                if (!code) throw BadField{"key", "unknown key \"" + CutForLog(keyName) + "\""};
                action.key = *code;
            }
            action.state = reader.PressState(false);
            // A timed hold schedules its own release, which would make no sense for "down" or
            // "up".
            if (action.hold >= 0 && action.state != State::Press)
                throw BadField{"for", "only a press is held for a time; \"down\" holds until an \"up\""};
            break;
        }
        case Kind::Tap: {
            // Equal flags mean both were given or neither was. With both, the error names "pos" as
            // the one too many; with neither, it names "path" as the one missing.
            const bool path = reader.has("path"), pos = reader.has("pos");
            if (path == pos)
                throw BadField{path ? "pos" : "path", "give the UI object's \"path\" or a \"pos\", one of them"};
            if (path) action.name = reader.String("path");
            else action.position = reader.Point("pos"), action.hasPosition = true;
            break;
        }
        case Kind::Touch: {
            action.state = reader.PressState(true);
            // Input::TouchCancel takes just a finger, so a point given with a cancel would have no
            // effect and is refused.
            if (action.state != State::Cancel) action.position = reader.Point("pos"), action.hasPosition = true;
            else if (reader.has("pos")) throw BadField{"pos", "a cancel takes no point"};
            break;
        }
        case Kind::Swipe: {
            action.position = reader.Point("from");
            action.hasPosition = true;
            action.to = reader.Point("to");
            // An explicit "for": 0 is kept: that swipe jumps to its end point on the next frame.
            if (action.hold < 0) action.hold = 0.25;
            break;
        }
        case Kind::Text:
        case Kind::Log: action.name = reader.String("text"); break;
        case Kind::Probe: action.name = reader.String("path"); break;
        case Kind::Wait:
            action.name = reader.String("log");
            // For a wait, hold is how long to wait for the log line before carrying on, and "as"
            // is what the script clock reads once the wait is over.
            if (action.hold < 0) action.hold = InputScriptRunner::kDefaultWait;
            if (reader.has("as")) action.resume = reader.Seconds("as");
            break;
        case Kind::Quit: break;
    }
    return action;
}

// Prints -0.000 as 0.000, so a probe line does not change with float noise around zero.
std::string Fixed3(float value) {
    std::string text = fmt::format("{:.3f}", value);
    // For example, -0.0004 formats as -0.000 and becomes 0.000, while -0.0006 stays -0.001.
    if (text == "-0.000") text = "0.000";
    return text;
}

}  // namespace

// Fills `out` only when the whole text is good; on failure it sets `error`, returns false and
// leaves `out` as it was. The first bad action stops the reading. An empty list is valid and gives
// a script with no actions.
bool ParseInputScript(std::string_view text, const std::string& name, InputScriptData& out, std::string& error) {
    json doc;
    try {
        doc = json::parse(text.begin(), text.end());
    } catch (const json::exception& e) {  // parse errors, and numbers too large for a double
        error = fmt::format("{}: not valid JSON: {}", name, e.what());
        return false;
    }
    if (!doc.is_array()) {
        error = fmt::format("{}: an input script is a JSON list of actions, not {}", name, JsonTypeName(doc));
        return false;
    }
    InputScriptData data;
    data.name = name;
    data.actions.reserve(doc.size());
    for (size_t i = 0; i < doc.size(); ++i) {
        const json& item = doc[i];
        if (!item.is_object()) {
            error = fmt::format("{}: action {}: expected an object, got {}", name, i, JsonTypeName(item));
            return false;
        }
        try {
            data.actions.push_back(ReadAction(item, static_cast<int>(i)));
        } catch (const BadField& bad) {
            // Names the kind in the message when it can, as in "demo: action 2 (tap), field 'pos':
            // ...". It is dropped when the kind itself is the bad field, since the problem text
            // already quotes it.
            std::string kind;
            if (auto kindField = item.find("kind"); kindField != item.end() && kindField->is_string())
                kind = " (" + kindField->get<std::string>() + ")";
            if (bad.field == "kind") kind.clear();
            error = fmt::format("{}: action {}{}, field '{}': {}", name, i, kind, CutForLog(bad.field), bad.problem);
            return false;
        } catch (const json::exception& e) {
            // Out-of-range numbers and the like that slipped past the checks above.
            error = fmt::format("{}: action {}: {}", name, i, e.what());
            return false;
        }
    }
    // Reached only after the last action has been read, so a caller does not see half a script.
    out = std::move(data);
    return true;
}

// ---- The runner ------------------------------------------------------------------------------

InputScriptRunner::InputScriptRunner(Engine& engine) : engine_(engine), input_(engine.Service<Input>()) {
    // Tick runs as an Input feeder, so what an action feeds is part of the same frame's snapshot.
    feeder_ = input_.AddFeeder([this] { Tick(); });
    // Only notes that the awaited line came and in which frame; the script itself moves on at the
    // next Tick, in WaitOver. The line must match in full, the first match counts, and lines
    // logged before the wait fired are not remembered.
    logListener_ = engine_.log().AddListener([this](std::string_view line) {
        if (!waiting_ || waitSeen_ || line != script_.actions[size_t(waitAction_)].name) return;
        waitSeen_ = true;
        const Time& timing = engine_.time();
        seenFrameStart_ = timing.unscaledTime - timing.unscaledDeltaTime;
    });
    due_.reserve(16);
    pending_.reserve(16);
    held_.reserve(16);
}

// The Input service and the log were made first, so they are still here.
InputScriptRunner::~InputScriptRunner() {
    // Both callbacks capture `this`, so neither may stay registered once the runner is gone.
    engine_.log().RemoveListener(logListener_);
    input_.RemoveFeeder(feeder_);
}

// Replaces the running script at once but leaves queued ones in line. The clock does not start
// here: the first Tick after this sets its zero point.
void InputScriptRunner::Play(InputScriptData script) {
    // Must come before script_ is replaced: the pending releases refer to their actions by index
    // in the old script.
    ReleaseAll();
    script_ = std::move(script);
    byTime_.clear();
    byFrame_.clear();
    // The two lists hold indices into script_.actions, because the two schedules advance
    // separately: one by seconds, one by frames.
    for (const InputAction& action : script_.actions) (action.frame >= 0 ? byFrame_ : byTime_).push_back(action.index);
    auto& actions = script_.actions;
    // Stable, so actions with the same start keep their file order.
    std::stable_sort(byTime_.begin(), byTime_.end(),
                     [&](int x, int y) { return actions[size_t(x)].at < actions[size_t(y)].at; });
    std::stable_sort(byFrame_.begin(), byFrame_.end(),
                     [&](int x, int y) { return actions[size_t(x)].frame < actions[size_t(y)].frame; });
    nextTime_ = nextFrame_ = 0;
    started_ = false;
    clock_ = 0;
    // Tick increments before use, so the first Tick is frame 0 and an action at "frame": 0 fires
    // in it.
    frame_ = -1;
    waiting_ = waitSeen_ = false;
    waitAction_ = -1;
    held_.clear();
}

// Starts right away if nothing is loaded or the current script has finished; otherwise the script
// waits its turn, first in, first out.
void InputScriptRunner::Queue(InputScriptData script) {
    if (script_.actions.empty() || finished()) Play(std::move(script));
    else queued_.push_back(std::move(script));
}

// Having fired the last action is not enough: timed releases, a running wait and actions held back
// behind a wait also have to be over, or the next script would cut them off. A script without
// actions is done from the start.
bool InputScriptRunner::done() const {
    return nextTime_ >= byTime_.size() && nextFrame_ >= byFrame_.size() && pending_.empty() && !waiting_ &&
           held_.empty();
}

// Says whether the wait ends in this frame and, if so, moves origin_ so that the clock continues
// from waitResume_. Example: a wait fires at clock 2 with no "as" and the line is logged in a
// frame starting at engine time 10. origin_ becomes 8, so a frame starting at 10.5 reads 2.5.
bool InputScriptRunner::WaitOver(double frameStart) {
    const InputAction& wait = script_.actions[size_t(waitAction_)];
    // Tested before the time limit, so a line that arrived in time wins even if the limit has
    // passed by this Tick.
    if (waitSeen_) {
        // The frame that logged the line counts as the moment the wait fired (or its "as"), so what
        // follows keeps its timing from that line however long the wait took.
        origin_ = seenFrameStart_ - waitResume_;
    } else if (frameStart - waitStart_ + kTimeSlack >= wait.hold) {
        // A timeout is logged as an error but does not stop the script; the clock reads exactly
        // waitResume_ in this frame.
        engine_.log().Error(fmt::format("{}: '{}' was not logged within {} s; carrying on", Where(wait),
                                        CutForLog(wait.name), wait.hold));
        origin_ = frameStart - waitResume_;
    } else {
        return false;
    }
    waiting_ = waitSeen_ = false;
    return true;
}

// Opening of the runner's error messages, such as "input script demo: action 3 (tap)"; the index
// counts from 0 as in the parse errors.
std::string InputScriptRunner::Where(const InputAction& action) const {
    return fmt::format("input script {}: action {} ({})", script_.name, action.index, KindName(action.kind));
}

// The clock time at which something started now should end. A negative hold (no "for") counts as
// 0, and RunPending then ends it on the next frame.
double InputScriptRunner::Until(const InputAction& action) const { return clock_ + std::max(0.0, action.hold); }

// One frame of playback. It starts a queued script if the last one is done, advances the clock,
// ends a wait if it can, runs the pending releases and swipes, then collects and fires what has
// come due. The order matters: later steps use the clock_, frame_ and waiting_ that earlier ones
// set.
void InputScriptRunner::Tick() {
    // Checked before this Tick's releases run, so a queued script starts no sooner than the frame
    // after the last release. Play also puts back what the finished script left down.
    if (done() && !queued_.empty()) {
        Play(std::move(queued_.front()));
        queued_.pop_front();
    }
    if (script_.actions.empty() || done()) return;
    const Time& timing = engine_.time();
    // The clock reads the start of this frame: the first frame is 0, the next 1/60 s on, ...
    const double frameStart = timing.unscaledTime - timing.unscaledDeltaTime;
    if (!started_) {
        started_ = true;
        origin_ = frameStart;
    }
    // Frames keep counting during a wait while the clock stands still. Actions given by "frame"
    // that fall inside the wait therefore fire together when it ends.
    ++frame_;
    const bool waitOver = waiting_ && WaitOver(frameStart);
    // While waiting, the clock stays at the moment the wait fired. A key pressed "for" 1 s just
    // before a wait thus stays down through it and is released after the clock has moved on.
    clock_ = waiting_ ? waitClock_ : frameStart - origin_;

    // Earlier work first, so a release and a new press of the same thing in one frame both count.
    for (size_t i = 0; i < pending_.size();) {
        // Erasing moves the next entry into slot i, so i advances only when the entry stays.
        if (RunPending(pending_[i])) pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
        else ++i;
    }

    // Pending work above still ran, but no new action starts until the wait is over.
    if (waiting_) return;
    due_.clear();
    // What was held back behind the wait goes first into this frame's batch. The swap also leaves
    // held_ empty, ready in case another wait in the batch holds the rest back again.
    if (waitOver) due_.swap(held_);
    const auto& actions = script_.actions;
    // nextTime_ only moves forward, so an action fires once even if "as" sets the clock back. The
    // slack keeps rounding in the clock from delaying an action by a frame.
    while (nextTime_ < byTime_.size() && actions[size_t(byTime_[nextTime_])].at <= clock_ + kTimeSlack)
        due_.push_back(byTime_[nextTime_++]);
    while (nextFrame_ < byFrame_.size() && actions[size_t(byFrame_[nextFrame_])].frame <= frame_)
        due_.push_back(byFrame_[nextFrame_++]);
    // Indices are file positions, so in a long frame that covers both, action 3 at 0.11 s fires
    // before action 5 at 0.10 s.
    std::sort(due_.begin(), due_.end());  // file order among what starts together
    // Firing a wait sets waiting_ in the middle of the loop. With 3, 4 and 5 due and 4 a wait, 3
    // fires, 4 starts waiting and 5 goes to held_.
    for (int i : due_) {
        if (waiting_) held_.push_back(i);
        else Fire(actions[size_t(i)]);
    }
}

// Starts one action. A name that is not found, or a finger in the wrong state, logs an error and
// skips that action; the rest of the script carries on.
void InputScriptRunner::Fire(const InputAction& action) {
    Log& log = engine_.log();
    // The slot for an axis, button or key, holding the index of the action that set it last, or -1
    // if this script has not touched it. RunPending uses it to drop outdated releases and
    // ReleaseAll to find what to reset. The id must not be negative, which the checks on looked-up
    // ids ensure.
    auto owner = [](std::vector<int>& owners, int id) -> int& {
        if (owners.size() <= size_t(id)) owners.resize(size_t(id) + 1, -1);
        return owners[size_t(id)];
    };
    // Queues the end of this action. RunPending will not finish it in the frame it started,
    // however short the hold.
    auto later = [&](Pending::Kind kind, int target) {
        pending_.push_back({kind, action.index, frame_, clock_, Until(action), target, Vec2{0, 0}});
    };

    switch (action.kind) {
        case Kind::Axis: {
            const InputAxisId id = input_.AxisId(action.name);
            if (!id) {
                log.Error(fmt::format("{}: no axis named '{}'; skipped", Where(action), CutForLog(action.name)));
                return;
            }
            input_.SetVirtualAxis(id, action.value, InputSource::Script);
            owner(axisOwner_, id.index) = action.index;
            // Without "for" the value stays until another action changes it or ReleaseAll resets
            // it.
            if (action.hold >= 0) later(Pending::Kind::AxisRelease, id.index);
            return;
        }
        case Kind::Button: {
            const InputButtonId id = input_.ButtonId(action.name);
            if (!id) {
                log.Error(fmt::format("{}: no button named '{}'; skipped", Where(action), CutForLog(action.name)));
                return;
            }
            // Recorded for "up" and "down" too, so a timed release still pending from an earlier
            // press no longer acts on this button.
            owner(buttonOwner_, id.index) = action.index;
            if (action.state == State::Up) input_.SetVirtualButton(id, false, InputSource::Script);
            else if (action.state == State::Down) input_.SetVirtualButton(id, true, InputSource::Script);
            else if (action.hold < 0) input_.PressVirtualButton(id, InputSource::Script);
            else {
                // A timed press has to be held by hand and released later; the plain press above
                // needs no release, as PressVirtualButton lets go by itself after one frame.
                input_.SetVirtualButton(id, true, InputSource::Script);
                later(Pending::Kind::ButtonRelease, id.index);
            }
            return;
        }
        case Kind::Key: {
            const int keyIndex = static_cast<int>(action.key);
            owner(keyOwner_, keyIndex) = action.index;
            input_.SetKey(action.key, action.state != State::Up);
            // SetKey has no one-frame press, so a press without "for" is also queued for release
            // and ends on the next frame.
            if (action.state == State::Press) later(Pending::Kind::KeyRelease, keyIndex);
            return;
        }
        case Kind::Tap: {
            Vec2 at = action.position;
            if (!action.hasPosition) {
                if (!input_.hasScreenPointResolver()) {
                    log.Error(fmt::format("{}: cannot tap '{}': no UI resolver is set to find it on screen; skipped",
                                          Where(action), CutForLog(action.name)));
                    return;
                }
                // Looked up when the tap fires and not when the script loads, so it finds the
                // object where it is on screen now.
                auto resolved = input_.ResolveScreenPoint(action.name);
                if (!resolved) {
                    log.Error(fmt::format("{}: cannot tap '{}': no UI object on screen at that path; skipped",
                                          Where(action), CutForLog(action.name)));
                    return;
                }
                at = *resolved;
            }
            // FingerDown tells what has been fed so far, so it also sees a finger put down earlier
            // in this same Tick.
            if (input_.FingerDown(action.finger)) {
                log.Error(fmt::format("{}: finger {} is already down; skipped", Where(action), action.finger));
                return;
            }
            input_.TouchBegin(action.finger, at);
            // Stores the point itself, so the finger lifts where it went down even if the UI
            // object has moved since.
            pending_.push_back({Pending::Kind::TouchEnd, action.index, frame_, clock_, Until(action), -1, at});
            return;
        }
        case Kind::Touch: {
            const bool down = input_.FingerDown(action.finger);
            // "down" needs the finger up; "move", "up" and "cancel" need it down.
            if (action.state == State::Down ? down : !down) {
                log.Error(fmt::format("{}: finger {} is {}; skipped", Where(action), action.finger,
                                      down ? "already down" : "not down"));
                return;
            }
            switch (action.state) {
                case State::Down: input_.TouchBegin(action.finger, action.position); break;
                case State::Move: input_.TouchMove(action.finger, action.position); break;
                case State::Up: input_.TouchEnd(action.finger, action.position); break;
                case State::Cancel: input_.TouchCancel(action.finger); break;
                // ReadAction gives a touch no Press state; the case just completes the switch.
                case State::Press: break;
            }
            return;
        }
        case Kind::Swipe: {
            if (input_.FingerDown(action.finger)) {
                log.Error(fmt::format("{}: finger {} is already down; skipped", Where(action), action.finger));
                return;
            }
            input_.TouchBegin(action.finger, action.position);
            // The target is unused for a swipe; RunPending takes the finger and both points from
            // the action.
            later(Pending::Kind::Swipe, -1);
            return;
        }
        case Kind::Text: input_.TypeText(std::string_view(action.name)); return;
        case Kind::Probe: {
            const SceneObject* object = engine_.FindByPath(action.name);
            if (!object) {
                // A missing object is a result of the probe, not a script error, hence Info.
                log.Info(fmt::format("probe {} missing", action.name));
                return;
            }
            const Vec3 position = object->transform().position();
            log.Info(fmt::format("probe {} active={} position=({}, {}, {})", action.name, object->activeInHierarchy(),
                                 Fixed3(position.x), Fixed3(position.y), Fixed3(position.z)));
            return;
        }
        case Kind::Log: log.Info("mark " + action.name); return;
        case Kind::Wait: {
            waiting_ = true;
            waitSeen_ = false;
            waitAction_ = action.index;
            // clock_ is frozen at this value until the wait ends, and without an "as" it also
            // continues from here.
            waitClock_ = clock_;
            waitResume_ = action.resume >= 0 ? action.resume : clock_;
            const Time& timing = engine_.time();
            // The time limit is measured in engine time, because the script clock stands still
            // during the wait.
            waitStart_ = timing.unscaledTime - timing.unscaledDeltaTime;
            return;
        }
        // Does not end the loop in Tick: later actions in the same batch still fire.
        case Kind::Quit: engine_.Quit(); return;
    }
}

// Returns true when the entry is finished and can be erased, whether it acted or had nothing left
// to do.
bool InputScriptRunner::RunPending(Pending& pending) {
    const InputAction& action = script_.actions[size_t(pending.action)];
    // The frame test gives a press with no hold time at least one snapshot in which it is down;
    // without it, down and up could fall into the same one.
    const bool due = frame_ > pending.startFrame && clock_ + kTimeSlack >= pending.until;
    switch (pending.kind) {
        case Pending::Kind::AxisRelease:
            if (!due) return false;
            // Skips the reset if a later action has set the same axis. With 1 "for" 2 s at 0 s and
            // then -1 at 1 s, the release at 2 s leaves the -1 alone.
            if (axisOwner_[size_t(pending.target)] == action.index)
                input_.SetVirtualAxis(InputAxisId{pending.target}, 0, InputSource::Script);
            return true;
        case Pending::Kind::ButtonRelease:
            if (!due) return false;
            if (buttonOwner_[size_t(pending.target)] == action.index)
                input_.SetVirtualButton(InputButtonId{pending.target}, false, InputSource::Script);
            return true;
        case Pending::Kind::KeyRelease:
            if (!due) return false;
            if (keyOwner_[size_t(pending.target)] == action.index) input_.SetKey(action.key, false);
            return true;
        case Pending::Kind::TouchEnd:
        case Pending::Kind::Swipe: {
            if (!input_.FingerDown(action.finger)) return true;  // a touch action let go of it already
            if (pending.kind == Pending::Kind::TouchEnd) {
                if (due) input_.TouchEnd(action.finger, pending.point);
                return due;
            }
            // Ends at the exact target, so the last step does not depend on where the frames fell.
            if (due) {
                input_.TouchEnd(action.finger, action.to);
                return true;
            }
            // Example: a swipe from x 100 to 300 over 0.25 s, begun at clock 2.0, is at progress
            // 0.4 and x 180 at clock 2.1. The clamp covers a clock that "as" has set back before
            // the start, and the span test avoids dividing by zero. During a wait the finger rests
            // where it is.
            const double span = pending.until - pending.startClock;
            const float progress = span > 0
                                       ? static_cast<float>(std::clamp((clock_ - pending.startClock) / span, 0.0, 1.0))
                                       : 1.0f;
            input_.TouchMove(action.finger, action.position + (action.to - action.position) * progress);
            return false;
        }
    }
    return true;
}

void InputScriptRunner::ReleaseAll() {
    // Everything this script set goes back to rest, held for a time or not.
    for (size_t i = 0; i < axisOwner_.size(); ++i)
        if (axisOwner_[i] >= 0) input_.SetVirtualAxis(InputAxisId{int(i)}, 0, InputSource::Script);
    // Slots at -1 were not touched by this script and are skipped, and only the Script source is
    // cleared, so a press from an on-screen control stays.
    for (size_t i = 0; i < buttonOwner_.size(); ++i)
        if (buttonOwner_[i] >= 0) input_.SetVirtualButton(InputButtonId{int(i)}, false, InputSource::Script);
    for (size_t i = 0; i < keyOwner_.size(); ++i)
        if (keyOwner_[i] >= 0) input_.SetKey(static_cast<KeyCode>(i), false);
    // Canceled and not ended, so that the UI does not take a tap or swipe cut short for a click.
    for (const Pending& pending : pending_) {
        const InputAction& action = script_.actions[size_t(pending.action)];
        if ((pending.kind == Pending::Kind::TouchEnd || pending.kind == Pending::Kind::Swipe) &&
            input_.FingerDown(action.finger))
            input_.TouchCancel(action.finger);
    }
    // Cleared together with the owner tables, since a pending release reads its slot there without
    // a bounds check.
    pending_.clear();
    axisOwner_.clear();
    buttonOwner_.clear();
    keyOwner_.clear();
}

// ---- Loading ---------------------------------------------------------------------------------

bool LoadInputScriptFromString(Engine& engine, std::string_view json, const std::string& name, std::string& error) {
    InputScriptData data;
    // Parsed before the runner is touched, so a bad script leaves the one now playing undisturbed.
    if (!ParseInputScript(json, name, data, error)) return false;
    engine.Service<InputScriptRunner>().Play(std::move(data));
    return true;
}

namespace {

// The path doubles as the script's name, so errors while reading and while playing both point to
// the file.
bool ReadInputScriptFile(const std::string& path, InputScriptData& data, std::string& error) {
    std::string why;
    auto bytes = ReadFileBytes(path, kMaxScriptBytes, why);
    if (!bytes) {
        error = fmt::format("{}: cannot read the input script: {}", path, why);
        return false;
    }
    // A view into `bytes`, not a copy; it is valid until this function returns, which is long
    // enough for the parse.
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    return ParseInputScript(text, path, data, error);
}

}  // namespace

// Replaces the script now playing, but only once the file has been read and checked in full.
bool LoadInputScript(Engine& engine, const std::string& path, std::string& error) {
    InputScriptData data;
    if (!ReadInputScriptFile(path, data, error)) return false;
    engine.Service<InputScriptRunner>().Play(std::move(data));
    return true;
}

bool LoadInputScripts(Engine& engine, const std::vector<std::string>& paths, std::string& error) {
    // Every file is checked before any plays: a chain must not start on half its input.
    std::vector<InputScriptData> scripts(paths.size());
    for (size_t i = 0; i < paths.size(); ++i)
        if (!ReadInputScriptFile(paths[i], scripts[i], error)) return false;
    // An empty list of paths is a success and leaves the runner as it is.
    if (scripts.empty()) return true;
    auto& runner = engine.Service<InputScriptRunner>();
    runner.Play(std::move(scripts.front()));
    // Each queued script runs on its own clock from 0. If the first one has no actions, Queue
    // plays the second at once in its place.
    for (size_t i = 1; i < scripts.size(); ++i) runner.Queue(std::move(scripts[i]));
    return true;
}

}  // namespace kh
