// Stepping, stopping and cleaning up timed routines.
#include "engine/scene/Routine.h"

#include "engine/base/Log.h"
#include "engine/scene/Component.h"

namespace kh {

namespace {

// Runs coroutines in steps: Start runs a new one up to its first wait, and Step later resumes
// those whose wait is over. An entry holds the outermost coroutine, promises link it to the
// children it awaits, and Advance works on the innermost. Resumed code may start or stop routines,
// so entries are reached by index and compacted only when stepping_ is back at zero.
void DestroyChain(Routine::Handle outermost) {
    // Innermost first: a parent's frame must outlive the child it awaits. Chains are a few deep,
    // so walking down again for each one beats a list that would allocate as every routine ends.
    while (outermost) {
        Routine::Handle parent{};
        Routine::Handle inner = outermost;
        while (inner.promise().wait == WaitKind::Child && inner.promise().child) {
            parent = inner;
            inner = inner.promise().child;
        }
        inner.destroy();
        if (!parent) return;
        parent.promise().wait = WaitKind::None;  // its child is gone
        parent.promise().child = Routine::Handle{};
    }
}

// Timers count down here, so call this once per routine per step. A wait of 0.05 s with steps of
// 0.02 leaves 0.03, 0.01, then -0.01, and ends on the third step.
bool WaitOver(Routine::promise_type& promise, float dt, float unscaledDt) {
    switch (promise.wait) {
        case WaitKind::None:
        case WaitKind::NextFrame: return true;
        // The small tolerance keeps a rounding remainder just above zero from costing one more
        // frame.
        case WaitKind::Seconds: promise.remaining -= dt; return promise.remaining <= 1e-6;
        case WaitKind::SecondsUnscaled: promise.remaining -= unscaledDt; return promise.remaining <= 1e-6;
        case WaitKind::Until: return !promise.condition || promise.condition();
        case WaitKind::Child: return false;
    }
    return true;
}

}  // namespace

RoutineScheduler::~RoutineScheduler() {
    for (auto& entry : entries_)
        if (entry.handle) DestroyChain(entry.handle);
}

RoutineHandle RoutineScheduler::Start(Script* owner, Routine routine) {
    Routine::Handle handle = routine.Release();
    if (!handle) return {};
    uint64_t serial = nextSerial_++;
    // Registered before it first runs, so code it calls can already stop it through its owner.
    entries_.push_back({handle, owner, serial, frame_, false, false});
    ++live_;
    if (owner) ++owner->routineCount_;
    size_t index = entries_.size() - 1;
    ++stepping_;
    bool finished = Advance(index, 0, 0, true);
    --stepping_;
    Entry& entry = entries_[index];
    if (finished || entry.stopped) {
        Finish(entry);
        // Routines it started may sit behind it, and outer calls may hold indices; in those cases
        // the dead entry stays until Step compacts the list.
        if (stepping_ == 0 && index == entries_.size() - 1) entries_.pop_back();
        return {};
    }
    return {serial};
}

bool RoutineScheduler::Advance(size_t index, float dt, float unscaledDt, bool firstRun) {
    Routine::Handle handle = entries_[index].handle;
    while (handle.promise().wait == WaitKind::Child && handle.promise().child) handle = handle.promise().child;
    if (!firstRun && !WaitOver(handle.promise(), dt, unscaledDt)) return false;
    // Parent and child hand over within one step: a newly awaited child starts at once, and a
    // parent resumes as soon as its child ends, without losing a frame.
    for (;;) {
        handle.promise().wait = WaitKind::None;
        handle.promise().condition = nullptr;
        entries_[index].running = true;
        handle.resume();
        entries_[index].running = false;  // re-fetched: the routine may have started others
        // Stopped by its own code while it ran. It is suspended now, so the caller may destroy the
        // frame.
        if (entries_[index].stopped) return true;
        // A failed child is logged and then treated as ended: its parent resumes normally and sees
        // no exception.
        if (handle.promise().failed) log_.Error("A routine stopped on an unhandled error");
        if (handle.done() || handle.promise().failed) {
            Routine::Handle parent = handle.promise().parent;
            if (!parent) return true;
            handle.destroy();
            // Unlinked at once, so neither the next walk nor DestroyChain follows a handle to a
            // destroyed frame.
            parent.promise().child = {};
            parent.promise().wait = WaitKind::None;
            handle = parent;
            continue;
        }
        if (handle.promise().wait == WaitKind::Child && handle.promise().child) {
            handle = handle.promise().child;
            continue;
        }
        return false;
    }
}

void RoutineScheduler::Finish(Entry& entry) {
    // A null handle marks a finished entry, so live_ drops once per routine.
    if (!entry.handle) return;
    DestroyChain(entry.handle);
    entry.handle = {};
    entry.stopped = true;
    --live_;
    ReleaseOwner(entry);
}

void RoutineScheduler::ReleaseOwner(Entry& entry) {
    if (entry.owner) --entry.owner->routineCount_;
    // Cleared so the count drops once, although a routine stopped while running passes here again
    // in Finish.
    entry.owner = nullptr;
}

void RoutineScheduler::Step(float dt, float unscaledDt) {
    ++stepping_;
    const size_t count = entries_.size();  // routines started during this step wait for the next
    for (size_t i = 0; i < count; ++i) {
        // BeginFrame must have advanced frame_ since a routine started, or it is skipped here.
        if (!entries_[i].handle || entries_[i].stopped || entries_[i].startFrame == frame_) continue;
        bool finished = Advance(i, dt, unscaledDt, false);
        if (finished) Finish(entries_[i]);
    }
    --stepping_;
    if (stepping_ == 0) {
        size_t out = 0;
        // Keeps the remaining entries in start order.
        for (size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].handle) entries_[out++] = entries_[i];
        entries_.resize(out);
    }
}

RoutineScheduler::Entry* RoutineScheduler::Find(RoutineHandle handle) {
    if (!handle) return nullptr;
    for (auto& entry : entries_)
        if (entry.serial == handle.serial && entry.handle) return &entry;
    return nullptr;
}

const RoutineScheduler::Entry* RoutineScheduler::Find(RoutineHandle handle) const {
    return const_cast<RoutineScheduler*>(this)->Find(handle);
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    const Entry* entry = Find(handle);
    return entry && !entry->stopped;
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    Entry* entry = Find(handle);
    if (!entry || entry->stopped) return;
    // A frame that is executing cannot be destroyed, so it is only marked; Advance sees the mark
    // when resume returns.
    if (entry->running) {
        // Finished once it next suspends; the owner may be gone by then.
        entry->stopped = true;
        ReleaseOwner(*entry);
        return;
    }
    Finish(*entry);
}

void RoutineScheduler::StopAll(Script* owner) {
    if (!owner || owner->routineCount_ == 0) return;
    for (auto& entry : entries_) {
        if (!entry.handle || entry.owner != owner || entry.stopped) continue;
        if (entry.running) {
            entry.stopped = true;
            ReleaseOwner(entry);
        } else {
            Finish(entry);
        }
    }
}

}  // namespace kh
