// The true/false quiz and the three selection games on small fixture panels: right and wrong
// answers with their sounds, markers and timings, the class-wide pool, and each game's reward.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/audio/Audio.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RichText.h"
#include "engine/ui/UIRect.h"
#include "game/core/GameTypes.h"
#include "game/minigames/learning/ItemFlight.h"
#include "game/minigames/learning/QuestionManager.h"
#include "game/minigames/learning/QuestionPrompts.h"
#include "game/minigames/learning/SelectThing.h"
#include "game/minigames/learning/SelectVegitables.h"
#include "game/minigames/learning/ThingsSelection.h"

namespace kh {
namespace {

// The fixed step that turns the tests' seconds into whole frames, 60 to the second.
constexpr float kDt = 1.0f / 60;

// UseGameTypes runs before the Engine is built, since Rig calls this function while initialising
// its engine member. The seed is fixed by default, which makes the order of random questions
// repeatable from run to run.
Engine::Options Options(uint32_t seed = 1) {
    UseGameTypes();
    Engine::Options o;
    o.contentRoot = std::string(KINHOLD_SOURCE_DIR) + "/content";
    o.seed = seed;
    return o;
}

// One engine and the fixture scenes built in it.
struct Rig {
    // Each Rig owns its engine, so state held per engine, such as the quiz's pool of unanswered
    // statements, starts anew with a new Rig.
    explicit Rig(uint32_t seed = 1) : engine(Options(seed)) {}
    Engine engine;

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(kDt);
    }
    // Adding 0.5 before the cast rounds to the nearest frame: 1.9 s is 114 frames and 0.2 s is 12.
    // The tests use such pairs to look just before and just after a 2 second limit.
    void Seconds(float s) { Frames(static_cast<int>(s * 60 + 0.5f)); }
    // Builds a scene from JSON text in the order the engine needs: parse, build the objects as
    // staged roots, create the scene, then activate the roots in it. objects is the inside of the
    // objects array, without its brackets. Errors are reported with EXPECT because the function
    // returns a value, so a broken fixture shows its parse or build message first.
    Scene* Load(const std::string& objects, const std::string& name = "Fixture") {
        SceneDocument doc;
        doc.path = name;
        doc.text = R"({"objects": [)" + objects + "]}";
        std::string error;
        EXPECT_TRUE(ParseSceneText(doc, error)) << error;
        std::vector<SceneObject*> roots;
        EXPECT_TRUE(BuildSceneObjects(engine, doc, roots, error)) << error;
        Scene* scene = engine.CreateScene(name);
        engine.ActivateStagedRoots(*scene, roots);
        return scene;
    }
    // A missing path is reported here and null is returned, so callers that use the result
    // directly rely on the fixture having the object.
    SceneObject* Find(const std::string& path) {
        SceneObject* o = engine.FindByPath(path);
        EXPECT_NE(o, nullptr) << path;
        return o;
    }
    template <class T>
    T* Get(const std::string& path) {
        // Null comes back both for a missing object, which Find has already reported, and for an
        // object without the component, which is not reported here.
        SceneObject* o = Find(path);
        return o ? o->GetComponent<T>() : nullptr;
    }
    int Heard(const std::string& line) { return static_cast<int>(engine.log().Count(line)); }
};

// Gives one component entry with no comma around it, so it can stand first in a components array;
// what follows it in the fixtures brings its own leading comma.
std::string Rect(float x, float y, float w, float h) {
    return R"({"type": "UIRect", "fields": {"anchoredPosition": [)" + std::to_string(x) + ", " + std::to_string(y) +
           R"(], "sizeDelta": [)" + std::to_string(w) + ", " + std::to_string(h) + "]}}";
}

// ---- True/false quiz -----------------------------------------------------------------------------

// A quiz panel: the statement label, the score label (hidden until the end), the marker and a
// sound source that the right and wrong lists play.
std::string TrueFalsePanel(const std::string& questions, float pause = 4, const std::string& name = "Quiz") {
    // The references inside the panel go by id (#quiz, #text, #score, #wrong), while the tests
    // look objects up by name, as in Quiz/Score. questions is a ready JSON array, such as
    // Statements makes. Score and Wrong start inactive, so a test that finds them active knows the
    // quiz switched them on.
    return R"({"name": ")" + name + R"(", "id": "quiz", "components": [)" + Rect(0, 0, 1280, 720) +
           R"(, {"type": "Canvas"}, {"type": "AudioSource", "fields": {"playOnAwake": false}},
        {"type": "QuestionManager", "fields": {"questions": )" +
           questions + R"(, "timeBetweenQuestions": )" + std::to_string(pause) + R"(,
          "queText": "#text:RichText", "UserScoreText": "#score:RichText", "wrongAnsImage": "#wrong",
          "onCorrect": [{"target": "#quiz:AudioSource", "call": "PlayOneShot", "arg": "win"}],
          "onWrong": [{"target": "#quiz:AudioSource", "call": "PlayOneShot", "arg": "lose"}]}}],
      "children": [
        {"name": "Text", "id": "text", "components": [)" +
           Rect(0, 100, 900, 120) + R"(, {"type": "RichText"}]},
        {"name": "Score", "id": "score", "active": false, "components": [)" +
           Rect(0, 300, 200, 60) + R"(, {"type": "RichText", "fields": {"text": "0"}}]},
        {"name": "Wrong", "id": "wrong", "active": false, "components": [)" +
           Rect(0, 0, 100, 100) + R"(]}]})";
}

// Texts go between the quotes unescaped, so they must not contain quotes or backslashes. An empty
// list gives "[]".
std::string Statements(const std::vector<std::pair<std::string, bool>>& s) {
    std::string out = "[";
    for (size_t i = 0; i < s.size(); ++i) {
        if (i) out += ", ";
        out += R"({"que": ")" + s[i].first + R"(", "isTrue": )" + (s[i].second ? "true" : "false") + "}";
    }
    return out + "]";
}

// Its statements differ in number from the single one of the quiz that runs before it, so a pool
// of two shows a refill.
const std::string kTwo = Statements({{"Fish can swim.", true}, {"Cats can fly.", false}});

// Goes through the four pairs of statement and answer. A right answer gives 10 points and retires
// the statement. A wrong "true" also retires it, but a wrong "false" leaves it in the pool, so the
// same statement is still current after the pause.
TEST(TrueFalseQuiz, EachAnswerScoresSoundsMarksAndMovesOnAsItShould) {
    struct Case {
        const char* name;
        bool statementIsTrue;
        bool answerTrue;
        int score;
        bool wrong;
        bool movesOn;  // the statement is retired and the next one typed after the pause
    };
    const Case cases[] = {
        {"true answered true", true, true, 10, false, true},
        {"false answered false", false, false, 10, false, true},
        {"false answered true", false, true, 0, true, true},
        {"true answered false", true, false, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        // One statement of the case's kind and a second one, so moving on has somewhere to go.
        rig.Load(TrueFalsePanel(Statements({{"The statement.", c.statementIsTrue}, {"Another one.", true}}), 4));
        // The quiz needs a frame to start before it has a current question.
        rig.Frames(1);
        QuestionManager* quiz = rig.Get<QuestionManager>("Quiz");
        ASSERT_NE(quiz, nullptr);
        // Make sure the case's statement is the one on screen.
        while (quiz->currentQuestion.que != "The statement.") quiz->SetCurrentQuestion();
        // Twenty frames are enough to type "The statement.", which has 14 characters at one a
        // frame, so the typing is over before the answer is given.
        rig.Frames(20);
        int rights = 0, wrongs = 0;
        quiz->onCorrect.AddListener([&] { ++rights; });
        quiz->onWrong.AddListener([&] { ++wrongs; });
        // Read before the answer because retiring happens within the answer call, not after the
        // pause. The check further down compares the sizes with no frame run in between.
        const size_t poolBefore = QuestionManager::unansweredQuestions(rig.engine).statements.size();

        if (c.answerTrue) quiz->UserSelectTrue();
        else quiz->UserSelectFalse();

        // Score, events, log lines, sound and marker are all checked before another frame runs, so
        // the answer call itself has to produce them.
        EXPECT_EQ(quiz->score, c.score);
        EXPECT_EQ(rights, c.wrong ? 0 : 1);
        EXPECT_EQ(wrongs, c.wrong ? 1 : 0);
        EXPECT_EQ(rig.Heard(c.wrong ? "wrongAns" : "CorrectAns"), 1);
        EXPECT_EQ(rig.Heard(c.wrong ? "Wrong" : "Correct"), 1);
        EXPECT_TRUE(rig.Get<AudioSource>("Quiz")->isPlaying());
        // The score label is inactive at this point, but its text must already be up to date.
        if (!c.wrong) {
            EXPECT_EQ(rig.Get<RichText>("Quiz/Score")->text, "10");
        }
        SceneObject* marker = rig.Find("Quiz/Wrong");
        EXPECT_EQ(marker->activeSelf(), c.wrong);
        EXPECT_EQ(QuestionManager::unansweredQuestions(rig.engine).statements.size(),
                  c.movesOn ? poolBefore - 1 : poolBefore);

        // Checks at 1.9 s and 2.1 s stand on either side of the marker's 2 seconds. After a right
        // answer the marker was not shown and must stay hidden at both.
        rig.Seconds(1.9f);
        EXPECT_EQ(marker->activeSelf(), c.wrong) << "the marker shows for 2 seconds";
        rig.Seconds(0.2f);
        EXPECT_FALSE(marker->activeSelf());
        // 1.9 + 0.2 + 2.0 makes 4.1 s, just past the panel's pause of 4, so the next statement has
        // been chosen by now.
        rig.Seconds(2.0f);  // 4.1 s after the answer
        EXPECT_EQ(quiz->currentQuestion.que, c.movesOn ? "Another one." : "The statement.");
    }
}

// With a single statement in the pool, a wrong "false" must neither finish the quiz nor use the
// statement up. The later right answer still earns the full 10 points, so the mistake costs
// nothing, and the end comes one pause after it.
TEST(TrueFalseQuiz, WrongFalseKeepsTheStatementAndAnsweringItTrueThenScores) {
    Rig rig;
    rig.Load(TrueFalsePanel(Statements({{"Fish can swim.", true}}), 1));
    rig.Frames(1);
    QuestionManager* quiz = rig.Get<QuestionManager>("Quiz");
    int done = 0;
    quiz->OnComplete.AddListener([&] { ++done; });
    quiz->UserSelectFalse();
    // Twice the pause of 1 second, so a completion started by the wrong answer would have shown by
    // now.
    rig.Seconds(2);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(rig.Get<RichText>("Quiz/Text")->text, "Fish can swim.");
    quiz->UserSelectTrue();
    EXPECT_EQ(quiz->score, 10);
    // 0.9 s and then 1.1 s stand on either side of the 1 second pause. The score label must stay
    // hidden until the second check.
    rig.Seconds(0.9f);
    EXPECT_EQ(done, 0) << "the end waits timeBetweenQuestions";
    EXPECT_FALSE(rig.Find("Quiz/Score")->activeSelf());
    rig.Seconds(0.2f);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(rig.Heard("Quiz Complete"), 1);
    EXPECT_TRUE(rig.Find("Quiz/Score")->activeSelf());
    EXPECT_EQ(rig.Get<RichText>("Quiz/Score")->text, "10");
}

// Lengths are counted in UTF-16 units, not in bytes or visible characters. The accented letter
// takes two bytes in UTF-8 but one unit; the star takes four bytes and two units, so "A", a space,
// the star, a space, "shines" and the full stop make 1 + 1 + 2 + 1 + 6 + 1 = 12.
TEST(TrueFalseQuiz, TypesOneUtf16UnitAFrame) {
    struct Case {
        const char* name;
        std::string text;
        int units;
    };
    const Case cases[] = {
        {"thirty characters", "abcdefghijklmnopqrstuvwxyz1234", 30},
        {"an accent is one unit", "Caf\xC3\xA9 is open.", 13},
        {"a star outside the basic plane is two", "A \xF0\x9F\x8C\x9F shines.", 12},
        {"empty", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        // The quiz's own statement is one letter, so it is fully typed in its first frame and
        // leaves nothing to mix with the text under test.
        rig.Load(TrueFalsePanel(Statements({{"x", true}})));
        rig.Frames(1);
        QuestionManager* quiz = rig.Get<QuestionManager>("Quiz");
        RichText* label = rig.Get<RichText>("Quiz/Text");
        quiz->ShowText(c.text);
        // Empty text has no first character to show, and units - 2 would be a negative number of
        // frames, so it is checked apart: the label is cleared at once and stays clear.
        if (c.units == 0) {
            EXPECT_EQ(label->text, "");
            rig.Frames(3);
            EXPECT_EQ(label->text, "");
            continue;
        }
        EXPECT_FALSE(label->text.empty()) << "the first character shows in the frame the typing starts";
        // ShowText itself puts up the first unit, so 13 units need 12 more frames. After 11 of
        // them the text must still be incomplete, and the next frame must finish it.
        rig.Frames(c.units - 2);
        EXPECT_NE(label->text, c.text) << "not complete one frame early";
        rig.Frames(1);
        EXPECT_EQ(label->text, c.text) << "complete units - 1 frames after the start";
    }
}

// Runs a whole quiz and records what it asked. Sorting the record and comparing it with the full
// list proves that nothing was repeated or left out, and a second run with the same seed must give
// the same unsorted order.
TEST(TrueFalseQuiz, EveryStatementIsAskedOnceARunInTheSeedsOrder) {
    std::vector<std::pair<std::string, bool>> list;
    // Even numbers are true, so four of the eight statements are. The single digits also put the
    // list in text order already, which the comparison with the sorted record needs.
    for (int i = 0; i < 8; ++i) list.push_back({"Statement " + std::to_string(i) + ".", i % 2 == 0});
    auto run = [&](uint32_t seed) {
        Rig rig(seed);
        rig.Load(TrueFalsePanel(Statements(list), 0.5f));
        rig.Frames(1);
        QuestionManager* quiz = rig.Get<QuestionManager>("Quiz");
        int done = 0;
        quiz->OnComplete.AddListener([&] { ++done; });
        std::vector<std::string> asked;
        // done ends the loop; the limit of 20 stops a quiz that does not finish from looping for
        // ever.
        for (int i = 0; i < 20 && done == 0; ++i) {
            asked.push_back(quiz->currentQuestion.que);
            // A wrong true uses the statement up too, so answer true to everything.
            quiz->UserSelectTrue();
            // Longer than the 0.5 s pause, so the next statement, or the end, has arrived before
            // the next turn.
            rig.Seconds(0.6f);
        }
        EXPECT_EQ(done, 1);
        // Answering true throughout is right for the four true statements: 4 x 10 = 40.
        EXPECT_EQ(quiz->score, 40);
        return asked;
    };
    const std::vector<std::string> a = run(7);
    std::vector<std::string> sorted = a;
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::string> all;
    for (const auto& [que, _] : list) all.push_back(que);
    EXPECT_EQ(sorted, all);
    // The second run has a new engine and so a full pool; what both runs share is the seed.
    EXPECT_EQ(run(7), a) << "the same seed asks in the same order";
}

// The pool belongs to the engine, not to a scene or a component. A quiz that starts while
// statements are left over goes on with those and ignores its own list, and a second engine alive
// at the same time has a pool of its own.
TEST(TrueFalseQuiz, ThePoolOutlivesTheSceneButNotTheEngine) {
    const std::string three = Statements({{"One.", true}, {"Two.", true}, {"Three.", true}});
    const std::string others = Statements({{"Other A.", false}, {"Other B.", false}});
    Rig rig;
    Scene* first = rig.Load(TrueFalsePanel(three, 1), "First");
    rig.Frames(1);
    QuestionManager* quiz = rig.Get<QuestionManager>("Quiz");
    const std::string answered = quiz->currentQuestion.que;
    quiz->UserSelectTrue();
    // Half of the 1 second pause, so the scene is unloaded while the next statement is still
    // waiting.
    rig.Seconds(0.5f);
    rig.engine.UnloadScene(*first);  // left midway
    rig.Frames(2);

    rig.Load(TrueFalsePanel(others, 1), "Second");
    rig.Frames(1);
    std::vector<std::string> pool;
    for (const Questions& q : QuestionManager::unansweredQuestions(rig.engine).statements) pool.push_back(q.que);
    // Three less the one answered leaves two. The second quiz also lists two statements, so the
    // size alone proves little; the next two checks show whose they are.
    EXPECT_EQ(pool.size(), 2u) << "the second quiz carries on with the first one's two left";
    EXPECT_EQ(std::count(pool.begin(), pool.end(), answered), 0);
    // rfind with position 0 tests for a prefix: it gives 0 if the text starts with "Other" and
    // npos if not.
    EXPECT_NE(rig.Get<QuestionManager>("Quiz")->currentQuestion.que.rfind("Other", 0), 0u);

    Rig fresh;
    fresh.Load(TrueFalsePanel(others, 1));
    fresh.Frames(1);
    EXPECT_EQ(QuestionManager::unansweredQuestions(fresh.engine).statements.size(), 2u);
    EXPECT_EQ(fresh.Get<QuestionManager>("Quiz")->currentQuestion.que.rfind("Other", 0), 0u)
        << "a new engine starts from its own quiz's statements";
}

// A finished quiz leaves the pool empty, and an empty pool is what makes the next quiz load its
// own statements. This is the counterpart of leaving midway, where the leftovers are kept.
TEST(TrueFalseQuiz, AFinishedRunLetsTheNextQuizRefillFromItsOwn) {
    Rig rig;
    Scene* first = rig.Load(TrueFalsePanel(Statements({{"Only.", true}}), 0.1f), "First");
    rig.Frames(1);
    rig.Get<QuestionManager>("Quiz")->UserSelectTrue();
    // Past the 0.1 s pause, so the end of the run has been handled before the scene goes.
    rig.Seconds(0.3f);
    EXPECT_TRUE(QuestionManager::unansweredQuestions(rig.engine).statements.empty());
    rig.engine.UnloadScene(*first);
    rig.Frames(1);
    rig.Load(TrueFalsePanel(kTwo, 1), "Second");
    rig.Frames(1);
    EXPECT_EQ(QuestionManager::unansweredQuestions(rig.engine).statements.size(), 2u);
}

TEST(TrueFalseQuiz, NoStatementsAtAllIsReportedAndAsksNothing) {
    Rig rig;
    rig.Load(TrueFalsePanel("[]"));
    rig.Frames(2);
    EXPECT_EQ(rig.Get<RichText>("Quiz/Text")->text, "");
    // At least once, so that the test does not depend on how often the quiz reports it.
    EXPECT_GE(rig.engine.log().Count("QuestionManager on 'Quiz': no statements to ask (questions is empty)"), 1u);
}

// Three statements and two cards: the one without a card must be logged once and must not break
// the rounds after it. The order is random, so each round looks at the current statement to decide
// what to expect.
TEST(TrueFalseQuiz, EachStatementShowsItsPictureAndSpeaksItsPromptOnce) {
    Rig rig;
    // The panel is written out here because it needs a QuestionPrompts component and a picture.
    // The component watches the quiz on the same object and speaks through that object's
    // AudioSource.
    rig.Load(R"({"name": "Quiz", "id": "quiz", "components": [)" + Rect(0, 0, 1280, 720) +
             R"(, {"type": "Canvas"},
        {"type": "QuestionManager", "fields": {"queText": "#text:RichText", "timeBetweenQuestions": 1,
          "questions": [{"que": "A ball is round.", "isTrue": true}, {"que": "Birds can fly.", "isTrue": true},
                        {"que": "No card.", "isTrue": true}]}},
        {"type": "QuestionPrompts", "fields": {"Quiz": "#quiz:QuestionManager", "Picture": "#pic:Image",
          "Voice": "#quiz:AudioSource", "Cards": [
            {"text": "A ball is round.", "picture": "ball", "prompt": "prompts/tf-ball"},
            {"text": "Birds can fly.", "picture": "bird", "prompt": "prompts/tf-bird"}]}},
        {"type": "AudioSource", "fields": {"playOnAwake": false}}],
      "children": [{"name": "Text", "id": "text", "components": [)" +
             Rect(0, 0, 600, 100) + R"(, {"type": "RichText"}]},
        {"name": "Picture", "id": "pic", "components": [)" +
             Rect(0, 0, 100, 100) + R"(, {"type": "Image"}]}]})");
    QuestionManager* quiz = rig.Get<QuestionManager>("Quiz");
    AudioSource* voice = rig.Get<AudioSource>("Quiz");
    Image* picture = rig.Get<Image>("Quiz/Picture");
    const std::map<std::string, std::string> pictures = {{"A ball is round.", "ball"}, {"Birds can fly.", "bird"}};
    int missing = 0;
    for (int round = 0; round < 3; ++round) {
        // Gives the quiz time to choose a statement and QuestionPrompts time to react before
        // picture and voice are read.
        rig.Frames(2);
        const std::string que = quiz->currentQuestion.que;
        SCOPED_TRACE(que);
        if (que == "No card.") {
            ++missing;
            EXPECT_EQ(rig.engine.log().Count("QuestionPrompts on 'Quiz': no card for \"No card.\""), 1u);
        } else {
            EXPECT_EQ(picture->sprite, pictures.at(que));
            EXPECT_EQ(voice->clip, "prompts/" + std::string(que == "Birds can fly." ? "tf-bird" : "tf-ball"));
            EXPECT_TRUE(voice->isPlaying());
        }
        // All three statements are true, so each round retires one and three rounds use up the
        // pool.
        quiz->UserSelectTrue();
        rig.Seconds(1.1f);
    }
    // Proves that the branch without a card was really taken, and not twice.
    EXPECT_EQ(missing, 1);
}

// ---- Selection games -----------------------------------------------------------------------------

// Four items in a row, a destination in the corner, a face, a marker, a bubble and an answer label;
// each game's panel takes what it needs. Items are named after what they show.
const char* kItems[] = {"apple", "pear", "plum", "lemon"};

// clickCall is the type name of the game component, to which each button sends ButtonInput. The
// four items stand at x = -300, -100, 100 and 300, so flights and bubbles have different places to
// be measured against.
std::string ItemsAndProps(const std::string& clickCall, bool byIndex) {
    std::string out;
    for (int i = 0; i < 4; ++i) {
        // The argument takes the form the game expects. For item 2 that is the number 2 when
        // byIndex is set, otherwise the quoted string "plum".
        const std::string arg = byIndex ? std::to_string(i) : std::string("\"") + kItems[i] + "\"";
        out += R"({"name": ")" + std::string(kItems[i]) + R"(", "id": "item)" + std::to_string(i) +
               R"(", "components": [)" + Rect(-300.0f + 200 * i, -100, 120, 120) +
               R"(, {"type": "Image"}, {"type": "Button", "fields": {"onClick": [{"target": "#game:)" + clickCall +
               R"(", "call": "ButtonInput", "arg": )" + arg + "}]}}]},";
    }
    out += R"({"name": "Basket", "id": "basket", "components": [)" + Rect(500, 250, 100, 100) + "]},";
    out += R"({"name": "Face", "id": "face", "components": [)" + Rect(-500, 250, 100, 100) +
           R"(, {"type": "Image", "fields": {"sprite": "rest"}}]},)";
    out += R"({"name": "Question", "id": "que", "components": [)" + Rect(0, 250, 600, 80) +
           R"(, {"type": "RichText"}]},)";
    out += R"({"name": "Answer", "id": "ans", "active": false, "components": [)" + Rect(0, 150, 100, 80) +
           R"(, {"type": "RichText"}]},)";
    // Bubble, Wrong and the answer label start inactive, so finding one active means the game has
    // switched it on.
    out += R"({"name": "Bubble", "id": "bubble", "active": false, "components": [)" + Rect(0, 0, 150, 150) + "]},";
    out += R"({"name": "Wrong", "id": "wrong", "active": false, "components": [)" + Rect(0, 0, 100, 100) + "]},";
    // The last child, so it is the one piece without a trailing comma; anything added after it
    // must bring the comma along.
    out += R"({"name": "Bird", "id": "bird", "components": [)" + Rect(400, 0, 100, 100) +
           R"(, {"type": "Animator", "fields": {"controller": "SelectionBird"}}]})";
    return out;
}

// The root's id has to be "game" because the buttons aim at #game:type. All the props are built
// for each of the games, and fields decides which of them are used.
std::string GamePanel(const std::string& type, const std::string& fields, bool byIndex) {
    return R"({"name": "Game", "id": "game", "components": [)" + Rect(0, 0, 1280, 720) +
           R"(, {"type": "Canvas"}, {"type": ")" + type + R"(", "fields": )" + fields + R"(}], "children": [)" +
           ItemsAndProps(type, byIndex) + "]}";
}

// Listed in the order of kItems, so position i in ButtonsToSelect is the item named kItems[i].
// Name and index taps both depend on that.
const std::string kItemRefs = R"("ButtonsToSelect": ["#item0", "#item1", "#item2", "#item3"])";

// The three games through one shape: how to build one with `n` questions, how a tap is made, and
// what each shows after a right and a wrong tap.
struct Game {
    // Also the component's type name in the scene text, so it must match the registered name
    // exactly.
    const char* type;
    bool byIndex;
    std::function<std::string(int n)> fields;
    std::function<int(Rig&)> current;
    // Returned by reference, so that a listener is added to the game's own event and not to a
    // copy.
    std::function<EventList&(Rig&)> onComplete;
    std::function<EventList&(Rig&)> onWrong;
    // k is the place of the current question. Right taps its item and wrong taps a different one.
    std::function<void(Rig&, int k, bool right)> tap;
    std::function<bool(Rig&)> wrongShown;  // the game's wrong reaction is showing
};

// Question i asks for kItems[i], so n may be at most 4, the number of items.
std::string NameQuestions(int n) {
    std::string q = R"("Questions": [)";
    for (int i = 0; i < n; ++i) q += std::string(i ? ", " : "") + "\"" + kItems[i] + "\"";
    return q + "]";
}

// Goes through the button's own onClick list, so the fixture's wiring and its argument are tested
// along with the game.
void PressItem(Rig& rig, int i) { rig.Find("Game/" + std::string(kItems[i]))->GetComponent<Button>()->Press(); }

// In the name games question k is answered by item k, and the wrong tap is the one after it: for k
// = 0, item 1. In the index game the right item is 3 - k and the wrong one (4 - k) % 4: for k = 0,
// items 3 and 0.
const Game kGames[] = {
    {"SelectThing", false,
     [](int n) {
         return "{" + NameQuestions(n) + ", " + kItemRefs +
                R"(, "QueText": "#que:RichText", "DefaultFace": "#face:Image", "DefaultSprite": "rest",
                    "BoyFaces": ["happy", "sad"], "endPos1": "#basket"})";
     },
     [](Rig& r) { return r.Get<SelectThing>("Game")->current; },
     [](Rig& r) -> EventList& { return r.Get<SelectThing>("Game")->OnComplete; },
     [](Rig& r) -> EventList& { return r.Get<SelectThing>("Game")->OnWrong; },
     [](Rig& r, int k, bool right) { PressItem(r, right ? k : (k + 1) % 4); },
     [](Rig& r) { return r.Get<Image>("Game/Face")->sprite == "sad"; }},
    {"SelectVegitables", false,
     [](int n) {
         // This game gets neither a face nor a marker, so it has no wrong reaction to look for and
         // wrongShown answers false.
         return "{" + NameQuestions(n) + ", " + kItemRefs +
                R"(, "QueText": "#que:RichText", "endPos1": "#basket", "Bird": "#bird:Animator"})";
     },
     [](Rig& r) { return r.Get<SelectVegitables>("Game")->current; },
     [](Rig& r) -> EventList& { return r.Get<SelectVegitables>("Game")->OnComplete; },
     [](Rig& r) -> EventList& { return r.Get<SelectVegitables>("Game")->OnWrong; },
     [](Rig& r, int k, bool right) { PressItem(r, right ? k : (k + 1) % 4); }, [](Rig&) { return false; }},
    {"ThingsSelection", true,
     [](int n) {
         // Question k asks for item 3 - k, so the index differs from the question's place.
         std::string q = R"({"Questions": [)", a = R"("Answers": [)";
         // For n = 3 the questions ask for lemon, plum and pear, with answers 3, 2 and 1. A game
         // that mixed up a question's place with its answer would fail.
         for (int i = 0; i < n; ++i) {
             q += std::string(i ? ", " : "") + "\"Which one is " + kItems[3 - i] + "?\"";
             a += std::string(i ? ", " : "") + std::to_string(3 - i);
         }
         return q + "], " + a + "], " + kItemRefs +
                R"(, "QueText": "#que:RichText", "AnsText": "#ans:RichText", "BubblePop": "#bubble",
                    "wrongImage": "#wrong"})";
     },
     [](Rig& r) { return r.Get<ThingsSelection>("Game")->current; },
     [](Rig& r) -> EventList& { return r.Get<ThingsSelection>("Game")->OnComplete; },
     [](Rig& r) -> EventList& { return r.Get<ThingsSelection>("Game")->OnWrong; },
     [](Rig& r, int k, bool right) { PressItem(r, right ? 3 - k : (4 - k) % 4); },
     [](Rig& r) { return r.Find("Game/Wrong")->activeSelf(); }},
};

TEST(SelectionGames, AWrongTapReactsForTwoSecondsAndKeepsTheQuestion) {
    for (const Game& g : kGames) {
        SCOPED_TRACE(g.type);
        Rig rig;
        rig.Load(GamePanel(g.type, g.fields(3), g.byIndex));
        rig.Frames(1);
        const std::string question = rig.Get<RichText>("Game/Question")->text;
        EXPECT_FALSE(question.empty());
        int wrongs = 0;
        g.onWrong(rig).AddListener([&] { ++wrongs; });
        g.tap(rig, 0, false);
        EXPECT_EQ(wrongs, 1);
        // The vegetable game raises OnWrong like the others but shows nothing.
        const bool reacts = std::string(g.type) != "SelectVegitables";
        EXPECT_EQ(g.wrongShown(rig), reacts);
        // The second tap comes at 1.0 s, while the reset from the first is still waiting for 2.0
        // s.
        rig.Seconds(1.0f);
        g.tap(rig, 0, false);  // again: OnWrong again, the reaction restarts
        EXPECT_EQ(wrongs, 2);
        // Now 2.1 s after the first tap and 1.1 s after the second. The earlier tap's reset is not
        // cancelled, so it ends the reaction before the second tap has had its full 2 seconds.
        rig.Seconds(1.1f);
        // The first pending reset puts the face back (the marker, in the index game).
        EXPECT_FALSE(g.wrongShown(rig));
        // At 3.1 s the second tap's reset has run too; it must change nothing, and the question
        // must still be the first.
        rig.Seconds(1.0f);
        EXPECT_FALSE(g.wrongShown(rig));
        EXPECT_EQ(g.current(rig), 0);
        EXPECT_EQ(rig.Get<RichText>("Game/Question")->text, question);
    }
}

// Plays each game through its three questions. The next question comes 2 seconds after a right
// tap, whereas completion does not wait, so done is 1 with no frame run after the last tap.
TEST(SelectionGames, ARightTapRewardsWaitsTwoSecondsThenAsksTheNextAndTheLastCompletesOnce) {
    for (const Game& g : kGames) {
        SCOPED_TRACE(g.type);
        Rig rig;
        rig.Load(GamePanel(g.type, g.fields(3), g.byIndex));
        rig.Frames(1);
        int done = 0;
        g.onComplete(rig).AddListener([&] { ++done; });
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(k);
            const std::string question = rig.Get<RichText>("Game/Question")->text;
            g.tap(rig, k, true);
            g.tap(rig, k, true);  // a second tap while the next question waits counts for nothing
            // After the last question there is no next one to wait for. Its two taps have already
            // been made, so the check that done is 1 also shows that the second did not complete
            // the game again.
            if (k == 2) break;
            rig.Seconds(1.9f);
            EXPECT_EQ(g.current(rig), k) << "the old question stays for 2 seconds";
            EXPECT_EQ(rig.Get<RichText>("Game/Question")->text, question);
            rig.Seconds(0.2f);
            EXPECT_EQ(g.current(rig), k + 1);
            EXPECT_NE(rig.Get<RichText>("Game/Question")->text, question);
            EXPECT_EQ(done, 0);
        }
        EXPECT_EQ(done, 1) << "the last right tap completes at once";
        EXPECT_EQ(rig.Heard("GameComplete"), 1);
        // A tap after the end must neither complete the game again nor move current past the last
        // index, which is 2 for three questions.
        g.tap(rig, 2, true);
        rig.Seconds(3);
        EXPECT_EQ(done, 1);
        EXPECT_EQ(g.current(rig), 2);
    }
}

// Question 0 asks for "apple", and the comparison neither trims nor folds case. ButtonInput is
// called directly because the fixture's buttons can pass nothing but the exact names.
TEST(SelectionGames, ANameThatDiffersInCaseOrSpacingIsWrong) {
    for (const char* type : {"SelectThing", "SelectVegitables"}) {
        SCOPED_TRACE(type);
        Rig rig;
        const Game& g = std::string(type) == "SelectThing" ? kGames[0] : kGames[1];
        rig.Load(GamePanel(type, g.fields(2), false));
        rig.Frames(1);
        int wrongs = 0;
        g.onWrong(rig).AddListener([&] { ++wrongs; });
        for (const char* name : {"Apple", "apple ", " apple", "APPLE"}) {
            if (std::string(type) == "SelectThing") rig.Get<SelectThing>("Game")->ButtonInput(name);
            else rig.Get<SelectVegitables>("Game")->ButtonInput(name);
        }
        EXPECT_EQ(wrongs, 4);
        EXPECT_EQ(g.current(rig), 0);
    }
}

TEST(SelectionGames, TheNamedItemFliesToTheDestinationAndTheFaceSmilesUntilTheNextQuestion) {
    Rig rig;
    rig.Load(GamePanel("SelectThing", kGames[0].fields(2), false));
    rig.Frames(1);
    SceneObject* apple = rig.Find("Game/apple");
    SceneObject* basket = rig.Find("Game/Basket");
    // The distance before the tap; the later one is divided by it, so the check does not depend on
    // where the fixture puts things.
    const float start = glm::length(CanvasCentre(*basket) - CanvasCentre(*apple));
    PressItem(rig, 0);
    EXPECT_EQ(rig.Get<Image>("Game/Face")->sprite, "happy");
    rig.Seconds(1.0f);
    const float after1 = glm::length(CanvasCentre(*basket) - CanvasCentre(*apple));
    // Each frame closes 1.5/60 of the way: about 1 - e^-1.5 of it in a second.
    EXPECT_NEAR(after1 / start, std::pow(1 - 1.5f / 60, 60), 0.01f);
    // 2.1 s after the tap the next question is up, which puts the resting face back.
    rig.Seconds(1.1f);
    EXPECT_EQ(rig.Get<Image>("Game/Face")->sprite, "rest");
    // The flight ends short of the basket when the next question comes, so the place is recorded
    // and compared exactly a second later: even a slight drift would fail.
    const Vec2 parked = CanvasCentre(*apple);
    rig.Seconds(1.0f);
    EXPECT_EQ(CanvasCentre(*apple), parked) << "an earlier item stays where its flight left it";
    EXPECT_TRUE(apple->activeSelf());
}

TEST(SelectionGames, TheVegetableShrinksAsItFliesIsHiddenAndTheBirdLeavesAfterTheLast) {
    Rig rig;
    rig.Load(GamePanel("SelectVegitables", kGames[1].fields(2), false));
    rig.Frames(1);
    SceneObject* apple = rig.Find("Game/apple");
    PressItem(rig, 0);
    rig.Seconds(1.0f);
    // The bounds lie around 0.22, the part of the full size left after 60 frames if scale shrinks
    // by the same 1.5/60 a frame as the distance.
    EXPECT_LT(apple->transform().localScale().x, 0.3f);
    EXPECT_GT(apple->transform().localScale().x, 0.2f);
    EXPECT_TRUE(apple->activeSelf());
    rig.Seconds(1.1f);
    EXPECT_FALSE(apple->activeSelf()) << "hidden 2 seconds after its question was answered";

    Animator* bird = rig.Get<Animator>("Game/Bird");
    // fields(2) makes two questions, so this is the last right tap and starts the wait for the
    // bird.
    PressItem(rig, 1);
    rig.Seconds(1.9f);
    // The state is checked at 1.9 s and 2.1 s after the last tap, so a trigger set at once would
    // fail here and a missing one below.
    EXPECT_TRUE(bird->CurrentStateName(0) == "Perched");
    rig.Seconds(0.2f);
    EXPECT_TRUE(bird->CurrentStateName(0) == "Away") << "the bird's Move trigger is set 2 seconds after the end";
}

// Question 0 asks for item 3, the lemon, and question 1 for item 2, the plum; the label shows that
// index. After the first answer bubble and label go away with the next question, but after the
// last there is no next question to hide them.
TEST(SelectionGames, TheRightThingPopsWithABubbleAndItsNumberWhichStayAfterTheLast) {
    Rig rig;
    rig.Load(GamePanel("ThingsSelection", kGames[2].fields(2), true));
    rig.Frames(1);
    SceneObject* lemon = rig.Find("Game/lemon");
    SceneObject* bubble = rig.Find("Game/Bubble");
    // Taken before the tap, because the lemon is hidden by it and the bubble has to appear where
    // it was.
    const Vec2 where = CanvasCentre(*lemon);
    PressItem(rig, 3);
    EXPECT_FALSE(lemon->activeSelf());
    EXPECT_TRUE(bubble->activeSelf());
    EXPECT_EQ(CanvasCentre(*bubble), where);
    EXPECT_TRUE(rig.Find("Game/Answer")->activeSelf());
    EXPECT_EQ(rig.Get<RichText>("Game/Answer")->text, "3");
    rig.Seconds(2.1f);
    EXPECT_FALSE(bubble->activeSelf());
    EXPECT_FALSE(rig.Find("Game/Answer")->activeSelf());
    EXPECT_FALSE(lemon->activeSelf()) << "an item answered stays hidden";
    // The bubble went off where the lemon was; the next one still pops on its own item, not beside it.
    const Vec2 plum = CanvasCentre(*rig.Find("Game/plum"));
    PressItem(rig, 2);
    EXPECT_TRUE(bubble->activeSelf());
    // Compared with a small tolerance, because the bubble has been moved once already and its new
    // place may carry rounding.
    EXPECT_NEAR(CanvasCentre(*bubble).x, plum.x, 0.01f);
    EXPECT_NEAR(CanvasCentre(*bubble).y, plum.y, 0.01f);
    // Well past the 2 seconds that hid the first bubble.
    rig.Seconds(3);
    EXPECT_TRUE(bubble->activeSelf());
    EXPECT_EQ(rig.Get<RichText>("Game/Answer")->text, "2");
}

// Going inactive cancels the waiting step for good: it neither runs during the 3 seconds nor
// resumes when the game is switched on again. So current stays 0, and the bubble, which that step
// would have hidden, is still active.
TEST(SelectionGames, SwitchingTheGameOffDropsItsPendingNextQuestion) {
    Rig rig;
    rig.Load(GamePanel("ThingsSelection", kGames[2].fields(3), true));
    rig.Frames(1);
    PressItem(rig, 3);
    rig.Find("Game")->SetActive(false);
    rig.Seconds(3);
    rig.Find("Game")->SetActive(true);
    rig.Frames(1);
    EXPECT_EQ(rig.Get<ThingsSelection>("Game")->current, 0);
    EXPECT_TRUE(rig.Find("Game/Bubble")->activeSelf()) << "the dropped routine hid nothing";
}

}  // namespace
}  // namespace kh
