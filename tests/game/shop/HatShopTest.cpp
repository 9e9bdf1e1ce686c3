// The hat counter on a small scene: browsing, paying from the saved coins, "Owned" kept in the
// preferences across a restart, leaving with or without a hat, and the hat worn in a later scene.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "engine/base/PrefsStore.h"
#include "engine/render/PrimitiveMesh.h"
#include "engine/ui/Button.h"
#include "engine/ui/RichText.h"
#include "game/activities/UIManager.h"
#include "game/shop/HatsDetails.h"
#include "game/shop/PlayerClothesHandler.h"
#include "game/shop/PurchaseNeckless.h"
#include "game/shop/WornHat.h"
#include "support/StoryWorld.h"

namespace kh {
namespace {

using story::StoryScene;
using story::StoryWorld;

// Three hats priced 30, 50 and 80 on a counter, its panels and buttons, mum to stand at the
// counter, a necklace that cannot be seen yet, and the same three hats on the father's head.
std::string CounterScene() {
    return StoryScene(R"(
      {"id":"common","name":"ShopPanel","active":false,"children":[
        {"id":"buy","name":"Buy","components":[{"type":"Button"}]},
        {"id":"select","name":"Select","components":[{"type":"Button"}]},
        {"id":"left","name":"Left","components":[{"type":"Button"}]},
        {"id":"right","name":"Right","components":[{"type":"Button"}]},
        {"id":"exit","name":"Exit","components":[{"type":"Button"}]},
        {"id":"status","name":"Status","active":false,"components":[{"type":"RichText"}]},
        {"id":"pic0","name":"Pic0","components":[{"type":"Image"}]},
        {"id":"pic1","name":"Pic1","components":[{"type":"Image"}]},
        {"id":"pic2","name":"Pic2","components":[{"type":"Image"}]}]},
      {"id":"hatPanel","name":"HatPanel","active":false},
      {"id":"counterSpot","name":"CounterSpot","transform":{"position":[7,0,3]}},
      {"id":"shopper","name":"Shopper","transform":{"position":[0,0,-6]}},
      {"id":"head","name":"Head","children":[
        {"id":"hat0","name":"Hat0"},{"id":"hat1","name":"Hat1"},{"id":"hat2","name":"Hat2"}]},
      {"id":"counter","name":"Counter","components":[
        {"type":"BoxCollider","fields":{"isTrigger":true,"size":[2,2,2]}},
        {"type":"HatsDetails","fields":{
          "Products3D":["#hat0","#hat1","#hat2"],
          "ProductsSprite":["#pic0:Image","#pic1:Image","#pic2:Image"],
          "ProductPrice":[30,50,80],
          "SpecificShopPanel":"#hatPanel","CustomizationPanel":"#common",
          "BuyBtn":"#buy:Button","SelectBtn":"#select:Button","LeftArrow":"#left:Button",
          "RightArrow":"#right:Button","ExitButton":"#exit:Button","ItemStatusTxt":"#status:RichText",
          "PersonToShop":"#shopper","P_PosForShopping":"#counterSpot","ParticlePos":"#counter"}}],
       "children":[{"id":"sparkle","name":"Sparkle","active":false,"components":[{"type":"ParticleSystem"}]}]},
      {"id":"necklace","name":"Necklace","components":[
        {"type":"PrimitiveMesh","fields":{"color":[0.9,0.8,0.2,0]}},
        {"type":"PurchaseNeckless","fields":{"NecklessMaterial":"#necklace:PrimitiveMesh"}}]},
      {"id":"dresser","name":"Dresser","components":[{"type":"PlayerClothesHandler","fields":{"Cloth":"Suited"}}]})");
}

// A later day: the father's head with the same hats, and the script that puts the chosen one on.
std::string LaterScene() {
    return StoryScene(R"(
      {"id":"head","name":"Head","components":[{"type":"WornHat","fields":{"Hats":["#hat0","#hat1","#hat2"]}}],
       "children":[{"id":"hat0","name":"Hat0"},{"id":"hat1","name":"Hat1"},{"id":"hat2","name":"Hat2"}]})");
}

class HatShop : public ::testing::Test {
protected:
    StoryWorld w;
    HatsDetails* counter = nullptr;
    UIManager* hud = nullptr;

    void Begin(int coins) {
        ASSERT_TRUE(w.Start(CounterScene()));
        counter = w.Get<HatsDetails>("Counter");
        hud = UIManager::Instance(w.engine());
        ASSERT_TRUE(counter && hud);
        w.Data().m_PlayerData->PlayerCoins = coins;
        DataManager::Instance(w.engine())->SaveAndLoad();
    }
    void Open() {
        counter->Start_Shopping();
        w.Frames(2);
    }
    void Press(const char* button) {
        Button* b = w.Get<Button>(std::string("ShopPanel/") + button);
        ASSERT_NE(b, nullptr) << button;
        ASSERT_TRUE(b->object().activeInHierarchy()) << button << " is not on screen";
        b->Press();
        w.Frames(1);
    }
    bool Shown(const std::string& path) { return w.Obj(path)->activeInHierarchy(); }
    // Which hat models are on, as "010".
    std::string HatsOn() {
        std::string on;
        for (const char* hat : {"Head/Hat0", "Head/Hat1", "Head/Hat2"}) on += Shown(hat) ? '1' : '0';
        return on;
    }
    std::string Status() { return w.Get<RichText>("ShopPanel/Status")->text; }
    int Coins() { return w.Data().m_PlayerData->PlayerCoins; }
    PrefsStore& Prefs() { return w.engine().prefs(); }
};

TEST_F(HatShop, OpeningShowsTheCounterAndPutsTheShopperAtIt) {
    Begin(100);
    Open();
    EXPECT_TRUE(Shown("ShopPanel") && Shown("HatPanel") && Shown("ShopPanel/Status"));
    EXPECT_FALSE(hud->ActionButton->object().activeSelf());
    EXPECT_EQ(HatsOn(), "100");
    EXPECT_TRUE(Shown("ShopPanel/Pic0"));
    EXPECT_FALSE(Shown("ShopPanel/Pic1"));
    EXPECT_EQ(w.Obj("Shopper")->transform().position(), (Vec3{7, 0, 3}));
    EXPECT_GE(w.Line("0Item No"), 0);
}

TEST_F(HatShop, BrowsingWrapsBothWays) {
    Begin(100);
    Open();
    struct Step {
        const char* press;
        int shows;
        const char* hats;
        const char* status;
    };
    // Left walks forward and Right back, each wrapping at the ends.
    const Step steps[] = {{"Right", 2, "001", "80"}, {"Left", 0, "100", "30"}, {"Left", 1, "010", "50"},
                          {"Left", 2, "001", "80"},  {"Left", 0, "100", "30"}, {"Right", 2, "001", "80"}};
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.press) + " to " + std::to_string(s.shows));
        Press(s.press);
        EXPECT_EQ(counter->currentItem, s.shows);
        EXPECT_EQ(HatsOn(), s.hats);
        EXPECT_EQ(Status(), s.status);
        EXPECT_TRUE(Shown("ShopPanel/Pic" + std::to_string(s.shows)));
    }
    EXPECT_GE(w.Line("2Item No"), 0);
}

TEST_F(HatShop, BuyingTakesThePriceFromTheSavedCoinsAndShowsOwned) {
    Begin(100);
    Open();
    EXPECT_TRUE(Shown("ShopPanel/Buy"));
    EXPECT_FALSE(Shown("ShopPanel/Select"));
    Press("Right");  // hat 2, 80
    Press("Buy");
    EXPECT_EQ(Coins(), 20);
    EXPECT_EQ(hud->PlayerCoinsTxt->text, "$20");
    EXPECT_EQ(Prefs().GetInt("UnlockHat2", 0), 1);
    EXPECT_EQ(Prefs().GetInt("HatPurchased", 0), 1);
    EXPECT_FALSE(Prefs().HasKey("UnlockHat0"));
    EXPECT_EQ(Status(), "Owned");
    EXPECT_TRUE(Shown("ShopPanel/Select"));
    EXPECT_FALSE(Shown("ShopPanel/Buy"));
    EXPECT_EQ(HatsOn(), "001") << "buying does not put the hat on; the counter still shows it";

    // The record on disk holds the new balance, not only the live copy.
    DataManager::Instance(w.engine())->Load();
    EXPECT_EQ(Coins(), 20);
}

TEST_F(HatShop, TooFewCoinsIsRefusedAndChangesNothing) {
    struct Case {
        int coins;
        bool buys;
        int left;
    };
    // Hat 1 costs 50: one coin short is refused, exactly the price is enough.
    for (const Case c : {Case{49, false, 49}, Case{50, true, 0}, Case{0, false, 0}}) {
        SCOPED_TRACE(c.coins);
        StoryWorld fresh;
        ASSERT_TRUE(fresh.Start(CounterScene()));
        auto* hats = fresh.Get<HatsDetails>("Counter");
        fresh.Data().m_PlayerData->PlayerCoins = c.coins;
        DataManager::Instance(fresh.engine())->SaveAndLoad();
        hats->Start_Shopping();
        fresh.Get<Button>("ShopPanel/Left")->Press();
        fresh.Get<Button>("ShopPanel/Buy")->Press();
        fresh.Frames(1);
        UIManager* ui = UIManager::Instance(fresh.engine());
        EXPECT_EQ(fresh.Data().m_PlayerData->PlayerCoins, c.left);
        EXPECT_EQ(fresh.engine().prefs().GetInt("UnlockHat1", 0), c.buys ? 1 : 0);
        EXPECT_EQ(fresh.engine().prefs().HasKey("HatPurchased"), c.buys);
        EXPECT_EQ(hats->Purchase, c.buys);
        EXPECT_EQ(ui->AlertPanel->activeSelf(), !c.buys);
        if (!c.buys) {
            EXPECT_EQ(ui->AlertTxt->text, "You don't have enough cash");
            EXPECT_EQ(fresh.Get<RichText>("ShopPanel/Status")->text, "50");
        }
    }
}

TEST_F(HatShop, LeavingIsRefusedUntilSomethingIsBoughtOrSelected) {
    Begin(100);
    Open();
    Press("Left");
    Press("Exit");
    EXPECT_EQ(hud->AlertTxt->text, "Buy atleast one cap");
    EXPECT_TRUE(Shown("ShopPanel")) << "the counter stays open";
    EXPECT_EQ(HatsOn(), "000") << "a refused exit still puts the hat models away";
    Press("Left");
    EXPECT_EQ(HatsOn(), "001") << "the next browse shows the current hat again";

    // Bought but not selected: the father walks away bare-headed.
    Press("Buy");
    Press("Exit");
    EXPECT_FALSE(Shown("ShopPanel") || Shown("HatPanel"));
    EXPECT_EQ(HatsOn(), "000");
    EXPECT_TRUE(Shown("Counter/Sparkle"));
    EXPECT_FALSE(Prefs().HasKey("CurrentHat"));

    // A second visit starts on the last hat shown and may leave without buying.
    Open();
    EXPECT_EQ(counter->currentItem, 2);
    EXPECT_EQ(Status(), "Owned");
    Press("Exit");
    EXPECT_FALSE(Shown("ShopPanel"));
}

TEST_F(HatShop, TheSelectedHatStaysOnAfterLeavingAndInALaterScene) {
    Begin(200);
    Open();
    Press("Left");  // hat 1
    Press("Buy");
    Press("Select");
    EXPECT_EQ(Prefs().GetInt("CurrentHat", -1), 1);
    EXPECT_TRUE(counter->purchasing && counter->Equiped);
    Press("Left");  // browsing on shows hat 2 at the counter...
    Press("Exit");
    EXPECT_EQ(HatsOn(), "010") << "...but leaving puts the selected hat back on";
    EXPECT_EQ(Coins(), 150);

    // A restart: the next day reads the same preferences and save.
    ASSERT_TRUE(w.Start(LaterScene()));
    EXPECT_EQ(HatsOn(), "010");
    EXPECT_EQ(Coins(), 150);

    // And the counter, opened again after the restart, still knows what is owned.
    ASSERT_TRUE(w.Start(CounterScene()));
    counter = w.Get<HatsDetails>("Counter");
    Open();
    EXPECT_EQ(Status(), "30");
    Press("Left");
    EXPECT_EQ(Status(), "Owned");
    EXPECT_TRUE(Shown("ShopPanel/Select"));
}

TEST_F(HatShop, ALaterSceneWearsNoHatBeforeOneIsChosen) {
    ASSERT_TRUE(w.Start(LaterScene()));
    EXPECT_EQ(HatsOn(), "000");
    // A chosen hat that is not owned (a hand-edited store) is not worn either.
    w.engine().prefs().SetInt("CurrentHat", 2);
    w.Get<WornHat>("Head")->PutOn();
    EXPECT_EQ(HatsOn(), "000");
    w.engine().prefs().SetInt("UnlockHat2", 1);
    w.Get<WornHat>("Head")->PutOn();
    EXPECT_EQ(HatsOn(), "001");
}

TEST_F(HatShop, TheNecklaceTurnsOpaqueAndKeepsItsColour) {
    Begin(0);
    auto* necklace = w.Get<PurchaseNeckless>("Necklace");
    auto* mesh = w.Get<PrimitiveMesh>("Necklace");
    necklace->Purchase();
    necklace->Purchase();
    EXPECT_FLOAT_EQ(mesh->color.a, 1);
    EXPECT_FLOAT_EQ(mesh->color.r, 0.9f);
    EXPECT_FLOAT_EQ(mesh->color.g, 0.8f);
    EXPECT_FLOAT_EQ(mesh->color.b, 0.2f);
    EXPECT_EQ(Coins(), 0);
}

TEST_F(HatShop, ChangingClothesLeavesOnlyTheChosenOutfit) {
    Begin(0);
    w.Get<PlayerClothesHandler>("Dresser")->ChangePlayerClothes();
    EXPECT_FALSE(w.Obj("Father/Casual")->activeSelf());
    EXPECT_FALSE(w.Obj("Father/Night")->activeSelf());
    EXPECT_TRUE(w.Obj("Father/Suited")->activeSelf());
}

// A purchase killed between its two writes: the hat is recorded first, so the player keeps the hat
// and his coins, and is never charged for a hat he does not have.
//
// The child buys hat 1 with its log echoed to a pipe that it has filled beforehand and nobody reads.
// The first line the purchase logs after recording the hat is "Owned", and before that it logs
// nothing, so the child stops inside that line: after the hat is recorded, before the coins are
// taken. The parent waits for the hat in the store, kills the child there and starts the game again.
constexpr const char* kChildFolders = "KINHOLD_HAT_KILL_FOLDERS";

TEST(HatPurchaseKill, Child) {
    const char* folders = std::getenv(kChildFolders);
    if (!folders) GTEST_SKIP() << "run by HatPurchaseKill.KilledBetweenTheTwoWrites";
    const std::string both = folders;
    const size_t bar = both.find('|');
    UseGameTypes();
    Engine::Options o;
    o.contentRoot = both.substr(0, bar);
    o.dataFolder = both.substr(bar + 1);
    Engine engine(o);
    std::string error;
    ASSERT_TRUE(engine.sceneManager().LoadSceneNow("Story", LoadMode::Single, &error)) << error;
    for (int i = 0; i < 2; ++i) engine.Frame(story::kDt);
    auto* hats = engine.FindByPath("Counter")->GetComponent<HatsDetails>();
    hats->Start_Shopping();
    engine.FindByPath("ShopPanel/Left")->GetComponent<Button>()->Press();
    std::fflush(stdout);
    const int flags = fcntl(STDOUT_FILENO, F_GETFL);
    fcntl(STDOUT_FILENO, F_SETFL, flags | O_NONBLOCK);
    const char fill[4096] = {};
    while (::write(STDOUT_FILENO, fill, sizeof fill) > 0 || errno == EINTR) {}
    while (::write(STDOUT_FILENO, fill, 1) > 0) {}
    fcntl(STDOUT_FILENO, F_SETFL, flags);
    engine.log().SetEcho(true);
    engine.FindByPath("ShopPanel/Buy")->GetComponent<Button>()->Press();
    std::_Exit(3);  // never reached while the pipe is full
}

TEST(HatPurchaseKill, KilledBetweenTheTwoWrites) {
    StoryWorld w;
    ASSERT_TRUE(w.Start(CounterScene()));
    w.Data().m_PlayerData->PlayerCoins = 100;
    DataManager::Instance(w.engine())->SaveAndLoad();

    int out[2];
    ASSERT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string filter = "--gtest_filter=HatPurchaseKill.Child";
    const std::string env = std::string(kChildFolders) + "=" + w.content() + "|" + w.data();
    char* argv[] = {const_cast<char*>("kinhold_game_tests"), const_cast<char*>(filter.c_str()), nullptr};
    char* envp[] = {const_cast<char*>(env.c_str()), nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv, envp), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);

    bool recorded = false;
    for (int i = 0; i < 1000 && !recorded; ++i) {
        recorded = w.engine().prefs().GetInt("UnlockHat1", 0) == 1;
        if (!recorded) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    int status = 0;
    const bool stillRunning = waitpid(child, &status, WNOHANG) == 0;
    ::kill(child, SIGKILL);
    waitpid(child, &status, 0);
    ::close(out[0]);
    ASSERT_TRUE(recorded) << "the child never recorded the hat";
    ASSERT_TRUE(stillRunning) << "the child ran past the point between the writes";

    // The next launch: the hat is owned and not a coin is gone.
    ASSERT_TRUE(w.Start(CounterScene()));
    EXPECT_EQ(w.Data().m_PlayerData->PlayerCoins, 100);
    EXPECT_EQ(w.engine().prefs().GetInt("UnlockHat1", 0), 1);
    auto* hats = w.Get<HatsDetails>("Counter");
    hats->Start_Shopping();
    w.Get<Button>("ShopPanel/Left")->Press();
    EXPECT_EQ(w.Get<RichText>("ShopPanel/Status")->text, "Owned");
}

}  // namespace
}  // namespace kh
