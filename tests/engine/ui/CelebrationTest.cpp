// The mission-complete celebration's parts: a label's number counting up while the Text keeps the
// real value, and confetti that flies up, falls and lands, and stops drawing when switched off.
#include <gtest/gtest.h>

#include <string>

#include "engine/scene/Engine.h"
#include "engine/types/EngineTypes.h"
#include "engine/ui/UI.h"
#include "support/TestTypes.h"

namespace kh {
namespace {

constexpr float kDt = 1.0f / 60;

class CelebrationTest : public ::testing::Test, protected test::TestTypesFirst {
protected:
    CelebrationTest() : engine(Options()) { engine.CreateScene("UI"); }
    static Engine::Options Options() {
        Registry().Install<EngineTypes>();
        Engine::Options o;
        o.contentRoot = std::string(KINHOLD_SOURCE_DIR) + "/content";
        return o;
    }
    void RunFor(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kDt + 0.5f); ++i) engine.Frame(kDt);
    }
    Engine engine;
};

// The number a count shows in "X<number>".
long long ShownNumber(const std::string& shown) { return std::stoll(shown.substr(1)); }

TEST_F(CelebrationTest, TheRewardCountsUpFromZeroWhileTheTextHoldsIt) {
    SceneObject* o = engine.CreateObject("Reward");
    Text* text = o->AddComponent<Text>();
    text->text = "X100";
    CountUp* count = o->AddComponent<CountUp>();
    count->duration = 1.0f;

    EXPECT_EQ(count->Shown(text->text), "X0") << "starts from nothing";
    long long last = 0;
    for (int step = 0; step < 10; ++step) {
        RunFor(0.1f);
        const long long now = ShownNumber(count->Shown(text->text));
        EXPECT_GE(now, last) << "never goes back, step " << step;
        EXPECT_LE(now, 100);
        last = now;
        EXPECT_EQ(text->text, "X100") << "the game's value is untouched";
    }
    RunFor(0.1f);
    EXPECT_EQ(count->Shown(text->text), "X100");
    EXPECT_FALSE(count->counting());

    // A doubled reward counts on from what is shown to the new number.
    text->text = "X200";
    EXPECT_EQ(count->Shown(text->text), "X100");
    RunFor(0.5f);
    const long long midway = ShownNumber(count->Shown(text->text));
    EXPECT_GT(midway, 100);
    EXPECT_LT(midway, 200);
    RunFor(0.6f);
    EXPECT_EQ(count->Shown(text->text), "X200");

    // Closed early and shown again: it counts from 0 once more, and a closed panel leaves nothing half-way.
    RunFor(0.2f);
    o->SetActive(false);
    RunFor(0.2f);
    o->SetActive(true);
    EXPECT_EQ(count->Shown(text->text), "X0");
    RunFor(1.1f);
    EXPECT_EQ(count->Shown(text->text), "X200");
}

TEST_F(CelebrationTest, CountingKeepsWhatSurroundsTheNumberAndLeavesOtherTextAlone) {
    SceneObject* o = engine.CreateObject("Label");
    CountUp* count = o->AddComponent<CountUp>();
    count->duration = 0;  // shows the end at once
    const struct {
        const char* text;
        const char* atStart;  // with a duration, at the start
    } cases[] = {
        {"X100", "X0"},
        {"$1 250 coins", "$0 250 coins"},  // only the first number counts
        {"Done!", "Done!"},
        {"", ""},
        {"99999999999999999999", "0"},  // too long for a count: the first 18 digits, then the rest kept
    };
    for (const auto& c : cases) EXPECT_EQ(count->Shown(c.text), c.text) << c.text;
    count->duration = 1;
    for (const auto& c : cases) {
        count->Play();
        const std::string shown = count->Shown(c.text);
        if (std::string(c.text).size() > 18) {
            EXPECT_EQ(shown, "0" + std::string(c.text).substr(18)) << c.text;
        } else {
            EXPECT_EQ(shown, c.atStart) << c.text;
        }
    }
}

TEST_F(CelebrationTest, ConfettiFliesUpFallsAndLands) {
    SceneObject* o = engine.CreateObject("Confetti");
    Confetti* confetti = o->AddComponent<Confetti>();
    confetti->count = 200;  // more than it holds
    EXPECT_EQ(confetti->pieces(), Confetti::kMaxPieces);
    confetti->count = 20;
    confetti->colors = {{1, 0, 0, 1}, {0, 0, 1, 1}};
    ASSERT_TRUE(confetti->playing());

    Confetti::Piece p;
    EXPECT_FALSE(confetti->PieceAt(-1, p));
    EXPECT_FALSE(confetti->PieceAt(20, p));

    RunFor(0.2f);
    float risen = 0;
    int flying = 0;
    for (int i = 0; i < confetti->pieces(); ++i) {
        if (!confetti->PieceAt(i, p)) continue;
        ++flying;
        risen += p.offset.y;
        EXPECT_GT(p.offset.y, 0) << "on its way up, piece " << i;
        EXPECT_LE(p.size, confetti->size);
        EXPECT_EQ(p.color.r, i % 2 == 0 ? 1.0f : 0.0f) << "colours in turn";
    }
    EXPECT_EQ(flying, confetti->pieces()) << "all out after the launch spread";
    RunFor(1.0f);
    float later = 0;
    for (int i = 0; i < confetti->pieces(); ++i)
        if (confetti->PieceAt(i, p)) {
            later += p.offset.y;
            EXPECT_LT(p.color.a, 1.0f) << "fading near the end";
        }
    EXPECT_LT(later, risen) << "gravity brings them down";

    RunFor(confetti->lifetime);
    EXPECT_FALSE(confetti->playing());
    for (int i = 0; i < confetti->pieces(); ++i) EXPECT_FALSE(confetti->PieceAt(i, p)) << "landed";

    // Shown again it bursts again; switched off mid-flight it draws nothing.
    o->SetActive(false);
    o->SetActive(true);
    EXPECT_TRUE(confetti->playing());
    RunFor(0.3f);
    o->SetActive(false);
    EXPECT_FALSE(confetti->playing());
    for (int i = 0; i < confetti->pieces(); ++i) EXPECT_FALSE(confetti->PieceAt(i, p));
}

TEST_F(CelebrationTest, ConfettiLooksItsSpriteUpAndReportsAMissingOne) {
    SceneObject* o = engine.CreateObject("Stars");
    Confetti* confetti = o->AddComponent<Confetti>();
    EXPECT_EQ(confetti->spriteInfo(), nullptr) << "no sprite: plain squares";
    confetti->sprite = "Star";
    ASSERT_NE(confetti->spriteInfo(), nullptr);
    confetti->sprite = "NoSuchSprite";
    EXPECT_EQ(confetti->spriteInfo(), nullptr);
    EXPECT_TRUE(engine.log().ContainsSubstring("NoSuchSprite"));
}

}  // namespace
}  // namespace kh
