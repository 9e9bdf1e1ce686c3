// The learning quizzes on their shipped panels: question order, answer buttons, lives, the flying
// letter, typed answers with their sounds, markers, hints and timings.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RichText.h"
#include "engine/ui/UI.h"
#include "game/activities/Activity.h"
#include "game/activities/ActivityManager.h"
#include "game/core/GameTypes.h"
#include "game/minigames/learning/Fan.h"
#include "game/minigames/learning/ImageQuestions.h"
#include "game/minigames/learning/MathsQuestion.h"
#include "game/minigames/learning/MissingLetters.h"
#include "game/minigames/learning/MultipleOptions.h"
#include "game/minigames/learning/MultipleQuestions.h"
#include "game/minigames/learning/QuesManager.h"
#include "game/minigames/learning/TypedAnswer.h"

namespace kh {
namespace {

// One fixed sixtieth of a second per frame. The waits in these tests are turned into whole numbers
// of such frames, so a timing check gives the same result however fast the machine is.
constexpr float kDt = 1.0f / 60;

// UseGameTypes runs here because the result is an Engine constructor argument, so the game's types
// are in place before an engine exists and before a scene names one by string. The default seed
// keeps the drawn question order repeatable.
Engine::Options ShippedContent(uint32_t seed = 1) {
    UseGameTypes();
    Engine::Options o;
    o.contentRoot = std::string(KINHOLD_SOURCE_DIR) + "/content";
    o.seed = seed;
    return o;
}

// The members are public because PlayThrough, a free function, drives the fixture from outside,
// and because QuizOrder derives from it to pick the seed through the second constructor.
class Quizzes : public ::testing::Test {
public:
    Quizzes() : engine(ShippedContent()) {}
    explicit Quizzes(uint32_t seed) : engine(ShippedContent(seed)) {}

    Engine engine;

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(kDt);
    }
    // Rounds to the nearest frame, so 0.38 s is 22.8 and runs 23 frames. Checks on either side of
    // a deadline need at least a frame of room after this rounding.
    void Seconds(float s) { Frames(static_cast<int>(s * 60 + 0.5f)); }

    // Builds `objects` (JSON) as a scene and switches it on.
    void Load(const std::string& objects) {
        // The objects are parsed and built first and only then activated as a group. A failed
        // ASSERT leaves just this function, not the calling test, so the caller goes on with
        // whatever was loaded before.
        SceneDocument doc;
        doc.path = "quiz-test";
        doc.text = R"({"objects": [)" + objects + "]}";
        std::string error;
        ASSERT_TRUE(ParseSceneText(doc, error)) << error;
        std::vector<SceneObject*> roots;
        ASSERT_TRUE(BuildSceneObjects(engine, doc, roots, error)) << error;
        engine.ActivateStagedRoots(*engine.CreateScene("Quizzes"), roots);
    }
    // A shipped quiz panel, switched on, with `overrides` (JSON fields of its quiz script) if given.
    void LoadQuiz(const std::string& prefab, const std::string& script, const std::string& fields = "",
                  bool active = true) {
        // The text is spliced together without escaping: `fields` has to be a whole JSON object,
        // braces included, and `script` the type name of the component it changes.
        std::string o = R"({"prefab": ")" + prefab + R"(", "active": )" + (active ? "true" : "false");
        if (!fields.empty()) o += R"(, "overrides": [{"component": ")" + script + R"(", "fields": )" + fields + "}]";
        Load(o + "}");
    }
    // A missing path is recorded as a failure, but null is still returned. Most callers use the
    // result directly, so a mistyped path shows up as this message followed by a crash.
    SceneObject* Find(const std::string& path) {
        SceneObject* o = engine.FindByPath(path);
        EXPECT_NE(o, nullptr) << path;
        return o;
    }
    int Heard(const std::string& line) { return static_cast<int>(engine.log().Count(line)); }
    // Clicks the button named `index` under `area`, as a finger would reach its click list.
    void Pick(const std::string& area, int index) {
        // The button's object name is its option index, so the path alone picks the answer. Press
        // is called on the component and no pointer hit test takes part.
        SceneObject* button = Find(area + "/" + std::to_string(index));
        ASSERT_NE(button, nullptr);
        button->GetComponent<Button>()->Press();
    }
};

// ---- Sprite quizzes -----------------------------------------------------------------------------

// What the three sprite quizzes share, seen through one shape.
struct SpriteQuiz {
    const char* prefab;
    const char* script;
    const char* area;  // path of the button area
    float nextDelay;   // from a right pick to the next question
    // These look the quiz up again on each call instead of holding a pointer. The table is built
    // before any engine exists, and the drawn question changes during a run.
    std::function<int(Engine&)> drawn;
    std::function<int(Engine&)> answer;
    std::function<EventList*(Engine&)> onComplete;
    // Null for a quiz that begins by itself once its panel is on; PlayThrough then skips the call.
    std::function<void(Engine&)> start;  // what begins a run once the panel is on
};

// QuizOrder refers to the PictureQuiz entry by position, so a new entry belongs after it. The
// missing-letter quiz waits 5 seconds instead of 2 because the finished word stays on show before
// the next question.
const SpriteQuiz kSpriteQuizzes[] = {
    {"MissingLettersQuiz", "MissingLetters", "MissingLettersQuiz/Panel/Buttons", 5,
     [](Engine& e) { return MissingLetters::Instance(e)->randQue; },
     [](Engine& e) { return MissingLetters::Instance(e)->currentQue()->AnsIndex; },
     [](Engine& e) { return &MissingLetters::Instance(e)->OnComplete; }, nullptr},
    {"PictureQuiz", "MultipleQuestions", "PictureQuiz/Panel/Buttons", 2,
     [](Engine& e) { return MultipleQuestions::Instance(e)->randQue; },
     [](Engine& e) { return MultipleQuestions::Instance(e)->currentQue()->AnsIndex; },
     [](Engine& e) { return &MultipleQuestions::Instance(e)->OnComplete; }, nullptr},
    {"QuestionQuiz", "MultipleOptions", "QuestionQuiz/Panel/Buttons", 2,
     [](Engine& e) { return MultipleOptions::Instance(e)->randQue; },
     [](Engine& e) { return MultipleOptions::Instance(e)->currentQue()->AnsIndex; },
     [](Engine& e) { return &MultipleOptions::Instance(e)->OnComplete; },
     [](Engine& e) { MultipleOptions::Instance(e)->StartQuiz(); }},
};

// Plays a whole run with right picks only; the drawn question indices in order.
std::vector<int> PlayThrough(Quizzes& t, Engine& engine, const SpriteQuiz& q, int& completions) {
    // An explicit start has to come before the frame and the first read of the drawn question. The
    // panel must already be on, since the start function reaches the quiz through Instance.
    if (q.start) q.start(engine);
    t.Frames(1);
    engine.Service<UIEventSystem>();
    EventList* done = q.onComplete(engine);
    // The counter is held by reference, so the caller's variable has to outlive any frame in which
    // the quiz can still complete.
    done->AddListener([&completions] { ++completions; });
    std::vector<int> order;
    // The run ends when the completion listener fires. The limit of 30 is three times the ten
    // shipped questions and keeps a quiz that never completes from looping forever.
    for (int i = 0; i < 30 && completions == 0; ++i) {
        // The index is noted before the press, because the press and the wait after it bring up
        // the next question.
        order.push_back(q.drawn(engine));
        // The right answer is read afresh for each question. If its button is missing the loop
        // stops, and the short order then fails the caller's comparison instead of crashing here.
        SceneObject* button = engine.FindByPath(std::string(q.area) + "/" + std::to_string(q.answer(engine)));
        if (!button) break;
        button->GetComponent<Button>()->Press();
        // The extra tenth carries the run past the change of question: 2.1 s is 126 frames against
        // a delay of 120.
        t.Seconds(q.nextDelay + 0.1f);
    }
    return order;
}

TEST_F(Quizzes, SpriteQuizzesShowEveryQuestionOnceInRandomOrderThenComplete) {
    for (const SpriteQuiz& q : kSpriteQuizzes) {
        SCOPED_TRACE(q.prefab);
        LoadQuiz(q.prefab, q.script);
        int completions = 0;
        const std::vector<int> order = PlayThrough(*this, engine, q, completions);
        std::vector<int> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        // Sorting removes the order, so equality with 0 to 9 proves both that no question is
        // missing and that none came twice. The unsorted list is then compared to show that the
        // order was mixed, which is repeatable under the fixed seed.
        EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9})) << "each of the ten once";
        EXPECT_NE(order, sorted) << "not simply in scene order";
        EXPECT_EQ(completions, 1);
        EXPECT_EQ(Heard("GameComplete"), 1);
        EXPECT_EQ(Heard("QuizComplete Complete"), 1);
        // The log names each drawn question once.
        for (int i : order) EXPECT_GE(Heard(std::to_string(i)), 1) << i;
        // The last pick already had its full delay inside PlayThrough, so a second completion
        // scheduled late would have to show in these extra seconds.
        Seconds(3);
        EXPECT_EQ(completions, 1) << "nothing more after the end";
        // The next quiz shares this engine. Without the unload the old panel would stay on, and
        // without the log clear the counts of exactly one would include the previous quiz's lines.
        engine.UnloadAllScenesExceptKept();
        engine.log().Clear();
        Frames(1);
    }
}

// A plain TEST, since each order needs a new engine with its own seed. Run supplies an empty
// TestBody only because the base class declares it pure virtual; without it the fixture could not
// be created by hand.
TEST(QuizOrder, TheSameSeedGivesTheSameOrderAndAnotherSeedAnother) {
    auto orderWith = [](uint32_t seed) {
        struct Run : Quizzes {
            explicit Run(uint32_t s) : Quizzes(s) {}
            void TestBody() override {}
        } run(seed);
        run.LoadQuiz("PictureQuiz", "MultipleQuestions");
        int completions = 0;
        return PlayThrough(run, run.engine, kSpriteQuizzes[1], completions);
    };
    EXPECT_EQ(orderWith(3), orderWith(3));
    EXPECT_NE(orderWith(3), orderWith(4));
}

TEST_F(Quizzes, ButtonsAreClonedPerOptionNamedByIndexAndSendThatIndex) {
    LoadQuiz("PictureQuiz", "MultipleQuestions",
             R"({"m_Questions": [{"QuestionSprite": "ask-moo", "Answers": ["pig", "dog", "cow"], "AnsIndex": 2}]})");
    Frames(1);
    SceneObject* area = Find("PictureQuiz/Panel/Buttons");
    // Three children for three answers also shows that the template the buttons are cloned from
    // does not sit in this area.
    ASSERT_EQ(area->childCount(), 3);
    const char* shown[] = {"pig", "dog", "cow"};
    for (int k = 0; k < 3; ++k) {
        SceneObject* b = area->GetChild(k);
        EXPECT_EQ(b->name, std::to_string(k));
        EXPECT_EQ(b->GetComponent<Image>()->sprite, shown[k]);
        EXPECT_TRUE(b->activeSelf()) << "clones of an inactive template come on";
    }
    auto* quiz = MultipleQuestions::Instance(engine);
    EXPECT_EQ(Find("PictureQuiz/Panel/Question")->GetComponent<Image>()->sprite, "ask-moo");
    int right = 0, wrong = 0;
    quiz->ForTrue.AddListener([&] { ++right; });
    quiz->ForWrong.AddListener([&] { ++wrong; });
    // Option 0 is picked twice on purpose: a wrong button stays usable and counts again, giving
    // three wrong picks from two buttons.
    Pick("PictureQuiz/Panel/Buttons", 0);
    Pick("PictureQuiz/Panel/Buttons", 1);
    Pick("PictureQuiz/Panel/Buttons", 0);
    EXPECT_EQ(wrong, 3) << "any number of wrong picks";
    EXPECT_EQ(Heard("Wrong"), 3);
    EXPECT_EQ(right, 0);
    // The first of these is the right pick. The second right pick and the wrong one after it must
    // leave the counts at 1 and 3.
    Pick("PictureQuiz/Panel/Buttons", 2);
    Pick("PictureQuiz/Panel/Buttons", 2);
    Pick("PictureQuiz/Panel/Buttons", 0);
    EXPECT_EQ(right, 1) << "one question, one right pick: picks after it are ignored";
    EXPECT_EQ(wrong, 3);
    EXPECT_EQ(Heard("QuizComplete Complete"), 1) << "one question: the right pick ends the run at once";
}

TEST_F(Quizzes, TheNeedleSpinsForTwoSecondsAtEachQuestion) {
    LoadQuiz("PictureQuiz", "MultipleQuestions");
    Frames(1);
    auto* fan = Find("PictureQuiz/Panel/Needle")->GetComponent<Fan>();
    EXPECT_TRUE(fan->enabled());
    const Vec3 before = fan->object().transform().localEulerAngles();
    // The checks stand on both sides of the two-second mark: still spinning at about 1.9 s and
    // stopped at about 2.1 s.
    Seconds(1.9f);
    EXPECT_TRUE(fan->enabled());
    EXPECT_NE(fan->object().transform().localEulerAngles(), before);
    Seconds(0.2f);
    EXPECT_FALSE(fan->enabled());
    auto* quiz = MultipleQuestions::Instance(engine);
    Pick("PictureQuiz/Panel/Buttons", quiz->currentQue()->AnsIndex);
    // Only just past the 2-second delay before the next question, so the new spin has barely begun
    // and cannot have run out yet.
    Seconds(2.05f);
    EXPECT_TRUE(fan->enabled()) << "the next question spins it again";
}

TEST_F(Quizzes, FanTurnsAboutItsFirstChosenAxisAndChangeRotationReversesIt) {
    SceneObject* o = engine.CreateObject("Needle");
    auto* fan = o->AddComponent<Fan>();
    fan->y = true;
    fan->z = true;  // y comes first
    // A quaternion and its negative are the same rotation, hence the absolute value. The limit
    // allows about 1.6 degrees of error, while one frame too many or too few is 250 / 60, about
    // 4.2 degrees, and fails. A turn that mixed in the second axis would fail too.
    auto turnedBy = [&](float yDegrees) {
        return std::abs(glm::dot(o->transform().localRotation(), QuatFromEulerDegrees({0, yDegrees, 0}))) > 0.9999f;
    };
    Frames(60);
    EXPECT_TRUE(turnedBy(250)) << "250 degrees a second about y";
    EXPECT_EQ(fan->c, 1);
    fan->Change_Rotation();
    EXPECT_EQ(fan->c, -1);
    EXPECT_TRUE(fan->Clock_Wise);
    // Half a second at the same speed takes 125 degrees off the 250 already turned, so the 125
    // expected is the net angle from the start.
    Frames(30);
    EXPECT_TRUE(turnedBy(125)) << "and back";
}

TEST_F(Quizzes, TheRightLetterFliesToTheGapShrinkingThenTheWordShowsUntilTheNextQuestion) {
    LoadQuiz("MissingLettersQuiz", "MissingLetters");
    Frames(1);
    auto* quiz = MissingLetters::Instance(engine);
    // The index and the right option are read before the press, as both belong to the question
    // that is about to be replaced. The index also finds the whole word, because the answer images
    // are in question order.
    const int shown = quiz->randQue;
    const int right = quiz->currentQue()->AnsIndex;
    SceneObject* button = Find("MissingLettersQuiz/Panel/Buttons/" + std::to_string(right));
    auto* rect = button->GetComponent<UIRect>();
    const Vec2 goal = Find("MissingLettersQuiz/Panel/Gap")->GetComponent<UIRect>()->CanvasRect().center();
    const float start = glm::length(goal - rect->CanvasRect().center());
    // The later checks are fractions of this distance. A letter that began almost on the gap would
    // make them meaningless.
    ASSERT_GT(start, 100);
    button->GetComponent<Button>()->Press();
    EXPECT_FALSE(button->GetChild(0)->activeSelf()) << "its first child goes";
    EXPECT_TRUE(Find("MissingLettersQuiz/Panel/Bubble")->activeSelf());
    SceneObject* word = Find("MissingLettersQuiz/Panel/AnswerImages")->GetChild(shown);
    // Just short of two seconds, while the letter still moves. For a start distance of 100 it must
    // be between 3 and 7 away: the upper limit proves it travelled, the lower one that it has not
    // simply jumped to the gap.
    Seconds(1.95f);
    const float left = glm::length(goal - rect->CanvasRect().center());
    EXPECT_LT(left, 0.07f * start) << "about 95% of the way in two seconds";
    EXPECT_GT(left, 0.03f * start);
    EXPECT_LT(button->transform().localScale().x, 0.07f);
    EXPECT_FALSE(word->activeSelf());
    Seconds(0.1f);
    EXPECT_TRUE(word->activeSelf()) << "the whole word at two seconds";
    const Vec2 stopped = rect->CanvasRect().center();
    Seconds(1);
    EXPECT_EQ(rect->CanvasRect().center(), stopped) << "it stops where it is";
    // This brings the time since the press to about 5.95 s, past the change of question at five.
    Seconds(2.9f);
    EXPECT_FALSE(word->activeSelf()) << "hidden at five seconds for the next question";
    EXPECT_NE(quiz->randQue, shown);
    // Three again, so the old question's buttons do not pile up beside the new ones.
    EXPECT_EQ(Find("MissingLettersQuiz/Panel/Buttons")->childCount(), 3);
}

TEST_F(Quizzes, LivesGoOutFromTheLastAndTheLastLostFailsTheDay) {
    Load(R"({"id": "manager", "name": "Manager", "components": [{"type": "ActivityManager"}],
             "children": [{"id": "day", "name": "Day", "components": [{"type": "Activity"}]}]})");
    auto* manager = Find("Manager")->GetComponent<ActivityManager>();
    auto* day = Find("Manager/Day")->GetComponent<Activity>();
    // Losing the last life fails the manager's current activity, so one is set by hand here for
    // the quiz to fail.
    manager->currentActivity = Ref<Activity>(day);
    int failed = 0;
    day->OnFailed.AddListener([&] { ++failed; });
    LoadQuiz("QuestionQuiz", "MultipleOptions", "", false);
    // Off until the level starts it, so not yet in Instance: scene wiring reaches it directly.
    auto* quiz = Find("QuestionQuiz")->GetComponent<MultipleOptions>();
    ASSERT_NE(quiz, nullptr);
    int wrong = 0;
    quiz->ForWrong.AddListener([&] { ++wrong; });
    quiz->StartQuiz();
    EXPECT_TRUE(quiz->object().activeSelf()) << "StartQuiz opens the panel";
    Frames(1);
    EXPECT_EQ(quiz->LoseCount, 3);
    // One character per life with Life0 first, so "110" means that Life2 has gone out.
    auto lives = [&] {
        std::string on;
        for (int i = 0; i < 3; ++i)
            on += Find("QuestionQuiz/Panel/Lives/Life" + std::to_string(i))->activeSelf() ? '1' : '0';
        return on;
    };
    // Option 0, unless that is the right one, then option 1. It stays valid for all the steps
    // because a wrong pick does not change the question.
    const int wrongOption = quiz->currentQue()->AnsIndex == 0 ? 1 : 0;
    struct Step {
        const char* lives;
        int wrong, failed;
    };
    // Unlike the picture quiz, this one raises ForWrong only with the last life: two picks cost a
    // life silently, the third raises it and fails the day, and the fourth must do neither again.
    const Step steps[] = {{"110", 0, 0}, {"100", 0, 0}, {"000", 1, 1}, {"000", 1, 1}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.lives);
        Pick("QuestionQuiz/Panel/Buttons", wrongOption);
        EXPECT_EQ(lives(), s.lives);
        EXPECT_EQ(wrong, s.wrong);
        EXPECT_EQ(failed, s.failed);
    }
    // The fourth wrong pick found no life left and must not have taken the count below zero.
    EXPECT_EQ(quiz->LoseCount, 0);
    // A right pick restores nothing; only a new run does.
    Pick("QuestionQuiz/Panel/Buttons", quiz->currentQue()->AnsIndex);
    EXPECT_EQ(lives(), "000");
    // No frame passes between the right pick and this call, so the lives can only have come back
    // through StartQuiz itself.
    quiz->StartQuiz();
    EXPECT_EQ(lives(), "111");
    EXPECT_EQ(quiz->LoseCount, 3);
}

TEST_F(Quizzes, TheTextQuizLocksItsButtonsOnTheRightPickAndClosesItselfASecondAfterTheLast) {
    LoadQuiz(
        "QuestionQuiz", "MultipleOptions",
        R"({"m_Questions": [{"QuestionText": "What do bees make?", "Answers": ["Honey", "Milk", "Bread"], "AnsIndex": 0}]})",
        false);
    auto* quiz = Find("QuestionQuiz")->GetComponent<MultipleOptions>();
    int completed = 0;
    quiz->OnComplete.AddListener([&] { ++completed; });
    quiz->StartQuiz();
    Frames(1);
    EXPECT_EQ(Find("QuestionQuiz/Panel/Question")->GetComponent<RichText>()->text, "What do bees make?");
    SceneObject* area = Find("QuestionQuiz/Panel/Buttons");
    const char* labels[] = {"Honey", "Milk", "Bread"};
    for (int k = 0; k < 3; ++k) EXPECT_EQ(area->GetChild(k)->GetComponentInChildren<RichText>()->text, labels[k]);
    Pick("QuestionQuiz/Panel/Buttons", 0);
    // One line per button locked, hence three for the three answers.
    EXPECT_EQ(Heard("Buttonsadjs"), 3);
    for (int k = 0; k < 3; ++k) EXPECT_FALSE(area->GetChild(k)->GetComponent<Button>()->interactable);
    // Completion must fall between 0.95 s and 1.05 s after the pick. The locked buttons keep
    // further picks out during that second.
    Seconds(0.95f);
    EXPECT_EQ(completed, 0);
    EXPECT_TRUE(quiz->object().activeSelf());
    Seconds(0.1f);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(quiz->object().activeSelf());
}

// ---- Typed-answer quizzes -----------------------------------------------------------------------

struct TypedQuiz {
    const char* prefab;
    const char* script;
    // The "#q/" references rely on the id "q" that Open gives the panel. The lists are parallel,
    // so entry 0 of each describes the first item.
    const char* fields;                           // two items, so there is a change of item and an end
    const char* right[2];                         // answers that count, for items 0 and 1
    const char* marker;                           // the wrong-answer marker's path in the panel
    float hintFor;                                // seconds
    std::function<std::string(Engine&)> showing;  // what says which item is up
};

// The picture quizzes are answered in a different case from their stored names, "DOG" for "dog",
// so each run also proves that case is ignored. The sums use exact text.
const TypedQuiz kTypedQuizzes[] = {
    {"SpellingQuiz",
     "QuesManager",
     R"({"ArrayForImages": ["#q/pic_cat", "#q/pic_dog"], "audioclips": ["prompts/cat", "prompts/dog"], "Images_Names": ["cat", "dog"]})",
     {"Cat", "DOG"},
     "Wrong",
     0.6f,
     [](Engine& e) {
         // Joins the names of the pictures that are on: "Cat" with only the first shown, and
         // "CatDog" if both were on at once.
         std::string on;
         for (const char* p : {"Cat", "Dog"})
             if (e.FindByPath(std::string("SpellingQuiz/Panel/Pictures/") + p)->activeSelf()) on += p;
         return on;
     }},
    {"FruitQuiz",
     "ImageQuestions",
     R"({"ArrayForImages": ["#q/pic_apple:Image", "#q/pic_pear:Image"], "audioclips": ["prompts/apple", "prompts/pear"], "Images_Names": ["apple", "pear"]})",
     {"apple", "Pear"},
     "Warning",
     0.6f,
     [](Engine& e) {
         std::string on;
         for (const char* p : {"Apple", "Pear"})
             if (e.FindByPath(std::string("FruitQuiz/Panel/Pictures/") + p)->activeSelf()) on += p;
         return on;
     }},
    {"SumsQuiz",
     "MathsQuestion",
     R"({"Questions": ["1 + 1 =", "5 - 2 ="], "Answers": ["2", "3"]})",
     {"2", "3"},
     "Warning",
     0.4f,
     [](Engine& e) { return e.FindByPath("SumsQuiz/Panel/Sum")->GetComponent<RichText>()->text; }},
};

class TypedQuizzes : public Quizzes {
protected:
    void Open(const TypedQuiz& q) {
        // Written out here instead of going through LoadQuiz, because the panel needs its id for
        // the references in the overrides to resolve.
        Load(std::string(R"({"prefab": ")") + q.prefab +
             R"(", "id": "q", "active": true, "overrides": [{"component": ")" + q.script + R"(", "fields": )" +
             q.fields + "}]}");
        Frames(1);
        panel = std::string(q.prefab) + "/Panel/";
        field = Find(panel + "Answer")->GetComponent<InputField>();
        source = Find(q.prefab)->GetComponent<AudioSource>();
        completed = 0;
        const std::string prefab = q.prefab;
        // The three scripts share no base with a completion list, so each type is tried in turn.
        // One has to match, as the list is used right after.
        EventList* done = nullptr;
        if (auto* m = Find(prefab)->GetComponent<QuesManager>()) done = &m->OnComplete;
        if (auto* m = Find(prefab)->GetComponent<ImageQuestions>()) done = &m->OnComplete;
        if (auto* m = Find(prefab)->GetComponent<MathsQuestion>()) done = &m->OnComplete;
        done->AddListener([this] { ++completed; });
    }
    // Types as a child would (the field reports the change to the quiz) and presses Check.
    void Submit(const std::string& typed) {
        // The text is set before the press because the check compares what the field last
        // reported. Nothing here clears it afterwards, so tests can see whether the quiz does.
        field->SetText(typed);
        Find(panel + "Check")->GetComponent<Button>()->Press();
    }
    // The pointers set by Open belong to the unloaded panel and must not be used until the next
    // Open. Clearing the log lets each quiz count its lines from zero.
    void Close() {
        engine.UnloadAllScenesExceptKept();
        engine.log().Clear();
        Frames(1);
    }
    std::string Count() { return Find(panel + "Count")->GetComponent<RichText>()->text; }
    bool On(const std::string& path) { return Find(panel + path)->activeSelf(); }

    std::string panel;
    InputField* field = nullptr;
    AudioSource* source = nullptr;
    int completed = 0;
};

TEST_F(TypedQuizzes, AWrongAnswerSoundsAndFlashesTheMarkerForPointFourSecondsAndKeepsTheText) {
    for (const TypedQuiz& q : kTypedQuizzes) {
        SCOPED_TRACE(q.prefab);
        Open(q);
        const std::string first = q.showing(engine);
        Submit("nope");
        EXPECT_EQ(source->clip, "lose");
        EXPECT_TRUE(source->isPlaying());
        EXPECT_TRUE(On(q.marker));
        // The marker's 0.4 s is 24 frames. This check comes after 23 and the next after 26, so a
        // change of even a few frames in the timing is caught.
        Seconds(0.38f);
        EXPECT_TRUE(On(q.marker));
        Seconds(0.05f);
        EXPECT_FALSE(On(q.marker));
        EXPECT_EQ(field->text, "nope");
        EXPECT_EQ(Count(), "0");
        EXPECT_EQ(q.showing(engine), first);
        // Two wrong answers close together: the marker goes 0.4 s after the first.
        Submit("no");
        Seconds(0.2f);
        Submit("no!");
        // Now 25 frames after the first wrong answer but only 13 after the second. Had the second
        // restarted the time, the marker would still be on.
        Seconds(0.22f);
        EXPECT_FALSE(On(q.marker));
        Close();
    }
}

TEST_F(TypedQuizzes, ARightAnswerSoundsCountsAndMovesOnASecondLaterThenTheLastCompletesOnce) {
    for (const TypedQuiz& q : kTypedQuizzes) {
        SCOPED_TRACE(q.prefab);
        Open(q);
        const std::string first = q.showing(engine);
        Submit(q.right[0]);
        EXPECT_EQ(source->clip, "win");
        EXPECT_EQ(Count(), "1");
        // Neither a repeat of the answer nor the next item's answer may count during the wait. The
        // last text typed stays in the field, which is why the later check expects the second
        // answer there.
        Submit(q.right[0]);
        Submit(q.right[1]);
        EXPECT_EQ(Count(), "1") << "nothing is taken while the change of item is pending";
        Seconds(0.95f);
        EXPECT_EQ(q.showing(engine), first) << "the old item stays a second, with its text";
        EXPECT_EQ(field->text, q.right[1]);
        Seconds(0.1f);
        EXPECT_NE(q.showing(engine), first);
        EXPECT_EQ(field->text, "") << "the field is cleared for the next item";
        Submit(q.right[1]);
        EXPECT_EQ(Count(), "2");
        EXPECT_EQ(completed, 1) << "the last right answer completes at once";
        EXPECT_EQ(Heard("Quiz Complete"), 1);
        // Answering again after the end, and waiting past the one-second change of item, must
        // neither count nor complete a second time.
        Submit(q.right[1]);
        Seconds(1.1f);
        EXPECT_EQ(completed, 1);
        EXPECT_EQ(Count(), "2");
        Close();
    }
}

TEST_F(TypedQuizzes, AHintShowsTheExpectedAnswerForAMomentAndASecondPressDoesNotStretchIt) {
    for (const TypedQuiz& q : kTypedQuizzes) {
        SCOPED_TRACE(q.prefab);
        Open(q);
        auto* hint = Find(panel + "Hint")->GetComponent<RichText>();
        Button* press = Find(panel + "HintButton")->GetComponent<Button>();
        press->Press();
        EXPECT_TRUE(hint->object().activeSelf());
        const std::string expected = std::string(q.prefab) == "SumsQuiz" ? "2" : std::string(q.right[0]);
        // The hint goes in as the expected side because case is ignored only for the typed side:
        // "Cat" matches a hint of "cat", but not the other way round. Comparing the sizes first
        // gives a clearer failure.
        EXPECT_EQ(hint->text.size(), expected.size());
        EXPECT_TRUE(MatchesPictureName(expected, hint->text)) << hint->text;
        // The second press comes halfway. For a 0.6 s hint that is at 0.3 s, so a restarted hide
        // would come at 0.9 s, while the checks want it shown after 34 frames and gone after 38.
        Seconds(q.hintFor / 2);
        press->Press();
        Seconds(q.hintFor / 2 - 0.03f);
        EXPECT_TRUE(hint->object().activeSelf());
        Seconds(0.06f);
        EXPECT_FALSE(hint->object().activeSelf()) << "the first press's hide ends it";
        Close();
    }
}

TEST_F(TypedQuizzes, TheSpeakerPlaysTheItemsPromptButNotOverAnotherSound) {
    for (const TypedQuiz& q : kTypedQuizzes) {
        if (std::string(q.prefab) == "SumsQuiz") continue;  // no speaker: its prompts are not played by the quiz
        SCOPED_TRACE(q.prefab);
        Open(q);
        Button* speaker = Find(panel + "Speaker")->GetComponent<Button>();
        // The wrong answer is here only to get a sound playing, so that the speaker has something
        // it must not interrupt.
        Submit("nope");
        speaker->Press();
        EXPECT_EQ(source->clip, "lose") << "a tap while a sound plays does nothing";
        // Long enough for the "lose" sound to end. The ASSERT after it matters, since a sound
        // still playing would make the next tap do nothing.
        Seconds(1.4f);
        ASSERT_FALSE(source->isPlaying());
        speaker->Press();
        EXPECT_EQ(source->clip, std::string("prompts/") + (std::string(q.prefab) == "SpellingQuiz" ? "cat" : "apple"));
        EXPECT_TRUE(source->isPlaying()) << "the prompt loads and plays";
        Close();
    }
}

TEST(TypedAnswers, PictureNamesIgnoreCaseButNotSpacesAndSumsMustMatchExactly) {
    struct Case {
        const char* typed;
        const char* expected;
        bool picture, sum;
    };
    // "Cat" typed for "Cat" is no picture match: only the typed side is lowered, so stored picture
    // names have to be in lower case. Spaces are not trimmed on either end, and "04" is not taken
    // as 4.
    const Case cases[] = {
        {"cat", "cat", true, true},    {"CaT", "cat", true, false},      {" cat", "cat", false, false},
        {"cat ", "cat", false, false}, {"ca", "cat", false, false},      {"", "cat", false, false},
        {"Cat", "Cat", false, true},   {"4", "4", true, true},           {"4 ", "4", false, false},
        {"04", "4", false, false},     {"banana", "banana", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " / " + c.expected);
        EXPECT_EQ(MatchesPictureName(c.typed, c.expected), c.picture);
        // This is plain string equality, stated as the rule for sums. The quiz's own comparison is
        // put to the test in the next test.
        EXPECT_EQ(std::string(c.typed) == c.expected, c.sum);
    }
}

TEST_F(TypedQuizzes, TheSumsQuizComparesTheTypedTextCharacterForCharacter) {
    Open(kTypedQuizzes[2]);
    // Each is close to "2" in another way: a space after, a space before, a leading zero with the
    // same value, and the word. A comparison by number would let some of them through.
    for (const char* near : {"2 ", " 2", "02", "two"}) {
        Submit(near);
        EXPECT_EQ(Count(), "0") << near;
    }
    EXPECT_EQ(Heard("2"), 0) << "a wrong answer logs nothing";
    Submit("2");
    EXPECT_EQ(Count(), "1");
    EXPECT_EQ(Heard("2"), 1) << "a right one logs what was typed";
}

TEST_F(TypedQuizzes, OneItemCompletesOnTheFirstRightAnswerAndHidesThePictureAtOnce) {
    Load(R"({"prefab": "SpellingQuiz", "id": "q", "active": true, "overrides": [{"component": "QuesManager", "fields":
             {"ArrayForImages": ["#q/pic_owl"], "audioclips": ["prompts/owl"], "Images_Names": ["owl"]}}]})");
    Frames(1);
    EXPECT_TRUE(engine.FindByPath("SpellingQuiz/Panel/Pictures/Owl")->activeSelf());
    auto* quiz = engine.FindByPath("SpellingQuiz")->GetComponent<QuesManager>();
    int done = 0;
    quiz->OnComplete.AddListener([&] { ++done; });
    // The script is called directly, without the Check button. Setting the text still has to come
    // first, as the checker reads the answer reported by the field.
    quiz->userAnswer->SetText("Owl");
    quiz->AnswerChecker();
    EXPECT_EQ(done, 1);
    // No frame has run since the answer, so the picture goes within the same call. An item that is
    // not the last stays up for another second.
    EXPECT_FALSE(engine.FindByPath("SpellingQuiz/Panel/Pictures/Owl")->activeSelf());
    EXPECT_TRUE(engine.log().Contains("thek"));
}

TEST(ClipNames, PromptsMayLiveInTheirOwnFolderAndNowhereElse) {
    EXPECT_TRUE(IsValidClipName("prompts/cat"));
    EXPECT_TRUE(IsValidClipName("prompts/sum-1"));
    // In turn: no name after the folder, a step up out of it, a folder inside it, an empty part,
    // another folder, and a leading slash.
    for (const char* bad : {"prompts/", "prompts/../win", "prompts/a/b", "prompts//cat", "other/cat", "/prompts/cat"})
        EXPECT_FALSE(IsValidClipName(bad)) << bad;
}

}  // namespace
}  // namespace kh
