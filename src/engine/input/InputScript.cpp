// Reading input scripts and playing them frame by frame into the Input service.
#include "engine/input/InputScript.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/scene/Engine.h"
#include "engine/base/FileIO.h"

namespace kh {

namespace {

using json = nlohmann::json;
using Kind = InputAction::Kind;
using State = InputAction::State;

constexpr size_t kMaxScriptBytes = 4u << 20;

struct KindInfo {
    std::string_view name;
    Kind kind;
    std::initializer_list<std::string_view> fields;  // besides kind, at, frame and note
};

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
    {"quit", Kind::Quit, {}},
};

std::string_view KindName(Kind k) {
    for (const KindInfo& i : kKinds)
        if (i.kind == k) return i.name;
    return "?";
}

std::string JsonTypeName(const json& j) { return j.type_name(); }

struct BadField {
    std::string field, problem;
};

// Reads one action's fields; throws BadField.
class ActionReader {
public:
    explicit ActionReader(const json& o) : o_(o) {}

    bool has(const char* f) const { return o_.contains(f); }

    const json& need(const char* f) const {
        auto it = o_.find(f);
        if (it == o_.end()) throw BadField{f, "missing"};
        return *it;
    }
    std::string String(const char* f) const {
        const json& j = need(f);
        if (!j.is_string()) throw BadField{f, "expected a string, got " + JsonTypeName(j)};
        return j.get<std::string>();
    }
    double Number(const char* f) const {
        const json& j = need(f);
        if (!j.is_number()) throw BadField{f, "expected a number, got " + JsonTypeName(j)};
        return j.get<double>();
    }
    double Seconds(const char* f) const {
        const double s = Number(f);
        if (s < 0) throw BadField{f, fmt::format("negative time {}", s)};
        return s;
    }
    int Count(const char* f, const char* what) const {
        const json& j = need(f);
        if (!j.is_number_integer()) throw BadField{f, fmt::format("expected a whole number, got {}", JsonTypeName(j))};
        const auto v = j.get<int64_t>();
        if (v < 0) throw BadField{f, fmt::format("negative {} {}", what, v)};
        if (v > 1'000'000'000) throw BadField{f, fmt::format("{} {} is too large", what, v)};
        return static_cast<int>(v);
    }
    Vec2 Point(const char* f) const {
        const json& j = need(f);
        if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number())
            throw BadField{f, "expected a screen point [x, y] in pixels"};
        return {j[0].get<float>(), j[1].get<float>()};
    }
    State PressState(bool allowTouch) const {
        if (!has("state")) {
            if (allowTouch) need("state");
            return State::Press;
        }
        const std::string s = String("state");
        if (!allowTouch) {
            if (s == "press") return State::Press;
            if (s == "down") return State::Down;
            if (s == "up") return State::Up;
            throw BadField{"state", "expected \"press\", \"down\" or \"up\", got \"" + s + "\""};
        }
        if (s == "down") return State::Down;
        if (s == "move") return State::Move;
        if (s == "up") return State::Up;
        if (s == "cancel") return State::Cancel;
        throw BadField{"state", "expected \"down\", \"move\", \"up\" or \"cancel\", got \"" + s + "\""};
    }

private:
    const json& o_;
};

InputAction ReadAction(const json& o, int index) {
    InputAction a;
    a.index = index;
    ActionReader r(o);

    const std::string kindName = r.String("kind");
    const KindInfo* info = nullptr;
    for (const KindInfo& k : kKinds)
        if (k.name == kindName) info = &k;
    if (!info) {
        std::string all;
        for (const KindInfo& k : kKinds) all += (all.empty() ? "" : ", ") + std::string(k.name);
        throw BadField{"kind", "unknown kind \"" + kindName + "\" (one of " + all + ")"};
    }
    a.kind = info->kind;

    for (auto it = o.begin(); it != o.end(); ++it) {
        const std::string& f = it.key();
        if (f == "kind" || f == "at" || f == "frame" || f == "note") continue;
        if (std::find(info->fields.begin(), info->fields.end(), f) == info->fields.end())
            throw BadField{f, "not a field of a " + kindName + " action"};
    }

    if (r.has("at") && r.has("frame")) throw BadField{"frame", "give \"at\" or \"frame\", not both"};
    if (r.has("frame")) a.frame = r.Count("frame", "frame");
    else if (r.has("at")) a.at = r.Seconds("at");
    else throw BadField{"at", "missing (every action starts at \"at\" seconds or at a \"frame\")"};

    if (r.has("for")) a.hold = r.Seconds("for");
    if (r.has("finger")) a.finger = r.Count("finger", "finger");

    switch (a.kind) {
        case Kind::Axis: {
            a.name = r.String("name");
            a.value = static_cast<float>(r.Number("value"));
            break;
        }
        case Kind::Button:
        case Kind::Key: {
            if (a.kind == Kind::Button) {
                a.name = r.String("name");
            } else {
                const std::string k = r.String("key");
                auto code = KeyFromName(k);
                if (!code) throw BadField{"key", "unknown key \"" + k + "\""};
                a.key = *code;
            }
            a.state = r.PressState(false);
            if (a.hold >= 0 && a.state != State::Press)
                throw BadField{"for", "only a press is held for a time; \"down\" holds until an \"up\""};
            break;
        }
        case Kind::Tap: {
            const bool path = r.has("path"), pos = r.has("pos");
            if (path == pos) throw BadField{path ? "pos" : "path", "give the UI object's \"path\" or a \"pos\", one of them"};
            if (path) a.name = r.String("path");
            else a.position = r.Point("pos"), a.hasPosition = true;
            break;
        }
        case Kind::Touch: {
            a.state = r.PressState(true);
            if (a.state != State::Cancel) a.position = r.Point("pos"), a.hasPosition = true;
            else if (r.has("pos")) throw BadField{"pos", "a cancel takes no point"};
            break;
        }
        case Kind::Swipe: {
            a.position = r.Point("from");
            a.hasPosition = true;
            a.to = r.Point("to");
            if (a.hold < 0) a.hold = 0.25;
            break;
        }
        case Kind::Text:
        case Kind::Log: a.name = r.String("text"); break;
        case Kind::Probe: a.name = r.String("path"); break;
        case Kind::Quit: break;
    }
    return a;
}

// Prints -0.000 as 0.000, so a probe line does not change with float noise around zero.
std::string Fixed3(float v) {
    std::string s = fmt::format("{:.3f}", v);
    if (s == "-0.000") s = "0.000";
    return s;
}

}  // namespace

bool ParseInputScript(std::string_view text, const std::string& name, InputScriptData& out, std::string& error) {
    json doc;
    try {
        doc = json::parse(text.begin(), text.end());
    } catch (const json::parse_error& e) {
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
        const json& o = doc[i];
        if (!o.is_object()) {
            error = fmt::format("{}: action {}: expected an object, got {}", name, i, JsonTypeName(o));
            return false;
        }
        try {
            data.actions.push_back(ReadAction(o, static_cast<int>(i)));
        } catch (const BadField& bad) {
            std::string kind;
            if (auto k = o.find("kind"); k != o.end() && k->is_string()) kind = " (" + k->get<std::string>() + ")";
            if (bad.field == "kind") kind.clear();
            error = fmt::format("{}: action {}{}, field '{}': {}", name, i, kind, bad.field, bad.problem);
            return false;
        } catch (const json::exception& e) {
            // Out-of-range numbers and the like that slipped past the checks above.
            error = fmt::format("{}: action {}: {}", name, i, e.what());
            return false;
        }
    }
    out = std::move(data);
    return true;
}

// ---- The runner ------------------------------------------------------------------------------

InputScriptRunner::InputScriptRunner(Engine& engine) : engine_(engine), input_(engine.Service<Input>()) {
    feeder_ = input_.AddFeeder([this] { Tick(); });
    due_.reserve(16);
    pending_.reserve(16);
}

// The Input service was made first, so it is still here.
InputScriptRunner::~InputScriptRunner() { input_.RemoveFeeder(feeder_); }

void InputScriptRunner::Play(InputScriptData script) {
    ReleaseAll();
    script_ = std::move(script);
    byTime_.clear();
    byFrame_.clear();
    for (const InputAction& a : script_.actions) (a.frame >= 0 ? byFrame_ : byTime_).push_back(a.index);
    auto& acts = script_.actions;
    std::stable_sort(byTime_.begin(), byTime_.end(), [&](int x, int y) { return acts[size_t(x)].at < acts[size_t(y)].at; });
    std::stable_sort(byFrame_.begin(), byFrame_.end(),
                     [&](int x, int y) { return acts[size_t(x)].frame < acts[size_t(y)].frame; });
    nextTime_ = nextFrame_ = 0;
    started_ = false;
    clock_ = 0;
    frame_ = -1;
}

bool InputScriptRunner::finished() const {
    return nextTime_ >= byTime_.size() && nextFrame_ >= byFrame_.size() && pending_.empty();
}

std::string InputScriptRunner::Where(const InputAction& a) const {
    return fmt::format("input script {}: action {} ({})", script_.name, a.index, KindName(a.kind));
}

double InputScriptRunner::Until(const InputAction& a) const { return clock_ + std::max(0.0, a.hold); }

void InputScriptRunner::Tick() {
    if (script_.actions.empty() || finished()) return;
    const Time& t = engine_.time();
    // The clock reads the start of this frame: the first frame is 0, the next 1/60 s on, ...
    const double frameStart = t.unscaledTime - t.unscaledDeltaTime;
    if (!started_) {
        started_ = true;
        origin_ = frameStart;
    }
    clock_ = frameStart - origin_;
    ++frame_;

    // Earlier work first, so a release and a new press of the same thing in one frame both count.
    for (size_t i = 0; i < pending_.size();) {
        if (RunPending(pending_[i])) pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
        else ++i;
    }

    due_.clear();
    const auto& acts = script_.actions;
    while (nextTime_ < byTime_.size() && acts[size_t(byTime_[nextTime_])].at <= clock_ + kTimeSlack)
        due_.push_back(byTime_[nextTime_++]);
    while (nextFrame_ < byFrame_.size() && acts[size_t(byFrame_[nextFrame_])].frame <= frame_)
        due_.push_back(byFrame_[nextFrame_++]);
    std::sort(due_.begin(), due_.end());  // file order among what starts together
    for (int i : due_) Fire(acts[size_t(i)]);
}

void InputScriptRunner::Fire(const InputAction& a) {
    Log& log = engine_.log();
    auto owner = [](std::vector<int>& owners, int id) -> int& {
        if (owners.size() <= size_t(id)) owners.resize(size_t(id) + 1, -1);
        return owners[size_t(id)];
    };
    auto later = [&](Pending::Kind kind, int target) {
        pending_.push_back({kind, a.index, frame_, clock_, Until(a), target, Vec2{0, 0}});
    };

    switch (a.kind) {
        case Kind::Axis: {
            const InputAxisId id = input_.AxisId(a.name);
            if (!id) {
                log.Error(fmt::format("{}: no axis named '{}'; skipped", Where(a), a.name));
                return;
            }
            input_.SetVirtualAxis(id, a.value, InputSource::Script);
            owner(axisOwner_, id.index) = a.index;
            if (a.hold >= 0) later(Pending::Kind::AxisRelease, id.index);
            return;
        }
        case Kind::Button: {
            const InputButtonId id = input_.ButtonId(a.name);
            if (!id) {
                log.Error(fmt::format("{}: no button named '{}'; skipped", Where(a), a.name));
                return;
            }
            owner(buttonOwner_, id.index) = a.index;
            if (a.state == State::Up) input_.SetVirtualButton(id, false, InputSource::Script);
            else if (a.state == State::Down) input_.SetVirtualButton(id, true, InputSource::Script);
            else if (a.hold < 0) input_.PressVirtualButton(id, InputSource::Script);
            else {
                input_.SetVirtualButton(id, true, InputSource::Script);
                later(Pending::Kind::ButtonRelease, id.index);
            }
            return;
        }
        case Kind::Key: {
            const int k = static_cast<int>(a.key);
            owner(keyOwner_, k) = a.index;
            input_.SetKey(a.key, a.state != State::Up);
            if (a.state == State::Press) later(Pending::Kind::KeyRelease, k);
            return;
        }
        case Kind::Tap: {
            Vec2 at = a.position;
            if (!a.hasPosition) {
                if (!input_.hasScreenPointResolver()) {
                    log.Error(fmt::format("{}: cannot tap '{}': no UI resolver is set to find it on screen; skipped",
                                          Where(a), a.name));
                    return;
                }
                auto p = input_.ResolveScreenPoint(a.name);
                if (!p) {
                    log.Error(fmt::format("{}: cannot tap '{}': no UI object on screen at that path; skipped",
                                          Where(a), a.name));
                    return;
                }
                at = *p;
            }
            if (input_.FingerDown(a.finger)) {
                log.Error(fmt::format("{}: finger {} is already down; skipped", Where(a), a.finger));
                return;
            }
            input_.TouchBegin(a.finger, at);
            pending_.push_back({Pending::Kind::TouchEnd, a.index, frame_, clock_, Until(a), -1, at});
            return;
        }
        case Kind::Touch: {
            const bool down = input_.FingerDown(a.finger);
            if (a.state == State::Down ? down : !down) {
                log.Error(fmt::format("{}: finger {} is {}; skipped", Where(a), a.finger,
                                      down ? "already down" : "not down"));
                return;
            }
            switch (a.state) {
                case State::Down: input_.TouchBegin(a.finger, a.position); break;
                case State::Move: input_.TouchMove(a.finger, a.position); break;
                case State::Up: input_.TouchEnd(a.finger, a.position); break;
                case State::Cancel: input_.TouchCancel(a.finger); break;
                case State::Press: break;
            }
            return;
        }
        case Kind::Swipe: {
            if (input_.FingerDown(a.finger)) {
                log.Error(fmt::format("{}: finger {} is already down; skipped", Where(a), a.finger));
                return;
            }
            input_.TouchBegin(a.finger, a.position);
            later(Pending::Kind::Swipe, -1);
            return;
        }
        case Kind::Text: input_.TypeText(std::string_view(a.name)); return;
        case Kind::Probe: {
            const SceneObject* o = engine_.FindByPath(a.name);
            if (!o) {
                log.Info(fmt::format("probe {} missing", a.name));
                return;
            }
            const Vec3 p = o->transform().position();
            log.Info(fmt::format("probe {} active={} position=({}, {}, {})", a.name, o->activeInHierarchy(),
                                 Fixed3(p.x), Fixed3(p.y), Fixed3(p.z)));
            return;
        }
        case Kind::Log: log.Info("mark " + a.name); return;
        case Kind::Quit: engine_.Quit(); return;
    }
}

bool InputScriptRunner::RunPending(Pending& p) {
    const InputAction& a = script_.actions[size_t(p.action)];
    const bool due = frame_ > p.startFrame && clock_ + kTimeSlack >= p.until;
    switch (p.kind) {
        case Pending::Kind::AxisRelease:
            if (!due) return false;
            if (axisOwner_[size_t(p.target)] == a.index) input_.SetVirtualAxis(InputAxisId{p.target}, 0, InputSource::Script);
            return true;
        case Pending::Kind::ButtonRelease:
            if (!due) return false;
            if (buttonOwner_[size_t(p.target)] == a.index)
                input_.SetVirtualButton(InputButtonId{p.target}, false, InputSource::Script);
            return true;
        case Pending::Kind::KeyRelease:
            if (!due) return false;
            if (keyOwner_[size_t(p.target)] == a.index) input_.SetKey(a.key, false);
            return true;
        case Pending::Kind::TouchEnd:
        case Pending::Kind::Swipe: {
            if (!input_.FingerDown(a.finger)) return true;  // a touch action let go of it already
            if (p.kind == Pending::Kind::TouchEnd) {
                if (due) input_.TouchEnd(a.finger, p.point);
                return due;
            }
            if (due) {
                input_.TouchEnd(a.finger, a.to);
                return true;
            }
            const double span = p.until - p.startClock;
            const float f = span > 0 ? static_cast<float>(std::clamp((clock_ - p.startClock) / span, 0.0, 1.0)) : 1.0f;
            input_.TouchMove(a.finger, a.position + (a.to - a.position) * f);
            return false;
        }
    }
    return true;
}

void InputScriptRunner::ReleaseAll() {
    // Everything this script set goes back to rest, held for a time or not.
    for (size_t i = 0; i < axisOwner_.size(); ++i)
        if (axisOwner_[i] >= 0) input_.SetVirtualAxis(InputAxisId{int(i)}, 0, InputSource::Script);
    for (size_t i = 0; i < buttonOwner_.size(); ++i)
        if (buttonOwner_[i] >= 0) input_.SetVirtualButton(InputButtonId{int(i)}, false, InputSource::Script);
    for (size_t i = 0; i < keyOwner_.size(); ++i)
        if (keyOwner_[i] >= 0) input_.SetKey(static_cast<KeyCode>(i), false);
    for (const Pending& p : pending_) {
        const InputAction& a = script_.actions[size_t(p.action)];
        if ((p.kind == Pending::Kind::TouchEnd || p.kind == Pending::Kind::Swipe) && input_.FingerDown(a.finger))
            input_.TouchCancel(a.finger);
    }
    pending_.clear();
    axisOwner_.clear();
    buttonOwner_.clear();
    keyOwner_.clear();
}

// ---- Loading ---------------------------------------------------------------------------------

bool LoadInputScriptFromString(Engine& engine, std::string_view json, const std::string& name, std::string& error) {
    InputScriptData data;
    if (!ParseInputScript(json, name, data, error)) return false;
    engine.Service<InputScriptRunner>().Play(std::move(data));
    return true;
}

bool LoadInputScript(Engine& engine, const std::string& path, std::string& error) {
    std::string why;
    auto bytes = ReadFileBytes(path, kMaxScriptBytes, why);
    if (!bytes) {
        error = fmt::format("{}: cannot read the input script: {}", path, why);
        return false;
    }
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    return LoadInputScriptFromString(engine, text, path, error);
}

}  // namespace kh
