// Keys, mouse, touches, virtual axes and buttons, and typed text: the game's input, one snapshot a frame.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/base/Math.h"

namespace kh {

class Engine;

enum class KeyCode : uint8_t {
    None,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    UpArrow,
    DownArrow,
    LeftArrow,
    RightArrow,
    Space,
    LeftShift,
    RightShift,
    Escape,  // also the phone's back key
    Return,
    Backspace,
    Tab,
    Mouse0,
    Mouse1,
    Mouse2,  // mirror the mouse buttons
    Count
};

// "A", "Alpha1", "Space", "LeftShift", "Escape" ...; "" for None or out of range.
std::string_view KeyName(KeyCode key);
// Case-insensitive; also takes "0".."9" for the digits and "Back" for Escape.
std::optional<KeyCode> KeyFromName(std::string_view name);

enum class TouchPhase : uint8_t { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = -1;
    Vec2 position{0, 0};       // screen pixels, origin bottom-left
    Vec2 deltaPosition{0, 0};  // since the previous frame
    TouchPhase phase = TouchPhase::Canceled;
    int tapCount = 0;
};

// Where pointer presses go besides the touch list: the UI event system implements this. Events
// arrive during the Input phase, in the order they were fed. The mouse, when it is not acting as
// finger 0, reports its left button as pointer kMousePointer.
class PointerSink {
public:
    static constexpr int kMousePointer = -1;
    virtual ~PointerSink() = default;
    virtual void OnPointerDown(int pointerId, Vec2 position) = 0;
    virtual void OnPointerMove(int pointerId, Vec2 position) = 0;
    // `canceled`: the system took the touch away; the UI should not treat it as a click.
    virtual void OnPointerUp(int pointerId, Vec2 position, bool canceled) = 0;
};

// Looked-up handles of a virtual axis or button; invalid (index -1) when the name is unknown.
struct InputAxisId {
    int index = -1;
    explicit operator bool() const { return index >= 0; }
};
struct InputButtonId {
    int index = -1;
    explicit operator bool() const { return index >= 0; }
};

// Who feeds a virtual axis or button besides the keys. Each source keeps its own value and the
// axis reads the one with the largest magnitude, so an input script never fights a joystick.
enum class InputSource : uint8_t { OnScreen, Script, Count };

struct AxisConfig {
    enum class Kind : uint8_t { Keys, MouseX, MouseY };
    std::string name;
    Kind kind = Kind::Keys;
    std::vector<KeyCode> positive, negative;
    float sensitivity = 3;    // units a second GetAxis moves toward a held key's target
    float gravity = 3;        // units a second it falls back to 0 once the keys are released
    bool snap = true;         // a reversed direction starts from 0
    float mouseScale = 0.1f;  // mouse axes: value per pixel moved
};

struct ButtonConfig {
    std::string name;
    std::vector<KeyCode> keys;
};

class Input {
public:
    static constexpr int kMaxTouches = 10;
    static constexpr int kMouseButtons = 3;
    static constexpr float kMultiTapSeconds = 0.3f;  // a new touch this soon after a tap ends...
    static constexpr float kMultiTapPixels = 40;     // ...and this close counts one more tap

    explicit Input(Engine& engine);
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // ---- Keys ----
    // Fed by the window (between frames) or by input scripts (during the Input phase).
    void SetKey(KeyCode key, bool down);
    bool GetKey(KeyCode key) const;
    bool GetKeyDown(KeyCode key) const;  // went down this frame
    bool GetKeyUp(KeyCode key) const;    // went up this frame

    // ---- Virtual axes and buttons ----
    // Defines a new axis or button, or replaces the one of the same name (ids stay valid).
    InputAxisId DefineAxis(AxisConfig config);
    InputButtonId DefineButton(ButtonConfig config);
    // Look these up once and keep them; an unknown name logs once and gives an invalid id.
    InputAxisId AxisId(std::string_view name) const;
    InputButtonId ButtonId(std::string_view name) const;

    float GetAxis(InputAxisId id) const;     // keys smoothed over time
    float GetAxisRaw(InputAxisId id) const;  // keys as -1, 0 or 1
    bool GetButton(InputButtonId id) const;
    bool GetButtonDown(InputButtonId id) const;
    bool GetButtonUp(InputButtonId id) const;
    float GetAxis(std::string_view name) const { return GetAxis(AxisId(name)); }
    float GetAxisRaw(std::string_view name) const { return GetAxisRaw(AxisId(name)); }
    bool GetButton(std::string_view name) const { return GetButton(ButtonId(name)); }
    bool GetButtonDown(std::string_view name) const { return GetButtonDown(ButtonId(name)); }
    bool GetButtonUp(std::string_view name) const { return GetButtonUp(ButtonId(name)); }

    // On-screen controls and scripts. Key axes clamp the value to -1..1; it stays until changed.
    void SetVirtualAxis(InputAxisId id, float value, InputSource from = InputSource::OnScreen);
    void SetVirtualAxis(std::string_view name, float value, InputSource from = InputSource::OnScreen) {
        SetVirtualAxis(AxisId(name), value, from);
    }
    void SetVirtualButton(InputButtonId id, bool down, InputSource from = InputSource::OnScreen);
    void SetVirtualButton(std::string_view name, bool down, InputSource from = InputSource::OnScreen) {
        SetVirtualButton(ButtonId(name), down, from);
    }
    // An on-screen key of a key axis (a pedal, a steering button): while held it counts as one more key
    // of the axis's positive (direction > 0) or negative list, so it gets the keys' smoothing and a
    // held opposite key cancels it. Each hold is released once; the axis counts overlapping holds.
    void HoldAxisKey(InputAxisId id, int direction, bool down);
    // Down for the next frame only, up the frame after.
    void PressVirtualButton(InputButtonId id, InputSource from = InputSource::OnScreen);
    void PressVirtualButton(std::string_view name, InputSource from = InputSource::OnScreen) {
        PressVirtualButton(ButtonId(name), from);
    }

    // ---- Touches ----
    void TouchBegin(int fingerId, Vec2 position);
    void TouchMove(int fingerId, Vec2 position);
    void TouchEnd(int fingerId, Vec2 position);
    void TouchCancel(int fingerId);
    bool FingerDown(int fingerId) const;  // as fed so far, before this frame's snapshot
    int touchCount() const { return touchCount_; }
    // Touches in the order they began. Out of range: an inert touch (fingerId -1) and one log line.
    const Touch& GetTouch(int index) const;

    // ---- Mouse ----
    void SetMouse(Vec2 position);
    void SetMouseButton(int button, bool down);  // 0 left, 1 right, 2 middle
    Vec2 mousePosition() const { return mouse_.position; }
    Vec2 mouseDelta() const { return mouse_.delta; }
    bool GetMouseButton(int button) const;
    bool GetMouseButtonDown(int button) const;
    bool GetMouseButtonUp(int button) const;
    // The left button and the mouse position then also feed finger 0; the window sets this when
    // the game should treat clicks as touches.
    bool mouseActsAsTouch = false;

    // ---- Text ----
    // Characters typed; control keys come through SetKey. Invalid UTF-8 or UTF-16 becomes U+FFFD.
    void TypeText(std::string_view utf8);
    void TypeText(std::u16string_view utf16);
    const std::string& inputString() const { return text_; }  // this frame's, UTF-8

    // ---- Screen ----
    void SetScreenSize(int width, int height);
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }
    // The whole window's shorter side in pixels (the screen may be a band of it): what touch controls
    // are sized by, as it is about the same length on every phone. Unset, the screen's shorter side.
    void SetWindowSize(int width, int height);
    int windowShortSide() const {
        return windowShortSide_ > 0 ? windowShortSide_ : std::min(screenWidth_, screenHeight_);
    }

    // ---- Hooks for the UI and the script runner ----
    // The sink must be removed before it is destroyed.
    void AddPointerSink(PointerSink* sink);
    void RemovePointerSink(PointerSink* sink);
    // The screen centre of a UI object by its scene path; set by the UI.
    using ScreenPointResolver = std::function<std::optional<Vec2>(const std::string& path)>;
    void SetScreenPointResolver(ScreenPointResolver resolver) { resolver_ = std::move(resolver); }
    bool hasScreenPointResolver() const { return static_cast<bool>(resolver_); }
    std::optional<Vec2> ResolveScreenPoint(const std::string& path) const;
    // Runs in the Input phase just before the frame's snapshot is taken, so what it feeds counts
    // for this frame. Returns a token for RemoveFeeder.
    int AddFeeder(std::function<void()> feeder);
    void RemoveFeeder(int token);

    // The frame's snapshot: what was fed since the last one becomes current. The Input-phase system
    // calls this; tests without an engine frame may too.
    void Commit();

private:
    struct KeyState {
        bool down = false, wentDown = false, wentUp = false;
    };
    struct PendingKey {
        bool down = false, wentDown = false, wentUp = false;
    };
    struct Axis {
        AxisConfig config;
        float smoothed = 0, value = 0, rawValue = 0;
        std::array<float, static_cast<size_t>(InputSource::Count)> sources{};
        int heldPositive = 0, heldNegative = 0;  // on-screen keys held down
    };
    struct ButtonSource {
        bool held = false;
        bool pressed = false;  // down for the next snapshot only
        bool edge = false;     // went down since the last snapshot
    };
    struct Button {
        ButtonConfig config;
        bool down = false, wentDown = false, wentUp = false;
        std::array<ButtonSource, static_cast<size_t>(InputSource::Count)> sources{};
    };
    // A finger as fed, and the touch last shown for it.
    struct Finger {
        int id = -1;  // -1: slot free
        bool down = false;
        bool beganPending = false, endPending = false, cancelPending = false;
        bool live = false;      // has a touch in the list
        bool finished = false;  // its touch showed Ended or Canceled this frame
        Vec2 position{0, 0}, beganPosition{0, 0}, endPosition{0, 0}, committed{0, 0}, delta{0, 0};
        TouchPhase phase = TouchPhase::Began;
        int tapCount = 0;
        uint32_t order = 0;  // when it began, for the touch order
    };
    struct PointerEvent {
        enum class Kind : uint8_t { Down, Move, Up, Cancel } kind;
        int pointer;
        Vec2 position;
    };
    struct Feeder {
        int token;  // 0 once removed
        std::function<void()> fn;
    };

    static int KeyIndex(KeyCode key) { return static_cast<int>(key); }
    bool ValidKey(KeyCode key, const char* what) const;
    const Axis* FindAxis(InputAxisId id) const;
    const Button* FindButton(InputButtonId id) const;
    Finger* FindFinger(int fingerId);
    const Finger* FindFinger(int fingerId) const;
    void QueuePointer(PointerEvent::Kind kind, int pointer, Vec2 position);
    void RunFeeders();
    void CommitKeys();
    void CommitTouches();
    void CommitAxesAndButtons(float dt);
    void LogOnce(std::string_view key, const std::string& line) const;

    Engine& engine_;
    std::array<KeyState, static_cast<size_t>(KeyCode::Count)> keys_{};
    std::array<PendingKey, static_cast<size_t>(KeyCode::Count)> pendingKeys_{};
    std::vector<Axis> axes_;
    std::vector<Button> buttons_;

    std::array<Finger, kMaxTouches> fingers_{};
    std::array<Touch, kMaxTouches> touches_{};
    std::array<uint32_t, kMaxTouches> touchOrder_{};
    int touchCount_ = 0;
    uint32_t nextTouchOrder_ = 0;
    double lastTapTime_ = -1e9;
    Vec2 lastTapPosition_{0, 0};
    int lastTapCount_ = 0;
    Touch inertTouch_{};

    struct Mouse {
        Vec2 position{0, 0}, delta{0, 0};
        std::array<KeyState, kMouseButtons> buttons{};
    } mouse_;
    Vec2 pendingMouse_{0, 0};
    std::array<PendingKey, kMouseButtons> pendingMouseButtons_{};
    bool mouseTouching_ = false;  // the left button is down as finger 0

    std::string text_, pendingText_;
    int screenWidth_ = 1280, screenHeight_ = 720;
    int windowShortSide_ = 0;

    std::vector<PointerSink*> sinks_;
    std::vector<PointerEvent> pointerEvents_, dispatching_;
    bool dispatchingPointers_ = false;
    ScreenPointResolver resolver_;
    std::vector<std::unique_ptr<Feeder>> feeders_;  // boxed: a feeder may add another while it runs
    bool runningFeeders_ = false;
    int nextFeederToken_ = 1;
    mutable std::unordered_set<std::string> loggedOnce_;
};

}  // namespace kh
