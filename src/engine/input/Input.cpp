// The input service: fed state is kept apart and becomes the frame's snapshot in the Input phase.
#include "engine/input/Input.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/base/Utf8.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"

namespace kh {

namespace {

// Indexed by the integer value of KeyCode, so the order here must match the enum. The array is
// sized by KeyCode::Count: one name too many fails to compile, but one too few silently leaves an
// empty name at the end.
constexpr std::array<std::string_view, static_cast<size_t>(KeyCode::Count)> kKeyNames = {
    "None",   "A",         "B",         "C",         "D",          "E",      "F",         "G",          "H",
    "I",      "J",         "K",         "L",         "M",          "N",      "O",         "P",          "Q",
    "R",      "S",         "T",         "U",         "V",          "W",      "X",         "Y",          "Z",
    "Alpha0", "Alpha1",    "Alpha2",    "Alpha3",    "Alpha4",     "Alpha5", "Alpha6",    "Alpha7",     "Alpha8",
    "Alpha9", "UpArrow",   "DownArrow", "LeftArrow", "RightArrow", "Space",  "LeftShift", "RightShift", "Escape",
    "Return", "Backspace", "Tab",       "Mouse0",    "Mouse1",     "Mouse2",
};

// Folds ASCII A to Z and nothing else, whatever the locale, so "escape" matches "Escape" while
// bytes from 0x80 up must be equal. The length test also keeps b[i] in range.
bool SameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

float MoveToward(float from, float to, float step) {
    // Landing exactly on the target prevents overshoot and jitter around it: with a step of 0.3,
    // 0.2 goes to 0.5 on the way to 1, while 0.9 goes straight to 1.
    if (std::abs(to - from) <= step) return to;
    return from + (to > from ? step : -step);
}

// The value of largest magnitude; the first one wins a tie.
template <size_t N>
float Strongest(float first, const std::array<float, N>& rest) {
    // Inputs compete rather than add up, and the winner keeps its sign: a first value of 0.3
    // against -0.8 and 0.5 gives -0.8.
    float best = first;
    for (float v : rest)
        if (std::abs(v) > std::abs(best)) best = v;
    return best;
}

// Stands in for a byte or surrogate that cannot be decoded, so broken input shows up in the text
// instead of vanishing.
constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

std::string_view KeyName(KeyCode key) {
    const auto i = static_cast<size_t>(key);
    // None has a table entry but counts as having no name, so it gives the same empty view as a
    // code outside the table.
    if (key == KeyCode::None || i >= kKeyNames.size()) return {};
    return kKeyNames[i];
}

std::optional<KeyCode> KeyFromName(std::string_view name) {
    // Starts at 1 to pass over None; asking for "None" therefore ends in nullopt rather than in a
    // key that ValidKey would refuse.
    for (size_t i = 1; i < kKeyNames.size(); ++i)
        if (SameLetters(name, kKeyNames[i])) return static_cast<KeyCode>(i);
    // A bare digit is shorthand for the number row: "7" becomes Alpha0 + 7. This relies on Alpha0
    // to Alpha9 being consecutive in the enum.
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9')
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (name[0] - '0'));
    if (SameLetters(name, "Back")) return KeyCode::Escape;
    return std::nullopt;
}

// ---- Construction ----------------------------------------------------------------------------

Input::Input(Engine& engine) : engine_(engine) {
    using K = KeyCode;
    // These defaults go through the same path as later definitions, so defining "Horizontal" again
    // rebinds it and leaves its id as it was.
    DefineAxis({.name = "Horizontal", .positive = {K::D, K::RightArrow}, .negative = {K::A, K::LeftArrow}});
    DefineAxis({.name = "Vertical", .positive = {K::W, K::UpArrow}, .negative = {K::S, K::DownArrow}});
    DefineAxis({.name = "Mouse X", .kind = AxisConfig::Kind::MouseX, .positive = {}, .negative = {}});
    DefineAxis({.name = "Mouse Y", .kind = AxisConfig::Kind::MouseY, .positive = {}, .negative = {}});
    DefineButton({.name = "Jump", .keys = {K::Space}});
    DefineButton({.name = "Run", .keys = {K::LeftShift, K::RightShift}});
    // Room for a burst of events between frames without growing in the steady state.
    pointerEvents_.reserve(64);
    // Commit swaps this buffer with pointerEvents_, so both need the room; the same goes for the
    // two text buffers.
    dispatching_.reserve(64);
    text_.reserve(64);
    pendingText_.reserve(64);
    // Feeders run before Commit so that what they feed lands in this frame's snapshot, not the
    // next one. The lambda holds this, so the Input must stay at its address for as long as the
    // engine can run the system.
    engine_.AddSystem(Phase::Input, [this](Engine&) {
        RunFeeders();
        Commit();
    });
}

void Input::LogOnce(std::string_view key, const std::string& line) const {
    // The set remembers keys, not messages: a second problem under a known key is dropped even if
    // its text differs. Callers put the id or name in the key where each one deserves its own
    // line.
    if (loggedOnce_.emplace(key).second) engine_.log().Error(line);
}

// ---- Keys ------------------------------------------------------------------------------------

bool Input::ValidKey(KeyCode key, const char* what) const {
    // Guards the array indexing in SetKey and the key getters. The log key holds the code but not
    // the caller, so a bad code passed to both SetKey and GetKey is reported once, under whichever
    // came first.
    const int index = KeyIndex(key);
    if (key != KeyCode::None && index > 0 && index < static_cast<int>(KeyCode::Count)) return true;
    LogOnce(fmt::format("key:{}", index), fmt::format("Input: {} with an unknown key code {}; ignored", what, index));
    return false;
}

void Input::SetKey(KeyCode key, bool down) {
    if (!ValidKey(key, "SetKey")) return;
    PendingKey& pending = pendingKeys_[KeyIndex(key)];
    // Without this test, auto-repeat would set wentDown again and GetKeyDown would fire repeatedly
    // while a key is held.
    if (pending.down == down) return;  // a repeat from the window
    // The level and the two edges are stored apart so a fast tap survives: press and release
    // between two commits leave down false with wentDown and wentUp both true. CommitKeys clears
    // the edges but keeps the level.
    pending.down = down;
    (down ? pending.wentDown : pending.wentUp) = true;
}

bool Input::GetKey(KeyCode key) const { return ValidKey(key, "GetKey") && keys_[KeyIndex(key)].down; }
bool Input::GetKeyDown(KeyCode key) const { return ValidKey(key, "GetKeyDown") && keys_[KeyIndex(key)].wentDown; }
bool Input::GetKeyUp(KeyCode key) const { return ValidKey(key, "GetKeyUp") && keys_[KeyIndex(key)].wentUp; }

// ---- Axes and buttons ------------------------------------------------------------------------

InputAxisId Input::DefineAxis(AxisConfig config) {
    // Redefining a name replaces the config in place. Ids already handed out stay valid, and the
    // axis keeps its smoothed value, its sources and its held counts.
    for (size_t i = 0; i < axes_.size(); ++i)
        if (axes_[i].config.name == config.name) {
            axes_[i].config = std::move(config);
            return {static_cast<int>(i)};
        }
    // Growing the vector can move the axes, so a pointer from FindAxis must not be kept across a
    // DefineAxis call. The id is an index and survives.
    axes_.push_back(Axis{.config = std::move(config)});
    return {static_cast<int>(axes_.size() - 1)};
}

InputButtonId Input::DefineButton(ButtonConfig config) {
    // Same rule as for axes: a known name keeps its id and its current state, and just the
    // bindings change.
    for (size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i].config.name == config.name) {
            buttons_[i].config = std::move(config);
            return {static_cast<int>(i)};
        }
    buttons_.push_back(Button{.config = std::move(config)});
    return {static_cast<int>(buttons_.size() - 1)};
}

// A linear search comparing strings, meant for looking a name up once and keeping the id. An
// unknown name is logged once and gives a default id, which the getters answer with zero.
InputAxisId Input::AxisId(std::string_view name) const {
    for (size_t i = 0; i < axes_.size(); ++i)
        if (axes_[i].config.name == name) return {static_cast<int>(i)};
    LogOnce(fmt::format("axis:{}", name), fmt::format("Input: no axis named '{}'", CutForLog(name)));
    return {};
}

InputButtonId Input::ButtonId(std::string_view name) const {
    for (size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i].config.name == name) return {static_cast<int>(i)};
    LogOnce(fmt::format("button:{}", name), fmt::format("Input: no button named '{}'", CutForLog(name)));
    return {};
}

const Input::Axis* Input::FindAxis(InputAxisId id) const {
    // The returned pointer goes straight into axes_. The public setters cast its const away, which
    // is sound because they are non-const members working on their own data.
    if (id.index >= 0 && id.index < static_cast<int>(axes_.size())) return &axes_[static_cast<size_t>(id.index)];
    // An invalid id came from an unknown name, which was logged when it was looked up.
    if (id.index >= 0) LogOnce(fmt::format("axis#{}", id.index), fmt::format("Input: no axis with id {}", id.index));
    return nullptr;
}

const Input::Button* Input::FindButton(InputButtonId id) const {
    if (id.index >= 0 && id.index < static_cast<int>(buttons_.size())) return &buttons_[static_cast<size_t>(id.index)];
    if (id.index >= 0)
        LogOnce(fmt::format("button#{}", id.index), fmt::format("Input: no button with id {}", id.index));
    return nullptr;
}

float Input::GetAxis(InputAxisId id) const {
    const Axis* axis = FindAxis(id);
    return axis ? axis->value : 0.0f;
}
// Raw skips the smoothing of key axes, so keys give exactly -1, 0 or 1 here. Virtual sources take
// part in both values, and for mouse axes the two are the same.
float Input::GetAxisRaw(InputAxisId id) const {
    const Axis* axis = FindAxis(id);
    return axis ? axis->rawValue : 0.0f;
}
bool Input::GetButton(InputButtonId id) const {
    const Button* button = FindButton(id);
    return button && button->down;
}
bool Input::GetButtonDown(InputButtonId id) const {
    const Button* button = FindButton(id);
    return button && button->wentDown;
}
bool Input::GetButtonUp(InputButtonId id) const {
    const Button* button = FindButton(id);
    return button && button->wentUp;
}

void Input::SetVirtualAxis(InputAxisId id, float value, InputSource from) {
    auto* axis = const_cast<Axis*>(FindAxis(id));
    if (!axis || from >= InputSource::Count) return;
    // Tested before the clamp, which does not turn a NaN into a usable number. An infinity on a
    // mouse axis would not be clamped at all and would beat every finite input in Strongest.
    if (!std::isfinite(value)) {
        LogOnce(fmt::format("axis-nan:{}", axis->config.name),
                fmt::format("Input: axis '{}' fed a value that is not a number; ignored", axis->config.name));
        return;
    }
    // Key axes promise -1..1; mouse axes carry scaled movement for a frame and may go well past 1.
    if (axis->config.kind == AxisConfig::Kind::Keys) value = std::clamp(value, -1.0f, 1.0f);
    // The value is a level, not an event: Commit reads it without clearing it, so a stick that
    // returns to rest has to feed 0.
    axis->sources[static_cast<size_t>(from)] = value;
}

void Input::HoldAxisKey(InputAxisId id, int direction, bool down) {
    auto* axis = const_cast<Axis*>(FindAxis(id));
    if (!axis) return;
    if (axis->config.kind != AxisConfig::Kind::Keys || direction == 0) {
        LogOnce(fmt::format("axis-hold:{}", axis->config.name),
                fmt::format("Input: axis '{}' held with direction {}; only key axes with a direction of 1 or -1 take "
                            "on-screen keys",
                            axis->config.name, direction));
        return;
    }
    // A count rather than a flag, so two on-screen keys can share a direction: after two presses
    // and one release the count is 1 and the axis is still held. Callers must pair each press with
    // a release.
    int& held = direction > 0 ? axis->heldPositive : axis->heldNegative;
    if (down) ++held;
    else if (held > 0) --held;
    else
        LogOnce(fmt::format("axis-release:{}", axis->config.name),
                fmt::format("Input: axis '{}' released an on-screen key that was not held", axis->config.name));
}

void Input::SetVirtualButton(InputButtonId id, bool down, InputSource from) {
    auto* button = const_cast<Button*>(FindButton(id));
    if (!button || from >= InputSource::Count) return;
    ButtonSource& source = button->sources[static_cast<size_t>(from)];
    // The edge is set on the change from up to down, so repeating down = true does not press
    // again. It outlives a release before the next commit, which is how a very short press still
    // gets seen.
    if (down && !source.held) source.edge = true;
    source.held = down;
}

// A click with no release to follow: pressed makes the button down for one snapshot, and the
// commit after that reports it up unless something else holds it.
void Input::PressVirtualButton(InputButtonId id, InputSource from) {
    auto* button = const_cast<Button*>(FindButton(id));
    if (!button || from >= InputSource::Count) return;
    ButtonSource& source = button->sources[static_cast<size_t>(from)];
    source.pressed = true;
    source.edge = true;
}

// ---- Touches ---------------------------------------------------------------------------------

Input::Finger* Input::FindFinger(int fingerId) {
    for (Finger& finger : fingers_)
        if (finger.id == fingerId) return &finger;
    return nullptr;
}

const Input::Finger* Input::FindFinger(int fingerId) const {
    for (const Finger& finger : fingers_)
        if (finger.id == fingerId) return &finger;
    return nullptr;
}

bool Input::FingerDown(int fingerId) const {
    // A slot can still carry this id after the finger has lifted, until its end has been shown, so
    // finding the finger is not enough and its down flag decides.
    const Finger* finger = fingerId >= 0 ? FindFinger(fingerId) : nullptr;
    return finger && finger->down;
}

void Input::TouchBegin(int fingerId, Vec2 position) {
    if (fingerId < 0) {
        LogOnce("finger-negative", fmt::format("Input: TouchBegin with finger id {}; finger ids start at 0", fingerId));
        return;
    }
    Finger* finger = FindFinger(fingerId);
    if (finger && finger->down) {
        LogOnce(fmt::format("finger-twice:{}", fingerId),
                fmt::format("Input: TouchBegin for finger {} which is already down; ignored", fingerId));
        return;
    }
    if (!finger) {
        // A negative id marks a free slot. A lifted finger keeps its slot until CommitTouches has
        // shown its last phase and released it.
        for (Finger& free : fingers_)
            if (free.id < 0) {
                finger = &free;
                break;
            }
        if (!finger) {
            LogOnce("finger-full",
                    fmt::format("Input: more than {} fingers down; finger {} ignored", kMaxTouches, fingerId));
            return;
        }
        *finger = Finger{};
        finger->id = fingerId;
    } else if (!finger->live && finger->beganPending) {
        // Down, up and down again before a frame saw it: one touch that carries on.
        finger->endPending = false;
    }
    // down follows the device at once, while beganPending waits for CommitTouches. If a touch
    // already shown is lifted and the finger lands again before the commit, the old touch shows
    // Ended in that frame and the new one Began in the next.
    finger->down = true;
    finger->beganPending = true;
    finger->beganPosition = position;
    finger->position = position;
    QueuePointer(PointerEvent::Kind::Down, fingerId, position);
}

void Input::TouchMove(int fingerId, Vec2 position) {
    Finger* finger = fingerId >= 0 ? FindFinger(fingerId) : nullptr;
    if (!finger || !finger->down) {
        LogOnce(fmt::format("finger-move:{}", fingerId),
                fmt::format("Input: TouchMove for finger {} which is not down; ignored", fingerId));
        return;
    }
    // Overwrites the previous position, so several moves between frames become a single delta
    // measured from the last committed position.
    finger->position = position;
    QueuePointer(PointerEvent::Kind::Move, fingerId, position);
}

void Input::TouchEnd(int fingerId, Vec2 position) {
    Finger* finger = fingerId >= 0 ? FindFinger(fingerId) : nullptr;
    if (!finger || !finger->down) {
        LogOnce(fmt::format("finger-end:{}", fingerId),
                fmt::format("Input: TouchEnd for finger {} which is not down; ignored", fingerId));
        return;
    }
    finger->down = false;
    finger->position = position;
    // Kept apart from position because a new touch by the same finger may overwrite position
    // before this end has been committed.
    finger->endPosition = position;
    finger->endPending = true;
    QueuePointer(PointerEvent::Kind::Up, fingerId, position);
}

void Input::TouchCancel(int fingerId) {
    Finger* finger = fingerId >= 0 ? FindFinger(fingerId) : nullptr;
    if (!finger || !finger->down) {
        LogOnce(fmt::format("finger-cancel:{}", fingerId),
                fmt::format("Input: TouchCancel for finger {} which is not down; ignored", fingerId));
        return;
    }
    finger->down = false;
    // A cancel brings no position of its own, so the last known one serves as the end.
    finger->endPosition = finger->position;
    finger->endPending = true;
    finger->cancelPending = true;
    QueuePointer(PointerEvent::Kind::Cancel, fingerId, finger->position);
}

const Touch& Input::GetTouch(int index) const {
    // The index is a place in this frame's list, ordered by when touches began. It can shift when
    // an earlier touch goes away, so follow a finger by its id from frame to frame.
    if (index >= 0 && index < touchCount_) return touches_[static_cast<size_t>(index)];
    LogOnce("touch-index",
            fmt::format("Input: GetTouch({}) with {} touches; returning an inert touch", index, touchCount_));
    return inertTouch_;
}

// ---- Mouse -----------------------------------------------------------------------------------

void Input::SetMouse(Vec2 position) {
    pendingMouse_ = position;
    // Moves go wherever the press went. With no button 0 press in progress, the mouse only updates
    // its position and queues no pointer event.
    if (mouseTouching_) {
        // Finger 0 may have been ended or cancelled by a direct touch call during the drag;
        // checking first avoids logging that as an error.
        if (FingerDown(0)) TouchMove(0, position);
    } else if (pendingMouseButtons_[0].down) {
        QueuePointer(PointerEvent::Kind::Move, PointerSink::kMousePointer, position);
    }
}

void Input::SetMouseButton(int button, bool down) {
    if (button < 0 || button >= kMouseButtons) {
        LogOnce(
            fmt::format("mouse-button:{}", button),
            fmt::format("Input: SetMouseButton({}) is not a mouse button (0..{}); ignored", button, kMouseButtons - 1));
        return;
    }
    PendingKey& pending = pendingMouseButtons_[static_cast<size_t>(button)];
    if (pending.down == down) return;
    pending.down = down;
    (down ? pending.wentDown : pending.wentUp) = true;
    // Mirrors the button into the key table so bindings can name Mouse0 to Mouse2. This needs
    // those codes to be consecutive and at least kMouseButtons of them.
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
        // Cleared after the release has been routed; clearing it earlier would send the Up to the
        // mouse pointer instead of ending finger 0.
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

void Input::TypeText(std::string_view text) {
    // Copies valid UTF-8 through and replaces what is broken one byte at a time. For E2 82 41, the
    // E2 fails because 41 is no continuation, then 82 fails as a lead, giving two replacement
    // characters and then "A".
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            pendingText_ += char(lead);
            ++i;
            continue;
        }
        size_t extra = 0;
        char32_t codePoint = 0;
        // The lead byte's high bits give the number of continuation bytes and its low bits start
        // the code point. C3 A9 gives extra = 1 and 3, then (3 << 6) | 0x29 = 0xE9.
        if ((lead & 0xE0) == 0xC0) extra = 1, codePoint = lead & 0x1F;
        else if ((lead & 0xF0) == 0xE0) extra = 2, codePoint = lead & 0x0F;
        else if ((lead & 0xF8) == 0xF0) extra = 3, codePoint = lead & 0x07;
        // A stray continuation byte leaves extra at 0 and fails here, as does a sequence cut off
        // by the end of the text. Calls are decoded separately, so a character must not be split
        // between two of them.
        bool ok = extra > 0 && i + extra < text.size();
        for (size_t k = 1; ok && k <= extra; ++k) {
            const auto continuation = static_cast<unsigned char>(text[i + k]);
            ok = (continuation & 0xC0) == 0x80;
            codePoint = (codePoint << 6) | (continuation & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not characters.
        static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        // kMin holds the smallest value that needs each length: C0 80 decodes to 0, below 0x80,
        // and is refused as a two-byte form.
        if (ok && (codePoint < kMin[extra] || (codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF))
            ok = false;
        if (!ok) {
            AppendUtf8(pendingText_, kReplacement);  // and resynchronise on the next byte
            ++i;
            continue;
        }
        pendingText_.append(text.substr(i, extra + 1));
        i += extra + 1;
    }
}

void Input::TypeText(std::u16string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const char32_t unit = text[i];
        // A high surrogate followed by a low one makes a single character: D83D DE00 gives 0x10000
        // + (0x3D << 10) + 0x200 = 0x1F600. The second unit is then skipped.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            AppendUtf8(pendingText_, 0x10000 + ((unit - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            // A surrogate without its partner, including a high one at the very end of the text;
            // it is not held over for the next call.
            AppendUtf8(pendingText_, kReplacement);
        } else {
            AppendUtf8(pendingText_, unit);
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

void Input::SetWindowSize(int width, int height) {
    if (width <= 0 || height <= 0) {
        engine_.log().Error(fmt::format("Input: window size {}x{} is not positive; kept its shorter side {}", width,
                                        height, windowShortSide_));
        return;
    }
    // The shorter side does not depend on orientation: 1920x1080 and 1080x1920 both give 1080.
    windowShortSide_ = std::min(width, height);
}

void Input::AddPointerSink(PointerSink* sink) {
    // Refusing duplicates keeps a sink from hearing the same event twice, and lets one
    // RemovePointerSink call undo any number of adds.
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
    // Held by pointer so a feeder that adds another while running does not move its own function
    // when the vector grows.
    feeders_.push_back(std::make_unique<Feeder>(Feeder{token, std::move(feeder)}));
    return token;
}

void Input::RemoveFeeder(int token) {
    for (auto& feeder : feeders_)
        if (feeder && feeder->token == token) feeder->token = 0;  // dropped after the current run, if any
    // Erasing in the middle of RunFeeders would shift the entries under its index and could
    // destroy the function being run, so during a run the zero token is just a mark.
    if (!runningFeeders_) std::erase_if(feeders_, [](const auto& feeder) { return feeder->token == 0; });
}

void Input::RunFeeders() {
    runningFeeders_ = true;
    // The count is taken up front: a feeder added during the run is first called on the next
    // frame.
    const size_t count = feeders_.size();
    for (size_t i = 0; i < count; ++i)
        if (feeders_[i]->token != 0) feeders_[i]->fn();
    runningFeeders_ = false;
    std::erase_if(feeders_, [](const auto& feeder) { return feeder->token == 0; });
}

void Input::QueuePointer(PointerEvent::Kind kind, int pointer, Vec2 position) {
    // A window sends many moves between frames; the sinks need the last one.
    if (kind == PointerEvent::Kind::Move && !pointerEvents_.empty()) {
        // Merges only with the very last event, so a move never crosses a Down, an Up or another
        // pointer's move and the order of events is kept.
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
        PendingKey& pending = pendingKeys_[i];
        // Copies level and edges, then clears just the edges, so a held key stays down in later
        // snapshots while its wentDown lasts for one.
        keys_[i] = {pending.down, pending.wentDown, pending.wentUp};
        pending.wentDown = pending.wentUp = false;
    }
    for (size_t i = 0; i < mouse_.buttons.size(); ++i) {
        PendingKey& pending = pendingMouseButtons_[i];
        mouse_.buttons[i] = {pending.down, pending.wentDown, pending.wentUp};
        pending.wentDown = pending.wentUp = false;
    }
    // Must come before the position is overwritten. The mouse axes read this delta later in the
    // same commit.
    mouse_.delta = pendingMouse_ - mouse_.position;
    mouse_.position = pendingMouse_;
}

void Input::CommitTouches() {
    const double now = engine_.time().unscaledTime;
    // Each slot moves at most one step per commit: Began, then Moved or Stationary, then Ended or
    // Canceled for one frame, then free. A tap that starts and ends between two commits therefore
    // shows Began now and Ended on the next frame.
    for (Finger& finger : fingers_) {
        if (finger.id < 0) continue;
        if (finger.finished) {
            // Ended or Canceled was shown last frame: the slot is free unless the finger came back.
            if (!finger.beganPending) {
                finger = Finger{};
                continue;
            }
            // The finger landed again while its old touch was showing its end. Dropping live lets
            // the code below begin a new touch in this same pass.
            finger.live = false;
            finger.finished = false;
        }
        if (!finger.live) {
            if (!finger.beganPending) continue;
            finger.beganPending = false;
            finger.live = true;
            finger.order = nextTouchOrder_++;
            finger.committed = finger.beganPosition;
            finger.phase = TouchPhase::Began;
            finger.delta = {0, 0};
            // Time and distance run from the end of the previous touch to the start of this one,
            // whichever finger made it. A second tap close by gets tapCount 2, a third 3;
            // otherwise the count restarts at 1.
            const bool again = now - lastTapTime_ <= kMultiTapSeconds &&
                               glm::length(finger.beganPosition - lastTapPosition_) <= kMultiTapPixels;
            finger.tapCount = again ? lastTapCount_ + 1 : 1;
            continue;
        }
        if (finger.endPending) {
            finger.endPending = false;
            finger.finished = true;
            // The last movement is reported together with the end, so the deltas since Began add
            // up to the whole path.
            finger.delta = finger.endPosition - finger.committed;
            finger.committed = finger.endPosition;
            if (finger.cancelPending) {
                finger.cancelPending = false;
                finger.phase = TouchPhase::Canceled;
            } else {
                finger.phase = TouchPhase::Ended;
                // A cancelled touch skips this, so it neither counts as a tap nor changes the
                // record of the one before it.
                lastTapTime_ = now;
                lastTapPosition_ = finger.endPosition;
                lastTapCount_ = finger.tapCount;
            }
            continue;
        }
        finger.delta = finger.position - finger.committed;
        finger.committed = finger.position;
        finger.phase = (finger.delta.x != 0 || finger.delta.y != 0) ? TouchPhase::Moved : TouchPhase::Stationary;
    }

    // The list in the order the touches began (a handful at most).
    touchCount_ = 0;
    for (const Finger& finger : fingers_)
        if (finger.id >= 0 && finger.live) {
            size_t at = static_cast<size_t>(touchCount_++);
            touches_[at] = {finger.id, finger.committed, finger.delta, finger.phase, finger.tapCount};
            touchOrder_[at] = finger.order;
            // Insertion sort by start order, moving both arrays together: orders 5, 7 and then 6
            // swap once to give 5, 6, 7. Slot order would not do, since freed slots are reused.
            while (at > 0 && touchOrder_[at - 1] > touchOrder_[at]) {
                std::swap(touches_[at - 1], touches_[at]);
                std::swap(touchOrder_[at - 1], touchOrder_[at]);
                --at;
            }
        }
}

void Input::CommitAxesAndButtons(float dt) {
    for (Axis& axis : axes_) {
        const AxisConfig& config = axis.config;
        float keys = 0;
        switch (config.kind) {
            case AxisConfig::Kind::Keys: {
                auto anyDown = [this](const std::vector<KeyCode>& list) {
                    for (KeyCode key : list)
                        if (KeyIndex(key) > 0 && KeyIndex(key) < static_cast<int>(KeyCode::Count) &&
                            keys_[KeyIndex(key)].down)
                            return true;
                    return false;
                };
                const bool positive = axis.heldPositive > 0 || anyDown(config.positive);
                const bool negative = axis.heldNegative > 0 || anyDown(config.negative);
                keys = (positive ? 1.0f : 0.0f) - (negative ? 1.0f : 0.0f);
                // Opposite directions held together cancel to 0, and the axis then falls back by
                // gravity as if nothing were held.
                if (config.sensitivity <= 0) {
                    axis.smoothed = keys;
                } else if (keys != 0) {
                    // With snap, reversing starts from the centre: at 0.6 with the opposite key
                    // down, the value drops to 0 and heads for -1 from there instead of first
                    // working off the 0.6.
                    if (config.snap && axis.smoothed * keys < 0) axis.smoothed = 0;
                    axis.smoothed = MoveToward(axis.smoothed, keys, config.sensitivity * dt);
                } else {
                    // A gravity of zero or less means an immediate return to 0, not an axis that
                    // never comes back.
                    axis.smoothed = config.gravity <= 0 ? 0.0f : MoveToward(axis.smoothed, 0, config.gravity * dt);
                }
                break;
            }
            case AxisConfig::Kind::MouseX: axis.smoothed = keys = mouse_.delta.x * config.mouseScale; break;
            case AxisConfig::Kind::MouseY: axis.smoothed = keys = mouse_.delta.y * config.mouseScale; break;
        }
        // Smoothing applies to the keys alone; virtual sources enter as they were fed. With equal
        // strength the keys win, because they come first.
        axis.value = Strongest(axis.smoothed, axis.sources);
        axis.rawValue = Strongest(keys, axis.sources);
    }

    for (Button& button : buttons_) {
        // `held` is true when some source has been down since before the last snapshot.
        bool down = false, edge = false, held = false;
        for (KeyCode key : button.config.keys) {
            if (KeyIndex(key) <= 0 || KeyIndex(key) >= static_cast<int>(KeyCode::Count)) continue;
            const KeyState& state = keys_[KeyIndex(key)];
            down = down || state.down;
            edge = edge || state.wentDown;
            // Down without a fresh edge means this key was already down at the last snapshot and
            // has not been pressed anew since.
            held = held || (state.down && !state.wentDown);
        }
        for (ButtonSource& source : button.sources) {
            down = down || source.held || source.pressed;
            edge = edge || source.edge;
            held = held || (source.held && !source.edge);
            source.pressed = source.edge = false;
        }
        // A press and release between two frames still shows as down and up in one frame; so does
        // a release and a new press while it was down.
        const bool was = button.down;
        // Catches a release and new press within one gap: the button was down, is down, has an
        // edge and nothing held it throughout, so wentDown and wentUp are both reported. If a
        // second bound key stayed down, held is true and pressing the first changes nothing.
        const bool again = was && down && edge && !held;
        button.wentDown = (!was && (down || edge)) || again;
        // The edge term covers a tap between snapshots: was and down are both false, yet the edge
        // makes wentDown and wentUp true together.
        button.wentUp = ((was || edge) && !down) || again;
        button.down = down;
    }
}

void Input::Commit() {
    // Keys and mouse come first because CommitAxesAndButtons reads keys_ and mouse_.delta; run the
    // other way round, axes and buttons would lag a frame behind.
    CommitKeys();
    CommitTouches();
    // Typed text lasts one frame: the swap publishes what was gathered, and the clear drops the
    // previous frame's text while keeping its storage.
    text_.swap(pendingText_);
    pendingText_.clear();
    CommitAxesAndButtons(engine_.time().unscaledDeltaTime);

    // Pointer events go out last, so a sink reading the touches sees this frame's.
    dispatching_.swap(pointerEvents_);
    // Cleared before any sink runs, so events a sink causes gather here for the next frame and do
    // not extend the list being walked.
    pointerEvents_.clear();
    dispatchingPointers_ = true;
    for (const PointerEvent& event : dispatching_)
        for (size_t i = 0; i < sinks_.size(); ++i) {
            // Sinks are reached by index because a callback may add one and reallocate the vector.
            // One removed during the dispatch is null here and gets nothing further, not even the
            // rest of the current event list.
            PointerSink* sink = sinks_[i];
            if (!sink) continue;
            switch (event.kind) {
                case PointerEvent::Kind::Down: sink->OnPointerDown(event.pointer, event.position); break;
                case PointerEvent::Kind::Move: sink->OnPointerMove(event.pointer, event.position); break;
                case PointerEvent::Kind::Up: sink->OnPointerUp(event.pointer, event.position, false); break;
                case PointerEvent::Kind::Cancel: sink->OnPointerUp(event.pointer, event.position, true); break;
            }
        }
    dispatchingPointers_ = false;
    dispatching_.clear();
    // Runs after the flag is lowered and the loops are over, when removing the null entries can no
    // longer shift a sink past the index.
    std::erase(sinks_, nullptr);
}

}  // namespace kh
