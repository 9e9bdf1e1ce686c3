// Event lists (scene entries plus listeners) and callback lists of (target, operation).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/reflect/CallbackList.h"
#include "engine/reflect/EventList.h"
#include "engine/scene/Engine.h"
#include "support/TestTypes.h"

namespace kh {
namespace {

using test::Journal;
using test::Probe;
using test::Recorder;
using Lines = std::vector<std::string>;

// Fixture shared by the tests below: a fresh engine per test, a helper that builds scene entries
// from an operation's name, and callbacks that write to the Journal() which the tests compare line
// by line. Base classes are constructed before members, so TestTypesFirst has done its work by the
// time `engine` is built.
class EventLists : public ::testing::Test, protected test::TestTypesFirst {
protected:
    Engine engine;

    // The entry stores the target's id and the engine's object table rather than a pointer, which
    // is what lets a list find out later that the target is gone. A misspelt operation fails the
    // EXPECT but does not stop the test, so the entry would then carry a null OpInfo. The last
    // member, the argument, starts empty and can be filled in afterwards.
    EventEntry Entry(Component* target, const char* op) {
        const OpInfo* info = target->type()->FindOp(op);
        EXPECT_NE(info, nullptr) << op;
        return EventEntry{target->id(), &engine.objects(), info, {}};
    }
    // Clears the journal after building the object, so nothing written during creation shows up in
    // the expected lines. It also wipes whatever the test had recorded so far, so call it before
    // the Invoke whose output is to be checked.
    Recorder* Named(const std::string& name) {
        auto* r = engine.CreateObject(name)->AddComponent<Recorder>();
        Journal().clear();
        return r;
    }
    std::function<void()> Say(std::string what) {
        return [what] { Journal().push_back(what); };
    }
};

// Listeners and entries are added alternately, L1, E1, L2, E2, so plain insertion order would give
// a different journal from the expected E1, E2, L1, L2.
TEST_F(EventLists, SceneEntriesRunFirstThenListenersEachInOrder) {
    EventList list;
    list.AddListener(Say("L1"));
    list.AddEntry(Entry(Named("E1"), "Ping"));
    list.AddListener(Say("L2"));
    list.AddEntry(Entry(Named("E2"), "Ping"));
    list.Invoke();
    EXPECT_EQ(Journal(), (Lines{"E1.Ping", "E2.Ping", "L1", "L2"}));
}

TEST_F(EventLists, AnEntryCallsItsOperationWithItsConstantArgument) {
    Probe* p = engine.CreateObject("P")->AddComponent<Probe>();
    Probe* other = engine.CreateObject("Other")->AddComponent<Probe>();
    SceneObject* thing = engine.CreateObject("Thing");
    // Builds an entry on `p` and lets `set` fill in its constant argument. `set` is a generic
    // parameter, so each lambda below is passed as it is, without a std::function.
    auto with = [&](const char* op, auto set) {
        EventEntry e = Entry(p, op);
        set(e.arg);
        return e;
    };
    EventList list;
    list.AddEntry(with("Add", [](ArgValue& a) {
        a.kind = ArgKind::Int;
        a.i = 4;
    }));
    list.AddEntry(with("Add", [](ArgValue& a) {
        a.kind = ArgKind::Int;
        a.i = 3;
    }));
    list.AddEntry(with("Scale", [](ArgValue& a) {
        a.kind = ArgKind::Float;
        a.f = 1.5f;
    }));
    list.AddEntry(with("SetFlag", [](ArgValue& a) {
        a.kind = ArgKind::Bool;
        a.b = true;
    }));
    list.AddEntry(with("Say", [](ArgValue& a) {
        a.kind = ArgKind::String;
        a.s = "hello";
    }));
    // Object arguments are given as an id plus the table to look it up in, not as a pointer. The
    // second half of this test depends on that, as the object is destroyed while the entry still
    // names it.
    list.AddEntry(with("Take", [&](ArgValue& a) {
        a.kind = ArgKind::Object;
        a.id = thing->id();
        a.table = &engine.objects();
    }));
    list.AddEntry(with("TakeProbe", [&](ArgValue& a) {
        a.kind = ArgKind::Object;
        a.id = other->id();
        a.table = &engine.objects();
    }));
    list.Invoke();
    // The two Add entries carry 4 and 3, so 7 shows that both ran, each with its own constant; one
    // alone would leave 4 or 3.
    EXPECT_EQ(p->added, 7);
    EXPECT_FLOAT_EQ(p->scaled, 1.5f);
    EXPECT_TRUE(p->flagged);
    EXPECT_EQ(p->said, "hello");
    EXPECT_EQ(p->taken.get(), thing);
    EXPECT_EQ(p->takenProbe.get(), other);

    // An object argument that has since been destroyed arrives as null.
    engine.DestroyImmediate(thing);
    // Point `taken` at a live object first. Otherwise it could read as null merely because the
    // object it held is gone, and the check below would pass even if the second Invoke had passed
    // nothing.
    p->taken = &p->object();
    list.Invoke();
    EXPECT_EQ(p->taken.get(), nullptr);
}

TEST_F(EventLists, EntriesWhoseTargetIsGoneAreSkipped) {
    Recorder* a = Named("A");
    Recorder* b = Named("B");
    Recorder* c = Named("C");
    EventList list;
    for (Recorder* r : {a, b, c}) list.AddEntry(Entry(r, "Ping"));
    engine.DestroyImmediate(&b->object());
    // Created after the destroy so that it can be given the freed slots. If an entry went by slot
    // alone, a Reuser.Ping line would appear. Named also clears the journal just before the pass
    // under test.
    Named("Reuser");  // may take B's slots
    list.Invoke();
    EXPECT_EQ(Journal(), (Lines{"A.Ping", "C.Ping"}));
}

TEST_F(EventLists, ChangesDuringAnInvocationShowFromTheNextOne) {
    // One change made in the middle of an invocation. `first` is the journal of the pass in which
    // L1 makes it and `second` that of the pass after; the two ids handed to `change` are those of
    // L1 and L2.
    struct Case {
        const char* name;
        std::function<void(EventList&, uint64_t, uint64_t)> change;  // made by L1
        Lines first, second;
    };
    const Case cases[] = {
        {"remove a later listener",
         [](EventList& l, uint64_t, uint64_t l2) { l.RemoveListener(l2); },
         {"E.Ping", "L1", "L2", "L3"},
         {"E.Ping", "L1", "L3"}},
        {"remove itself",
         [](EventList& l, uint64_t l1, uint64_t) { l.RemoveListener(l1); },
         {"E.Ping", "L1", "L2", "L3"},
         {"E.Ping", "L2", "L3"}},
        {"remove all listeners",
         [](EventList& l, uint64_t, uint64_t) { l.RemoveAllListeners(); },
         {"E.Ping", "L1", "L2", "L3"},
         {"E.Ping"}},
        {"add a listener",
         [](EventList& l, uint64_t, uint64_t) { l.AddListener([] { Journal().push_back("New"); }); },
         {"E.Ping", "L1", "L2", "L3"},
         {"E.Ping", "L1", "L2", "L3", "New"}},
    };
    Recorder* e = Named("E");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EventList list;
        list.AddEntry(Entry(e, "Ping"));
        bool changed = false;
        // Declared ahead of the listener because it captures them by reference: l2 gets its value
        // after L1 has been added, and L1 reads both when it is invoked.
        uint64_t l1 = 0, l2 = 0;
        l1 = list.AddListener([&] {
            Journal().push_back("L1");
            // The flag limits the change to the first pass, so the second one shows its effect and
            // nothing more. In the "remove itself" case the assignment below still uses this
            // closure's captures after L1 has been removed, so the list has to keep a running
            // listener alive until it returns.
            if (!changed) k.change(list, l1, l2);
            changed = true;
        });
        l2 = list.AddListener(Say("L2"));
        list.AddListener(Say("L3"));
        Journal().clear();
        list.Invoke();
        EXPECT_EQ(Journal(), k.first);
        Journal().clear();
        list.Invoke();
        EXPECT_EQ(Journal(), k.second);
    }
}

TEST_F(EventLists, RemovingAllListenersKeepsSceneEntriesAndCopiesCarryOnlyEntries) {
    EventList empty;
    empty.Invoke();  // nothing to call
    EXPECT_TRUE(empty.empty());

    EventList list;
    list.AddEntry(Entry(Named("E"), "Ping"));
    const uint64_t l = list.AddListener(Say("L"));
    list.AddListener(Say("M"));
    EXPECT_EQ(list.ListenerCount(), 2u);

    EventList copy = list;
    // A copy takes the scene entry but neither listener, so invoking it journals E.Ping without L
    // or M.
    EXPECT_EQ(copy.ListenerCount(), 0u);
    copy.Invoke();
    EXPECT_EQ(Journal(), (Lines{"E.Ping"}));

    Journal().clear();
    list.RemoveListener(l);
    list.RemoveListener(l);  // already gone
    list.RemoveListener(12345);
    list.Invoke();
    EXPECT_EQ(Journal(), (Lines{"E.Ping", "M"}));

    Journal().clear();
    list.RemoveAllListeners();
    EXPECT_EQ(list.ListenerCount(), 0u);
    EXPECT_EQ(list.Entries().size(), 1u);
    // empty() takes entries into account as well as listeners: with no listeners and one entry
    // left, the list is not empty.
    EXPECT_FALSE(list.empty());
    list.Invoke();
    EXPECT_EQ(Journal(), (Lines{"E.Ping"}));
}

// ---- Callback lists --------------------------------------------------------------------------

struct Hub;
using Callbacks = CallbackList<Hub>;

// Callback target whose operations write "name.Operation" to the journal and then run an optional
// hook, through which a test can change the list or destroy objects in the middle of a pass.
class Listener : public Script {
public:
    std::string name;
    std::function<void()> onHit;
    std::function<void()> onDestroy;
    void OnDestroy() override {
        // Runs a copy of the hook, because hooks here reset their own member to nullptr while
        // running. Calling the member directly would destroy the closure, captures included, under
        // its own feet.
        if (auto f = onDestroy) f();
    }
    void Hit() {
        // The line is written before the hook runs, so lines from a nested Invoke follow it. After
        // the hook nothing of this object is touched, since the hook may have destroyed it; the
        // copied function lives on the stack.
        Journal().push_back(name + ".Hit");
        if (auto f = onHit) f();
    }
    void Other() { Journal().push_back(name + ".Other"); }
};

// Adds three listeners and an empty callback list. The initializers of a, b and c call Make, which
// needs `engine`; that works because it belongs to the base class and is built first. On teardown
// `list` goes before the engine whose components it points to.
class CallbackLists : public EventLists {
protected:
    // The component belongs to the engine, so the returned pointer dangles once its object is
    // destroyed. Unlike Named, this leaves the journal alone.
    Listener* Make(const std::string& name) {
        auto* l = engine.CreateObject(name)->AddComponent<Listener>();
        l->name = name;
        return l;
    }
    Listener* a = Make("A");
    Listener* b = Make("B");
    Listener* c = Make("C");
    Callbacks list;
};

TEST_F(CallbackLists, RemoveTakesTheLastMatchingEntryAndIgnoresOnesThatDoNotMatch) {
    // `want` serves two checks: each remaining entry writes one line, so its length is also the
    // expected size of the list.
    struct Case {
        const char* name;
        std::function<void(Callbacks&, Listener*, Listener*, Listener*)> remove;
        Lines want;
    };
    const Case cases[] = {
        {"nothing removed", [](Callbacks&, Listener*, Listener*, Listener*) {}, {"A.Hit", "B.Hit", "A.Hit", "A.Other"}},
        {"last of two equal entries",
         [](Callbacks& l, Listener* a, Listener*, Listener*) { l.Remove<&Listener::Hit>(a); },
         {"A.Hit", "B.Hit", "A.Other"}},
        {"both equal entries",
         [](Callbacks& l, Listener* a, Listener*, Listener*) {
             l.Remove<&Listener::Hit>(a);
             l.Remove<&Listener::Hit>(a);
             l.Remove<&Listener::Hit>(a);  // none left: nothing happens
         },
         {"B.Hit", "A.Other"}},
        {"same target, other operation",
         [](Callbacks& l, Listener* a, Listener*, Listener*) { l.Remove<&Listener::Other>(a); },
         {"A.Hit", "B.Hit", "A.Hit"}},
        {"operation that was never added for that target",
         [](Callbacks& l, Listener*, Listener* b, Listener*) { l.Remove<&Listener::Other>(b); },
         {"A.Hit", "B.Hit", "A.Hit", "A.Other"}},
        {"target that was never added",
         [](Callbacks& l, Listener*, Listener*, Listener* c) { l.Remove<&Listener::Hit>(c); },
         {"A.Hit", "B.Hit", "A.Hit", "A.Other"}},
        {"null target",
         [](Callbacks& l, Listener*, Listener*, Listener*) {
             // The cast gives the argument the type Listener*, which a bare nullptr does not have.
             l.Remove<&Listener::Hit>(static_cast<Listener*>(nullptr));
         },
         {"A.Hit", "B.Hit", "A.Hit", "A.Other"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Callbacks l;
        // The list starts as A.Hit, B.Hit, A.Hit, A.Other. Having B between the equal entries
        // shows which one Remove takes: losing the last leaves A.Hit, B.Hit, A.Other, while losing
        // the first would leave B.Hit, A.Hit, A.Other.
        l.Add<&Listener::Hit>(a);
        l.Add<&Listener::Hit>(b);
        l.Add<&Listener::Hit>(a);
        l.Add<&Listener::Other>(a);
        k.remove(l, a, b, c);
        // Checked before any Invoke: outside an invocation a removal counts at once.
        EXPECT_EQ(l.size(), k.want.size());
        Journal().clear();
        l.Invoke();
        EXPECT_EQ(Journal(), k.want);
    }
}

TEST_F(CallbackLists, ChangesDuringAnInvocationShowFromTheNextOne) {
    list.Add<&Listener::Hit>(a);
    list.Add<&Listener::Hit>(b);
    list.Add<&Listener::Hit>(c);
    // A runs first and edits the list while B and C are still waiting. That pass goes on as A, B,
    // C; the next has lost A and B and gained C.Other at the end. The hook is reset first so that
    // it fires once.
    a->onHit = [this] {
        a->onHit = nullptr;
        list.Remove<&Listener::Hit>(b);
        list.Remove<&Listener::Hit>(a);
        list.Add<&Listener::Other>(c);
    };
    Journal().clear();
    list.Invoke();
    EXPECT_EQ(Journal(), (Lines{"A.Hit", "B.Hit", "C.Hit"}));
    Journal().clear();
    list.Invoke();
    EXPECT_EQ(Journal(), (Lines{"C.Hit", "C.Other"}));

    // Clearing from inside a call: the rest of that pass still runs.
    c->onHit = [this] { list.Clear(); };
    // A left the list earlier but is still alive, so it can be added again. It now stands behind
    // C.Hit, whose hook clears the list, and its call shows that the pass runs to its end.
    list.Add<&Listener::Hit>(a);
    Journal().clear();
    list.Invoke();
    EXPECT_EQ(Journal(), (Lines{"C.Hit", "C.Other", "A.Hit"}));
    EXPECT_FALSE(list.present());
}

// What a call may do to the list it is called from. The running invocation goes over the entries as
// they were when it began: one removed before its turn still gets its call, unless its target is
// destroyed by then; one added waits for the next invocation.
TEST_F(CallbackLists, EachChangeFromInsideACallTakesEffectAsItShould) {
    struct Case {
        const char* name;
        // The lambdas capture `this`, not the pointers, so they act on the a, b and c that the
        // loop creates for their own case.
        std::function<void()> act;  // run by B's first call
        Lines first;
        Lines second;
        size_t entries;  // kept after both, the ones of destroyed targets included
    };
    const Case cases[] = {
        {"nothing", [] {}, {"A.Hit", "B.Hit", "C.Hit"}, {"A.Hit", "B.Hit", "C.Hit"}, 3},
        {"remove itself",
         [this] { list.Remove<&Listener::Hit>(b); },
         {"A.Hit", "B.Hit", "C.Hit"},
         {"A.Hit", "C.Hit"},
         2},
        {"remove an earlier entry",
         [this] { list.Remove<&Listener::Hit>(a); },
         {"A.Hit", "B.Hit", "C.Hit"},
         {"B.Hit", "C.Hit"},
         2},
        {"remove a later entry",
         [this] { list.Remove<&Listener::Hit>(c); },
         {"A.Hit", "B.Hit", "C.Hit"},
         {"A.Hit", "B.Hit"},
         2},
        {"add an entry",
         [this] { list.Add<&Listener::Other>(a); },
         {"A.Hit", "B.Hit", "C.Hit"},
         {"A.Hit", "B.Hit", "C.Hit", "A.Other"},
         4},
        {"add and remove the same entry",
         [this] {
             // The entry is added and taken out again before the pass ends, so it runs in neither
             // pass and the size stays at 3.
             list.Add<&Listener::Other>(a);
             list.Remove<&Listener::Other>(a);
         },
         {"A.Hit", "B.Hit", "C.Hit"},
         {"A.Hit", "B.Hit", "C.Hit"},
         3},
        {"destroy a later target",
         [this] { engine.DestroyImmediate(&c->object()); },
         {"A.Hit", "B.Hit"},
         {"A.Hit", "B.Hit"},
         3},
        {"destroy an earlier target",
         [this] { engine.DestroyImmediate(&a->object()); },
         {"A.Hit", "B.Hit", "C.Hit"},
         {"B.Hit", "C.Hit"},
         3},
        {"destroy its own target",
         [this] { engine.DestroyImmediate(&b->object()); },
         {"A.Hit", "B.Hit", "C.Hit"},
         {"A.Hit", "C.Hit"},
         3},
        {"remove a later target, then destroy it",
         [this] {
             // Removal alone would still leave C its call in this pass, as in "remove a later
             // entry". The destroy is what takes that call away, and the removal is what brings
             // the size down to 2.
             list.Remove<&Listener::Hit>(c);
             engine.DestroyImmediate(&c->object());
         },
         {"A.Hit", "B.Hit"},
         {"A.Hit", "B.Hit"},
         2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // New listeners for each case, because an earlier one may have destroyed its own and left
        // these pointers dangling. The Clear below drops the entries of the previous case.
        a = Make("A");
        b = Make("B");
        c = Make("C");
        list.Clear();
        list.Add<&Listener::Hit>(a);
        list.Add<&Listener::Hit>(b);
        list.Add<&Listener::Hit>(c);
        // Resetting the hook first keeps the second pass free of further changes. `k` can be
        // captured by reference because both passes run within this loop iteration.
        b->onHit = [this, &k] {
            b->onHit = nullptr;
            k.act();
        };
        Journal().clear();
        list.Invoke();
        EXPECT_EQ(Journal(), k.first);
        Journal().clear();
        list.Invoke();
        EXPECT_EQ(Journal(), k.second);
        // Removing and destroying differ here: a removed entry is gone from the count, while that
        // of a destroyed target is skipped but still counted. Removing C gives 2, destroying C
        // gives 3.
        EXPECT_EQ(list.size(), k.entries);
    }
}

// Equal entries are separate calls; removing one from inside a call takes the last of them, from the
// next invocation on.
TEST_F(CallbackLists, RemovingOneOfEqualEntriesFromInsideACallTakesTheLast) {
    list.Add<&Listener::Hit>(a);
    list.Add<&Listener::Hit>(b);
    list.Add<&Listener::Other>(a);
    list.Add<&Listener::Hit>(a);
    b->onHit = [this] {
        b->onHit = nullptr;
        list.Remove<&Listener::Hit>(a);
        // The list is back to A.Hit, B.Hit, A.Other, A.Hit, and the next Remove must take the new
        // last entry. Taking the first instead would make the following pass B.Hit, A.Other,
        // A.Hit.
        list.Add<&Listener::Hit>(a);
        list.Remove<&Listener::Hit>(a);  // the one just added: it would not have run now anyway
    };
    Journal().clear();
    list.Invoke();
    EXPECT_EQ(Journal(), (Lines{"A.Hit", "B.Hit", "A.Other", "A.Hit"}));
    Journal().clear();
    list.Invoke();
    EXPECT_EQ(Journal(), (Lines{"A.Hit", "B.Hit", "A.Other"}));
}

TEST_F(CallbackLists, AnEmptyListDoesNothingAndGoneTargetsAreSkipped) {
    EXPECT_FALSE(list.present());
    Journal().clear();
    list.Invoke();
    EXPECT_TRUE(Journal().empty());

    list.Add<&Listener::Hit>(a);
    list.Add<&Listener::Hit>(b);
    list.Add<&Listener::Other>(c);
    list.Add<&Listener::Hit>(static_cast<Listener*>(nullptr));  // ignored
    EXPECT_EQ(list.size(), 3u);
    engine.DestroyImmediate(&b->object());
    // Not added to the list, so a Reuser.Hit line would mean that B's old entry had reached the
    // new object.
    Make("Reuser");  // may take B's slots
    Journal().clear();
    list.Invoke();
    EXPECT_EQ(Journal(), (Lines{"A.Hit", "C.Other"}));
}

// The list calls raw pointers until the engine reports a destroy, so every way a target can go, and
// every way its slot or memory can come back, must still keep it from being called.
TEST_F(CallbackLists, TargetsThatGoAreNeverCalledWhateverTakesTheirPlace) {
    struct Case {
        const char* name;
        std::function<void()> act;  // run by B's first call
        Lines first;
        Lines second;
    };
    const Case cases[] = {
        {"destroy a later target and make new listeners in its place",
         [this] {
             engine.DestroyImmediate(&c->object());
             // Made after C is gone, so one of them may get its slot or memory. Being added during
             // the pass, they wait for the next one, which must show exactly four New.Hit lines. A
             // stale C entry that reached one of them would add a line to either pass.
             for (int i = 0; i < 4; ++i) list.Add<&Listener::Hit>(Make("New"));
         },
         {"A.Hit", "B.Hit"},
         {"A.Hit", "B.Hit", "New.Hit", "New.Hit", "New.Hit", "New.Hit"}},
        {"destroy only a later target's component",
         [this] { engine.DestroyImmediate(c); },
         {"A.Hit", "B.Hit"},
         {"A.Hit", "B.Hit"}},
        {"destroy a later target from a nested invocation",
         [this] {
             // The outer pass calls A, then B, which starts the nested one. There A destroys C, B
             // runs with its hook already reset, and C is skipped. Back in the outer pass C's turn
             // comes and is skipped too, giving A, B, A, B.
             a->onHit = [this] {
                 a->onHit = nullptr;
                 engine.DestroyImmediate(&c->object());
             };
             list.Invoke();
         },
         {"A.Hit", "B.Hit", "A.Hit", "B.Hit"},
         {"A.Hit", "B.Hit"}},
        {"destroy a later target, then invoke again from inside",
         [this] {
             engine.DestroyImmediate(&c->object());
             list.Invoke();
         },
         {"A.Hit", "B.Hit", "A.Hit", "B.Hit"},
         {"A.Hit", "B.Hit"}},
        {"invoke from the OnDestroy of a going target",
         [this] {
             // The nested pass runs while C is still being destroyed. C must already count as gone
             // by then, so that pass calls A and B alone.
             c->onDestroy = [this] {
                 c->onDestroy = nullptr;
                 list.Invoke();
             };
             engine.DestroyImmediate(&c->object());
         },
         {"A.Hit", "B.Hit", "A.Hit", "B.Hit"},
         {"A.Hit", "B.Hit"}},
        {"destroy a later target at the frame's end",
         [this] {
             // Destroy leaves the object in place until the end of a frame, so a whole frame is
             // run inside B's call. C is then gone before the outer pass reaches it.
             engine.Destroy(&c->object());
             engine.Frame(0.02f);
         },
         {"A.Hit", "B.Hit"},
         {"A.Hit", "B.Hit"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        a = Make("A");
        b = Make("B");
        c = Make("C");
        list.Clear();
        list.Add<&Listener::Hit>(a);
        list.Add<&Listener::Hit>(b);
        list.Add<&Listener::Hit>(c);
        b->onHit = [this, &k] {
            b->onHit = nullptr;
            k.act();
        };
        Journal().clear();
        list.Invoke();
        EXPECT_EQ(Journal(), k.first);
        Journal().clear();
        list.Invoke();
        EXPECT_EQ(Journal(), k.second);
    }
}

// Destroyed between invocations, then replaced by objects that reuse its slot (a newer generation)
// and, as the allocator likes to do, possibly its memory.
TEST_F(CallbackLists, ATargetDestroyedBetweenInvocationsStaysSkippedAfterItsSlotIsReused) {
    list.Add<&Listener::Hit>(a);
    list.Add<&Listener::Hit>(b);
    // One pass with both targets alive, so B's entry has already been called successfully before
    // its target goes.
    list.Invoke();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        engine.DestroyImmediate(&b->object());
        b = Make("B");                   // not in the list
        // The old B's entry is still in the list, and the new B may sit at the same address. A
        // match on address alone would remove that entry and bring the size down to 1, which the
        // check for 2 would catch.
        list.Remove<&Listener::Hit>(b);  // names the new object: removes nothing
        Journal().clear();
        list.Invoke();
        EXPECT_EQ(Journal(), (Lines{"A.Hit"}));
        EXPECT_EQ(list.size(), 2u);
    }
}

// Targets of two engines in one list: each is skipped once its own engine destroys it.
TEST_F(CallbackLists, TargetsFromTwoEnginesAreEachCheckedAgainstTheirOwn) {
    // A second engine with an object table of its own, so ids from the two engines can coincide.
    // Far is placed between A and B to show that skipping it leaves its neighbours' calls alone.
    Engine other;
    auto* far = other.CreateObject("Far")->AddComponent<Listener>();
    far->name = "Far";
    list.Add<&Listener::Hit>(a);
    list.Add<&Listener::Hit>(far);
    list.Add<&Listener::Hit>(b);
    Journal().clear();
    list.Invoke();
    EXPECT_EQ(Journal(), (Lines{"A.Hit", "Far.Hit", "B.Hit"}));
    other.DestroyImmediate(&far->object());  // nothing of `engine` went
    Journal().clear();
    list.Invoke();
    EXPECT_EQ(Journal(), (Lines{"A.Hit", "B.Hit"}));
    engine.DestroyImmediate(&a->object());
    Journal().clear();
    list.Invoke();
    EXPECT_EQ(Journal(), (Lines{"B.Hit"}));
    // The list belongs to the fixture and outlives this local engine, so it must not be left
    // holding Far's entry.
    list.Clear();  // before `other` goes
}

}  // namespace
}  // namespace kh
