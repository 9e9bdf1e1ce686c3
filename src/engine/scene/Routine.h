// Timed routines: C++20 coroutines owned by a script and stepped once per frame by the engine.
#pragma once
#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace kh {

class Script;
class Log;

enum class WaitKind : uint8_t { None, NextFrame, Seconds, SecondsUnscaled, Until, Child };

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct promise_type {
        WaitKind wait = WaitKind::None;
        double remaining = 0;
        std::function<bool()> condition;
        Handle child;   // a routine awaited by this one
        Handle parent;  // set on a child
        bool failed = false;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { failed = true; }
    };

    Routine() = default;
    explicit Routine(Handle handle) : handle_(handle) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Destroy(); }

    Handle Release() { return std::exchange(handle_, {}); }
    explicit operator bool() const { return static_cast<bool>(handle_); }

    // `co_await SomeRoutine()` runs the child to its end, then resumes this one.
    bool await_ready() const noexcept { return !handle_; }
    void await_suspend(Handle parent) noexcept {
        parent.promise().wait = WaitKind::Child;
        parent.promise().child = handle_;
        handle_.promise().parent = parent;
        owned_ = false;  // the parent's frame now owns the child
    }
    void await_resume() noexcept {}

private:
    void Destroy() {
        if (handle_ && owned_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
    bool owned_ = true;
};

// Awaitables.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { h.promise().wait = WaitKind::NextFrame; }
    void await_resume() const noexcept {}
};

// Seconds of scaled game time; always waits at least until the next frame.
struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = WaitKind::Seconds;
        h.promise().remaining = seconds;
    }
    void await_resume() const noexcept {}
};

struct WaitSecondsUnscaled {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = WaitKind::SecondsUnscaled;
        h.promise().remaining = seconds;
    }
    void await_resume() const noexcept {}
};

// Checked once per frame from the next frame on (and at once: a true condition does not wait).
struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const { return condition && condition(); }
    void await_suspend(Routine::Handle h) {
        h.promise().wait = WaitKind::Until;
        h.promise().condition = std::move(condition);
    }
    void await_resume() const noexcept {}
};

struct RoutineHandle {
    uint64_t serial = 0;
    explicit operator bool() const { return serial != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

// Owns every running routine of one engine, in start order.
class RoutineScheduler {
public:
    explicit RoutineScheduler(Log& log) : log_(log) {}
    ~RoutineScheduler();

    RoutineHandle Start(Script* owner, Routine routine);
    void Stop(RoutineHandle handle);
    void StopAll(Script* owner);
    bool IsRunning(RoutineHandle handle) const;
    // Called as each frame begins; a routine started during a frame waits for the next one.
    void BeginFrame() { ++frame_; }
    // One step per frame: resumes every routine whose wait is over.
    void Step(float deltaTime, float unscaledDeltaTime);
    size_t Count() const { return live_; }

private:
    struct Entry {
        Routine::Handle handle;
        Script* owner = nullptr;
        uint64_t serial = 0;
        uint64_t startFrame = 0;
        bool running = false;
        bool stopped = false;
    };
    // Resumes the innermost awaited routine; returns true when the whole chain has finished.
    bool Advance(size_t index, float dt, float unscaledDt, bool firstRun);
    void Finish(Entry& e);
    void ReleaseOwner(Entry& e);
    Entry* Find(RoutineHandle h);
    const Entry* Find(RoutineHandle h) const;

    Log& log_;
    std::vector<Entry> entries_;
    uint64_t nextSerial_ = 1;
    uint64_t frame_ = 0;
    size_t live_ = 0;
    int stepping_ = 0;
};

}  // namespace kh
