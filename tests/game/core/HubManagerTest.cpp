// How managers join the game hub: where their Init runs from, the line when there is no hub to
// join, and the instance slot taken on creation; and the hub's per-frame list.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "engine/reflect/TypeRegistrar.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/core/GameManager.h"
#include "game/core/GameTypes.h"
#include "game/core/HubManager.h"

namespace kh {
namespace {

constexpr float kDt = 1.0f / 60;

class HubProbe : public HubManager<HubProbe> {
public:
    static constexpr std::string_view kContentName = "HubProbe";
    int inits = 0;
    void Init() { ++inits; }
    static void Reflect(TypeBuilder<HubProbe>& t) { ReflectHub(t).op("Init", &HubProbe::Init); }
};

class TickProbe : public Script {
public:
    int ticks = 0;
    void TickUpdate() { ++ticks; }
};

// A manager on the hub's frame list while enabled, which can act during its own tick.
class TickingManager : public HubManager<TickingManager> {
public:
    int ticks = 0;
    std::function<void(TickingManager&)> onTick;
    void Init() {}
    void OnEnable() override { JoinTickUpdate(*this); }
    void OnDisable() override { LeaveTickUpdate(*this); }
    void TickUpdate() {
        ++ticks;
        if (auto run = onTick) run(*this);
    }
};

struct HubTestTypes {
    using Needs = TypeModules<GameTypes>;
    static void Register(TypeRegistrar& r) { r.Add<HubProbe, Script>(); }
};

struct HubTypesFirst {
    HubTypesFirst() { Registry().Install<HubTestTypes>(); }
};

class HubManagerTest : public ::testing::Test, protected HubTypesFirst {
protected:
    Engine engine;
};

TEST_F(HubManagerTest, InitRunsOnceFromTheHubOrElseFromTheStartHook) {
    struct Case {
        const char* what;
        bool hub;
        bool initFromHub;
        bool queued;  // on the hub's init list after creation
        int inits;    // after a few frames
        bool complains;
    };
    const Case cases[] = {
        {"through the hub", true, true, true, 1, false},
        {"on its own", true, false, false, 1, false},
        {"on its own without a hub", false, false, false, 1, false},
        {"no hub to go through", false, true, false, 0, true},
    };
    const std::string line = "HubProbe: no GameManager to initialise from";
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Engine e;
        GameManager* hub = k.hub ? e.CreateObject("GameManager")->AddComponent<GameManager>() : nullptr;
        SceneObject* o = e.CreateObject("Probe");
        o->SetActive(false);  // fields first, as the loader fills them
        auto* probe = o->AddComponent<HubProbe>();
        probe->InitFromGameManager = k.initFromHub;
        o->SetActive(true);
        if (hub) {
            EXPECT_EQ(hub->m_InitAllBehavior.size(), k.queued ? 1u : 0u);
        }
        EXPECT_EQ(probe->inits, 0);  // nothing before the first frame
        for (int i = 0; i < 3; ++i) e.Frame(kDt);
        EXPECT_EQ(probe->inits, k.inits);
        EXPECT_EQ(e.log().Contains(line), k.complains);
    }
}

TEST_F(HubManagerTest, TheFirstManagerCreatedIsTheInstance) {
    engine.CreateObject("GameManager")->AddComponent<GameManager>();
    auto* first = engine.CreateObject("First")->AddComponent<HubProbe>();
    engine.CreateObject("Second")->AddComponent<HubProbe>();
    EXPECT_EQ(engine.Statics<SingletonSlot<HubProbe>>()._Instance.get(), first);
    engine.Frame(kDt);
    EXPECT_EQ(first->inits, 1);
}

TEST_F(HubManagerTest, ScriptsJoinAndLeaveTheHubsFrameListOnlyWhenThereIsAHub) {
    auto* lone = engine.CreateObject("Lone")->AddComponent<TickProbe>();
    EXPECT_FALSE(JoinTickUpdate(*lone));
    LeaveTickUpdate(*lone);  // nothing to leave, nothing breaks

    GameManager* hub = engine.CreateObject("GameManager")->AddComponent<GameManager>();
    auto* t = engine.CreateObject("Ticker")->AddComponent<TickProbe>();
    EXPECT_TRUE(JoinTickUpdate(*t));
    engine.Frame(kDt);
    engine.Frame(kDt);
    EXPECT_EQ(t->ticks, 2);
    LeaveTickUpdate(*t);
    EXPECT_FALSE(hub->m_TickUpdate.present());
    engine.Frame(kDt);
    EXPECT_EQ(t->ticks, 2);
    EXPECT_EQ(lone->ticks, 0);
}

// A manager that turns itself off in its tick has had that tick and gets no more; one it turns off
// later in the list still gets this frame's tick, as the frame's dispatch began with it; one it
// destroys does not.
TEST_F(HubManagerTest, AManagerTurningItselfOrAnotherOffDuringItsTick) {
    struct Case {
        const char* what;
        std::function<void(TickingManager& self, TickingManager& later)> act;
        int selfTicks;   // after three frames
        int laterTicks;  // after three frames, or -1 once destroyed
    };
    const Case cases[] = {
        {"nothing", [](TickingManager&, TickingManager&) {}, 3, 3},
        {"disables itself", [](TickingManager& self, TickingManager&) { self.SetEnabled(false); }, 1, 3},
        {"deactivates its object", [](TickingManager& self, TickingManager&) { self.object().SetActive(false); }, 1, 3},
        {"disables a later one", [](TickingManager&, TickingManager& later) { later.SetEnabled(false); }, 3, 1},
        {"destroys a later one",
         [](TickingManager& self, TickingManager& later) { self.engine().DestroyImmediate(&later.object()); }, 3, -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Engine e;
        GameManager* hub = e.CreateObject("GameManager")->AddComponent<GameManager>();
        auto* self = e.CreateObject("Self")->AddComponent<TickingManager>();
        auto* later = e.CreateObject("Later")->AddComponent<TickingManager>();
        const Ref<TickingManager> laterRef(later);
        int laterTicks = 0;
        later->onTick = [&laterTicks](TickingManager&) { ++laterTicks; };
        self->onTick = [&k, later](TickingManager& me) {
            me.onTick = nullptr;
            k.act(me, *later);
        };
        for (int i = 0; i < 3; ++i) e.Frame(kDt);
        EXPECT_EQ(self->ticks, k.selfTicks);
        EXPECT_EQ(laterRef.get() ? laterTicks : -1, k.laterTicks);
        if (k.laterTicks == -1) {
            EXPECT_EQ(laterTicks, 0);  // it never got a tick after it was gone
        }
        EXPECT_EQ(hub->m_TickUpdate.size(), (k.selfTicks == 3 ? 1u : 0u) + (k.laterTicks == 3 ? 1u : 0u));
    }
}

}  // namespace
}  // namespace kh
