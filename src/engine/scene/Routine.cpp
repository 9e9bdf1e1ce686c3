// Stepping, stopping and cleaning up timed routines.
#include "engine/scene/Routine.h"

#include "engine/scene/Component.h"
#include "engine/base/Log.h"

namespace kh {

namespace {

void DestroyChain(Routine::Handle h) {
    // Innermost first: a parent's frame must outlive the child it awaits. Chains are a few deep,
    // so walking down again for each one beats a list that would allocate as every routine ends.
    while (h) {
        Routine::Handle parent{};
        Routine::Handle inner = h;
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

bool WaitOver(Routine::promise_type& p, float dt, float udt) {
    switch (p.wait) {
        case WaitKind::None:
        case WaitKind::NextFrame: return true;
        case WaitKind::Seconds: p.remaining -= dt; return p.remaining <= 1e-6;
        case WaitKind::SecondsUnscaled: p.remaining -= udt; return p.remaining <= 1e-6;
        case WaitKind::Until: return !p.condition || p.condition();
        case WaitKind::Child: return false;
    }
    return true;
}

}  // namespace

RoutineScheduler::~RoutineScheduler() {
    for (auto& e : entries_)
        if (e.handle) DestroyChain(e.handle);
}

RoutineHandle RoutineScheduler::Start(Script* owner, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return {};
    uint64_t serial = nextSerial_++;
    entries_.push_back({h, owner, serial, frame_, false, false});
    ++live_;
    if (owner) ++owner->routineCount_;
    size_t index = entries_.size() - 1;
    ++stepping_;
    bool finished = Advance(index, 0, 0, true);
    --stepping_;
    Entry& e = entries_[index];
    if (finished || e.stopped) {
        Finish(e);
        if (stepping_ == 0 && index == entries_.size() - 1) entries_.pop_back();
        return {};
    }
    return {serial};
}

bool RoutineScheduler::Advance(size_t index, float dt, float udt, bool firstRun) {
    Routine::Handle h = entries_[index].handle;
    while (h.promise().wait == WaitKind::Child && h.promise().child) h = h.promise().child;
    if (!firstRun && !WaitOver(h.promise(), dt, udt)) return false;
    for (;;) {
        h.promise().wait = WaitKind::None;
        h.promise().condition = nullptr;
        entries_[index].running = true;
        h.resume();
        entries_[index].running = false;  // re-fetched: the routine may have started others
        if (entries_[index].stopped) return true;
        if (h.promise().failed) log_.Error("A routine stopped on an unhandled error");
        if (h.done() || h.promise().failed) {
            Routine::Handle parent = h.promise().parent;
            if (!parent) return true;
            h.destroy();
            parent.promise().child = {};
            parent.promise().wait = WaitKind::None;
            h = parent;
            continue;
        }
        if (h.promise().wait == WaitKind::Child && h.promise().child) {
            h = h.promise().child;
            continue;
        }
        return false;
    }
}

void RoutineScheduler::Finish(Entry& e) {
    if (!e.handle) return;
    DestroyChain(e.handle);
    e.handle = {};
    e.stopped = true;
    --live_;
    ReleaseOwner(e);
}

void RoutineScheduler::ReleaseOwner(Entry& e) {
    if (e.owner) --e.owner->routineCount_;
    e.owner = nullptr;
}

void RoutineScheduler::Step(float dt, float udt) {
    ++stepping_;
    const size_t count = entries_.size();  // routines started during this step wait for the next
    for (size_t i = 0; i < count; ++i) {
        if (!entries_[i].handle || entries_[i].stopped || entries_[i].startFrame == frame_) continue;
        bool finished = Advance(i, dt, udt, false);
        if (finished) Finish(entries_[i]);
    }
    --stepping_;
    if (stepping_ == 0) {
        size_t out = 0;
        for (size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].handle) entries_[out++] = entries_[i];
        entries_.resize(out);
    }
}

RoutineScheduler::Entry* RoutineScheduler::Find(RoutineHandle h) {
    if (!h) return nullptr;
    for (auto& e : entries_)
        if (e.serial == h.serial && e.handle) return &e;
    return nullptr;
}

const RoutineScheduler::Entry* RoutineScheduler::Find(RoutineHandle h) const {
    return const_cast<RoutineScheduler*>(this)->Find(h);
}

bool RoutineScheduler::IsRunning(RoutineHandle h) const {
    const Entry* e = Find(h);
    return e && !e->stopped;
}

void RoutineScheduler::Stop(RoutineHandle h) {
    Entry* e = Find(h);
    if (!e || e->stopped) return;
    if (e->running) {
        // Finished once it next suspends; the owner may be gone by then.
        e->stopped = true;
        ReleaseOwner(*e);
        return;
    }
    Finish(*e);
}

void RoutineScheduler::StopAll(Script* owner) {
    if (!owner || owner->routineCount_ == 0) return;
    for (auto& e : entries_) {
        if (!e.handle || e.owner != owner || e.stopped) continue;
        if (e.running) {
            e.stopped = true;
            ReleaseOwner(e);
        } else {
            Finish(e);
        }
    }
}

}  // namespace kh
