// The input service: fed state is kept apart and becomes the frame's snapshot in the Input phase.
#include "engine/input/Input.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/scene/Engine.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/base/Utf8.h"

namespace kh {

namespace {

constexpr std::array<std::string_view, static_cast<size_t>(KeyCode::Count)> kKeyNames = {
    "None",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
    "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
    "Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5", "Alpha6", "Alpha7", "Alpha8", "Alpha9",
    "UpArrow", "DownArrow", "LeftArrow", "RightArrow",
    "Space", "LeftShift", "RightShift",
    "Escape",
    "Return", "Backspace", "Tab",
    "Mouse0", "Mouse1", "Mouse2",
};

bool SameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

float MoveToward(float from, float to, float step) {
    if (std::abs(to - from) <= step) return to;
    return from + (to > from ? step : -step);
}

// The value of largest magnitude; the first one wins a tie.
template <size_t N>
float Strongest(float first, const std::array<float, N>& rest) {
    float best = first;
    for (float v : rest)
        if (std::abs(v) > std::abs(best)) best = v;
    return best;
}

constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

std::string_view KeyName(KeyCode key) {
    const auto i = static_cast<size_t>(key);
    if (key == KeyCode::None || i >= kKeyNames.size()) return {};
    return kKeyNames[i];
}

std::optional<KeyCode> KeyFromName(std::string_view name) {
    for (size_t i = 1; i < kKeyNames.size(); ++i)
        if (SameLetters(name, kKeyNames[i])) return static_cast<KeyCode>(i);
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9')
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (name[0] - '0'));
    if (SameLetters(name, "Back")) return KeyCode::Escape;
    return std::nullopt;
}

// ---- Construction ----------------------------------------------------------------------------

Input::Input(Engine& engine) : engine_(engine) {
    using K = KeyCode;
    DefineAxis({.name = "Horizontal", .positive = {K::D, K::RightArrow}, .negative = {K::A, K::LeftArrow}});
    DefineAxis({.name = "Vertical", .positive = {K::W, K::UpArrow}, .negative = {K::S, K::DownArrow}});
    DefineAxis({.name = "Mouse X", .kind = AxisConfig::Kind::MouseX, .positive = {}, .negative = {}});
    DefineAxis({.name = "Mouse Y", .kind = AxisConfig::Kind::MouseY, .positive = {}, .negative = {}});
    DefineButton({.name = "Jump", .keys = {K::Space}});
    DefineButton({.name = "Run", .keys = {K::LeftShift, K::RightShift}});
    // Room for a burst of events between frames without growing in the steady state.
    pointerEvents_.reserve(64);
    dispatching_.reserve(64);
    text_.reserve(64);
    pendingText_.reserve(64);
    engine_.AddSystem(Phase::Input, [this](Engine&) {
        RunFeeders();
        Commit();
    });
}

void Input::LogOnce(std::string_view key, const std::string& line) const {
    if (loggedOnce_.emplace(key).second) engine_.log().Error(line);
}

// ---- Keys ------------------------------------------------------------------------------------

bool Input::ValidKey(KeyCode key, const char* what) const {
    const int i = KeyIndex(key);
    if (key != KeyCode::None && i > 0 && i < static_cast<int>(KeyCode::Count)) return true;
    LogOnce(fmt::format("key:{}", i), fmt::format("Input: {} with an unknown key code {}; ignored", what, i));
    return false;
}

void Input::SetKey(KeyCode key, bool down) {
    if (!ValidKey(key, "SetKey")) return;
    PendingKey& p = pendingKeys_[KeyIndex(key)];
    if (p.down == down) return;  // a repeat from the window
    p.down = down;
    (down ? p.wentDown : p.wentUp) = true;
}

bool Input::GetKey(KeyCode key) const { return ValidKey(key, "GetKey") && keys_[KeyIndex(key)].down; }
bool Input::GetKeyDown(KeyCode key) const { return ValidKey(key, "GetKeyDown") && keys_[KeyIndex(key)].wentDown; }
bool Input::GetKeyUp(KeyCode key) const { return ValidKey(key, "GetKeyUp") && keys_[KeyIndex(key)].wentUp; }

// ---- Axes and buttons ------------------------------------------------------------------------

InputAxisId Input::DefineAxis(AxisConfig config) {
    for (size_t i = 0; i < axes_.size(); ++i)
        if (axes_[i].config.name == config.name) {
            axes_[i].config = std::move(config);
            return {static_cast<int>(i)};
        }
    axes_.push_back(Axis{.config = std::move(config)});
    return {static_cast<int>(axes_.size() - 1)};
}

InputButtonId Input::DefineButton(ButtonConfig config) {
    for (size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i].config.name == config.name) {
            buttons_[i].config = std::move(config);
            return {static_cast<int>(i)};
        }
    buttons_.push_back(Button{.config = std::move(config)});
    return {static_cast<int>(buttons_.size() - 1)};
}

InputAxisId Input::AxisId(std::string_view name) const {
    for (size_t i = 0; i < axes_.size(); ++i)
        if (axes_[i].config.name == name) return {static_cast<int>(i)};
    LogOnce(fmt::format("axis:{}", name), fmt::format("Input: no axis named '{}'", name));
    return {};
}

InputButtonId Input::ButtonId(std::string_view name) const {
    for (size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i].config.name == name) return {static_cast<int>(i)};
    LogOnce(fmt::format("button:{}", name), fmt::format("Input: no button named '{}'", name));
    return {};
}

const Input::Axis* Input::FindAxis(InputAxisId id) const {
    if (id.index >= 0 && id.index < static_cast<int>(axes_.size())) return &axes_[static_cast<size_t>(id.index)];
    // An invalid id came from an unknown name, which was logged when it was looked up.
    if (id.index >= 0) LogOnce(fmt::format("axis#{}", id.index), fmt::format("Input: no axis with id {}", id.index));
    return nullptr;
}

const Input::Button* Input::FindButton(InputButtonId id) const {
    if (id.index >= 0 && id.index < static_cast<int>(buttons_.size()))
        return &buttons_[static_cast<size_t>(id.index)];
    if (id.index >= 0)
        LogOnce(fmt::format("button#{}", id.index), fmt::format("Input: no button with id {}", id.index));
    return nullptr;
}

float Input::GetAxis(InputAxisId id) const {
    const Axis* a = FindAxis(id);
    return a ? a->value : 0.0f;
}
float Input::GetAxisRaw(InputAxisId id) const {
    const Axis* a = FindAxis(id);
    return a ? a->rawValue : 0.0f;
}
bool Input::GetButton(InputButtonId id) const {
    const Button* b = FindButton(id);
    return b && b->down;
}
bool Input::GetButtonDown(InputButtonId id) const {
    const Button* b = FindButton(id);
    return b && b->wentDown;
}
bool Input::GetButtonUp(InputButtonId id) const {
    const Button* b = FindButton(id);
    return b && b->wentUp;
}

void Input::SetVirtualAxis(InputAxisId id, float value, InputSource from) {
    auto* a = const_cast<Axis*>(FindAxis(id));
    if (!a || from >= InputSource::Count) return;
    if (!std::isfinite(value)) {
        LogOnce(fmt::format("axis-nan:{}", a->config.name),
                fmt::format("Input: axis '{}' fed a value that is not a number; ignored", a->config.name));
        return;
    }
    if (a->config.kind == AxisConfig::Kind::Keys) value = std::clamp(value, -1.0f, 1.0f);
    a->sources[static_cast<size_t>(from)] = value;
}

void Input::SetVirtualButton(InputButtonId id, bool down, InputSource from) {
    auto* b = const_cast<Button*>(FindButton(id));
    if (!b || from >= InputSource::Count) return;
    ButtonSource& s = b->sources[static_cast<size_t>(from)];
    if (down && !s.held) s.edge = true;
    s.held = down;
}

void Input::PressVirtualButton(InputButtonId id, InputSource from) {
    auto* b = const_cast<Button*>(FindButton(id));
    if (!b || from >= InputSource::Count) return;
    ButtonSource& s = b->sources[static_cast<size_t>(from)];
    s.pressed = true;
    s.edge = true;
}

// ---- Touches ---------------------------------------------------------------------------------

Input::Finger* Input::FindFinger(int fingerId) {
    for (Finger& f : fingers_)
        if (f.id == fingerId) return &f;
    return nullptr;
}

const Input::Finger* Input::FindFinger(int fingerId) const {
    for (const Finger& f : fingers_)
        if (f.id == fingerId) return &f;
    return nullptr;
}

bool Input::FingerDown(int fingerId) const {
    const Finger* f = fingerId >= 0 ? FindFinger(fingerId) : nullptr;
    return f && f->down;
}

void Input::TouchBegin(int fingerId, Vec2 position) {
    if (fingerId < 0) {
        LogOnce("finger-negative", fmt::format("Input: TouchBegin with finger id {}; finger ids start at 0", fingerId));
        return;
    }
    Finger* f = FindFinger(fingerId);
    if (f && f->down) {
        LogOnce(fmt::format("finger-twice:{}", fingerId),
                fmt::format("Input: TouchBegin for finger {} which is already down; ignored", fingerId));
        return;
    }
    if (!f) {
        for (Finger& free : fingers_)
            if (free.id < 0) {
                f = &free;
                break;
            }
        if (!f) {
            LogOnce("finger-full", fmt::format("Input: more than {} fingers down; finger {} ignored", kMaxTouches,
                                               fingerId));
            return;
        }
        *f = Finger{};
        f->id = fingerId;
    } else if (!f->live && f->beganPending) {
        // Down, up and down again before a frame saw it: one touch that carries on.
        f->endPending = false;
    }
    f->down = true;
    f->beganPending = true;
    f->beganPosition = position;
    f->position = position;
    QueuePointer(PointerEvent::Kind::Down, fingerId, position);
}

void Input::TouchMove(int fingerId, Vec2 position) {
    Finger* f = fingerId >= 0 ? FindFinger(fingerId) : nullptr;
    if (!f || !f->down) {
        LogOnce(fmt::format("finger-move:{}", fingerId),
                fmt::format("Input: TouchMove for finger {} which is not down; ignored", fingerId));
        return;
    }
    f->position = position;
    QueuePointer(PointerEvent::Kind::Move, fingerId, position);
}

void Input::TouchEnd(int fingerId, Vec2 position) {
    Finger* f = fingerId >= 0 ? FindFinger(fingerId) : nullptr;
    if (!f || !f->down) {
        LogOnce(fmt::format("finger-end:{}", fingerId),
                fmt::format("Input: TouchEnd for finger {} which is not down; ignored", fingerId));
        return;
    }
    f->down = false;
    f->position = position;
    f->endPosition = position;
    f->endPending = true;
    QueuePointer(PointerEvent::Kind::Up, fingerId, position);
}

void Input::TouchCancel(int fingerId) {
    Finger* f = fingerId >= 0 ? FindFinger(fingerId) : nullptr;
    if (!f || !f->down) {
        LogOnce(fmt::format("finger-cancel:{}", fingerId),
                fmt::format("Input: TouchCancel for finger {} which is not down; ignored", fingerId));
        return;
    }
    f->down = false;
    f->endPosition = f->position;
    f->endPending = true;
    f->cancelPending = true;
    QueuePointer(PointerEvent::Kind::Cancel, fingerId, f->position);
}

const Touch& Input::GetTouch(int index) const {
    if (index >= 0 && index < touchCount_) return touches_[static_cast<size_t>(index)];
    LogOnce("touch-index", fmt::format("Input: GetTouch({}) with {} touches; returning an inert touch", index,
                                       touchCount_));
    return inertTouch_;
}

// ---- Mouse -----------------------------------------------------------------------------------

void Input::SetMouse(Vec2 position) {
    pendingMouse_ = position;
    if (mouseTouching_) {
        if (FingerDown(0)) TouchMove(0, position);
    } else if (pendingMouseButtons_[0].down) {
        QueuePointer(PointerEvent::Kind::Move, PointerSink::kMousePointer, position);
    }
}

void Input::SetMouseButton(int button, bool down) {
    if (button < 0 || button >= kMouseButtons) {
        LogOnce(fmt::format("mouse-button:{}", button),
                fmt::format("Input: SetMouseButton({}) is not a mouse button (0..{}); ignored", button,
                            kMouseButtons - 1));
        return;
    }
    PendingKey& p = pendingMouseButtons_[static_cast<size_t>(button)];
    if (p.down == down) return;
    p.down = down;
    (down ? p.wentDown : p.wentUp) = true;
    SetKey(static_cast<KeyCode>(KeyIndex(KeyCode::Mouse0) + button), down);
    if (button != 0) return;
    if (down) {
        // Decided at the press so a flag change mid-drag cannot leave finger 0 stuck down.
        mouseTouching_ = mouseActsAsTouch;
        if (mouseTouching_) TouchBegin(0, pendingMouse_);
        else QueuePointer(PointerEvent::Kind::Down, PointerSink::kMousePointer, pendingMouse_);
    } else {
        if (mouseTouching_) {
            if (FingerDown(0)) TouchEnd(0, pendingMouse_);
        } else {
            QueuePointer(PointerEvent::Kind::Up, PointerSink::kMousePointer, pendingMouse_);
        }
        mouseTouching_ = false;
    }
}

bool Input::GetMouseButton(int button) const {
    return button >= 0 && button < kMouseButtons && mouse_.buttons[static_cast<size_t>(button)].down;
}
bool Input::GetMouseButtonDown(int button) const {
    return button >= 0 && button < kMouseButtons && mouse_.buttons[static_cast<size_t>(button)].wentDown;
}
bool Input::GetMouseButtonUp(int button) const {
    return button >= 0 && button < kMouseButtons && mouse_.buttons[static_cast<size_t>(button)].wentUp;
}

// ---- Text ------------------------------------------------------------------------------------

void Input::TypeText(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            pendingText_ += char(c);
            ++i;
            continue;
        }
        size_t extra = 0;
        char32_t cp = 0;
        if ((c & 0xE0) == 0xC0) extra = 1, cp = c & 0x1F;
        else if ((c & 0xF0) == 0xE0) extra = 2, cp = c & 0x0F;
        else if ((c & 0xF8) == 0xF0) extra = 3, cp = c & 0x07;
        bool ok = extra > 0 && i + extra < s.size();
        for (size_t k = 1; ok && k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            ok = (cc & 0xC0) == 0x80;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not characters.
        static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (ok && (cp < kMin[extra] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)) ok = false;
        if (!ok) {
            AppendUtf8(pendingText_, kReplacement);  // and resynchronise on the next byte
            ++i;
            continue;
        }
        pendingText_.append(s.substr(i, extra + 1));
        i += extra + 1;
    }
}

void Input::TypeText(std::u16string_view s) {
    for (size_t i = 0; i < s.size(); ++i) {
        const char32_t u = s[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            AppendUtf8(pendingText_, 0x10000 + ((u - 0xD800) << 10) + (char32_t(s[i + 1]) - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            AppendUtf8(pendingText_, kReplacement);
        } else {
            AppendUtf8(pendingText_, u);
        }
    }
}

// ---- Screen and hooks ------------------------------------------------------------------------

void Input::SetScreenSize(int width, int height) {
    if (width <= 0 || height <= 0) {
        engine_.log().Error(fmt::format("Input: screen size {}x{} is not positive; kept {}x{}", width, height,
                                        screenWidth_, screenHeight_));
        return;
    }
    screenWidth_ = width;
    screenHeight_ = height;
}

void Input::AddPointerSink(PointerSink* sink) {
    if (!sink || std::find(sinks_.begin(), sinks_.end(), sink) != sinks_.end()) return;
    sinks_.push_back(sink);
}

void Input::RemovePointerSink(PointerSink* sink) {
    auto it = std::find(sinks_.begin(), sinks_.end(), sink);
    if (it == sinks_.end()) return;
    if (dispatchingPointers_) *it = nullptr;  // compacted once the dispatch is over
    else sinks_.erase(it);
}

std::optional<Vec2> Input::ResolveScreenPoint(const std::string& path) const {
    if (!resolver_) return std::nullopt;
    return resolver_(path);
}

int Input::AddFeeder(std::function<void()> feeder) {
    const int token = nextFeederToken_++;
    feeders_.push_back(std::make_unique<Feeder>(Feeder{token, std::move(feeder)}));
    return token;
}

void Input::RemoveFeeder(int token) {
    for (auto& f : feeders_)
        if (f && f->token == token) f->token = 0;  // dropped after the current run, if any
    if (!runningFeeders_) std::erase_if(feeders_, [](const auto& f) { return f->token == 0; });
}

void Input::RunFeeders() {
    runningFeeders_ = true;
    const size_t n = feeders_.size();
    for (size_t i = 0; i < n; ++i)
        if (feeders_[i]->token != 0) feeders_[i]->fn();
    runningFeeders_ = false;
    std::erase_if(feeders_, [](const auto& f) { return f->token == 0; });
}

void Input::QueuePointer(PointerEvent::Kind kind, int pointer, Vec2 position) {
    // A window sends many moves between frames; the sinks need the last one.
    if (kind == PointerEvent::Kind::Move && !pointerEvents_.empty()) {
        PointerEvent& last = pointerEvents_.back();
        if (last.kind == PointerEvent::Kind::Move && last.pointer == pointer) {
            last.position = position;
            return;
        }
    }
    pointerEvents_.push_back({kind, pointer, position});
}

// ---- The frame's snapshot --------------------------------------------------------------------

void Input::CommitKeys() {
    for (size_t i = 0; i < keys_.size(); ++i) {
        PendingKey& p = pendingKeys_[i];
        keys_[i] = {p.down, p.wentDown, p.wentUp};
        p.wentDown = p.wentUp = false;
    }
    for (size_t i = 0; i < mouse_.buttons.size(); ++i) {
        PendingKey& p = pendingMouseButtons_[i];
        mouse_.buttons[i] = {p.down, p.wentDown, p.wentUp};
        p.wentDown = p.wentUp = false;
    }
    mouse_.delta = pendingMouse_ - mouse_.position;
    mouse_.position = pendingMouse_;
}

void Input::CommitTouches() {
    const double now = engine_.time().unscaledTime;
    for (Finger& f : fingers_) {
        if (f.id < 0) continue;
        if (f.finished) {
            // Ended or Canceled was shown last frame: the slot is free unless the finger came back.
            if (!f.beganPending) {
                f = Finger{};
                continue;
            }
            f.live = false;
            f.finished = false;
        }
        if (!f.live) {
            if (!f.beganPending) continue;
            f.beganPending = false;
            f.live = true;
            f.order = nextTouchOrder_++;
            f.committed = f.beganPosition;
            f.phase = TouchPhase::Began;
            f.delta = {0, 0};
            const bool again = now - lastTapTime_ <= kMultiTapSeconds &&
                               glm::length(f.beganPosition - lastTapPosition_) <= kMultiTapPixels;
            f.tapCount = again ? lastTapCount_ + 1 : 1;
            continue;
        }
        if (f.endPending) {
            f.endPending = false;
            f.finished = true;
            f.delta = f.endPosition - f.committed;
            f.committed = f.endPosition;
            if (f.cancelPending) {
                f.cancelPending = false;
                f.phase = TouchPhase::Canceled;
            } else {
                f.phase = TouchPhase::Ended;
                lastTapTime_ = now;
                lastTapPosition_ = f.endPosition;
                lastTapCount_ = f.tapCount;
            }
            continue;
        }
        f.delta = f.position - f.committed;
        f.committed = f.position;
        f.phase = (f.delta.x != 0 || f.delta.y != 0) ? TouchPhase::Moved : TouchPhase::Stationary;
    }

    // The list in the order the touches began (a handful at most).
    touchCount_ = 0;
    for (const Finger& f : fingers_)
        if (f.id >= 0 && f.live) {
            size_t at = static_cast<size_t>(touchCount_++);
            touches_[at] = {f.id, f.committed, f.delta, f.phase, f.tapCount};
            touchOrder_[at] = f.order;
            while (at > 0 && touchOrder_[at - 1] > touchOrder_[at]) {
                std::swap(touches_[at - 1], touches_[at]);
                std::swap(touchOrder_[at - 1], touchOrder_[at]);
                --at;
            }
        }
}

void Input::CommitAxesAndButtons(float dt) {
    for (Axis& a : axes_) {
        const AxisConfig& c = a.config;
        float keys = 0;
        switch (c.kind) {
            case AxisConfig::Kind::Keys: {
                auto anyDown = [this](const std::vector<KeyCode>& list) {
                    for (KeyCode k : list)
                        if (KeyIndex(k) > 0 && KeyIndex(k) < static_cast<int>(KeyCode::Count) && keys_[KeyIndex(k)].down)
                            return true;
                    return false;
                };
                keys = (anyDown(c.positive) ? 1.0f : 0.0f) - (anyDown(c.negative) ? 1.0f : 0.0f);
                if (c.sensitivity <= 0) {
                    a.smoothed = keys;
                } else if (keys != 0) {
                    if (c.snap && a.smoothed * keys < 0) a.smoothed = 0;
                    a.smoothed = MoveToward(a.smoothed, keys, c.sensitivity * dt);
                } else {
                    a.smoothed = c.gravity <= 0 ? 0.0f : MoveToward(a.smoothed, 0, c.gravity * dt);
                }
                break;
            }
            case AxisConfig::Kind::MouseX: a.smoothed = keys = mouse_.delta.x * c.mouseScale; break;
            case AxisConfig::Kind::MouseY: a.smoothed = keys = mouse_.delta.y * c.mouseScale; break;
        }
        a.value = Strongest(a.smoothed, a.sources);
        a.rawValue = Strongest(keys, a.sources);
    }

    for (Button& b : buttons_) {
        // `held` is true when some source has been down since before the last snapshot.
        bool down = false, edge = false, held = false;
        for (KeyCode k : b.config.keys) {
            if (KeyIndex(k) <= 0 || KeyIndex(k) >= static_cast<int>(KeyCode::Count)) continue;
            const KeyState& s = keys_[KeyIndex(k)];
            down = down || s.down;
            edge = edge || s.wentDown;
            held = held || (s.down && !s.wentDown);
        }
        for (ButtonSource& s : b.sources) {
            down = down || s.held || s.pressed;
            edge = edge || s.edge;
            held = held || (s.held && !s.edge);
            s.pressed = s.edge = false;
        }
        // A press and release between two frames still shows as down and up in one frame; so does
        // a release and a new press while it was down.
        const bool was = b.down;
        const bool again = was && down && edge && !held;
        b.wentDown = (!was && (down || edge)) || again;
        b.wentUp = ((was || edge) && !down) || again;
        b.down = down;
    }
}

void Input::Commit() {
    CommitKeys();
    CommitTouches();
    text_.swap(pendingText_);
    pendingText_.clear();
    CommitAxesAndButtons(engine_.time().unscaledDeltaTime);

    // Pointer events go out last, so a sink reading the touches sees this frame's.
    dispatching_.swap(pointerEvents_);
    pointerEvents_.clear();
    dispatchingPointers_ = true;
    for (const PointerEvent& e : dispatching_)
        for (size_t i = 0; i < sinks_.size(); ++i) {
            PointerSink* s = sinks_[i];
            if (!s) continue;
            switch (e.kind) {
                case PointerEvent::Kind::Down: s->OnPointerDown(e.pointer, e.position); break;
                case PointerEvent::Kind::Move: s->OnPointerMove(e.pointer, e.position); break;
                case PointerEvent::Kind::Up: s->OnPointerUp(e.pointer, e.position, false); break;
                case PointerEvent::Kind::Cancel: s->OnPointerUp(e.pointer, e.position, true); break;
            }
        }
    dispatchingPointers_ = false;
    dispatching_.clear();
    std::erase(sinks_, nullptr);
}

}  // namespace kh
