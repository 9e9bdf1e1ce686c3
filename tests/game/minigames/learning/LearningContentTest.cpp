// The shipped quizzes' content: every answer key right and in range, every picture and prompt file there,
// and every prompt made from its own item's words (tools/prompts.json and the panels agree).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/scene/Engine.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/Image.h"
#include "engine/ui/RichText.h"
#include "game/core/GameTypes.h"
#include "game/minigames/learning/ImageQuestions.h"
#include "game/minigames/learning/MathsQuestion.h"
#include "game/minigames/learning/MissingLetters.h"
#include "game/minigames/learning/MultipleOptions.h"
#include "game/minigames/learning/MultipleQuestions.h"
#include "game/minigames/learning/QuesManager.h"

namespace kh {
namespace {

namespace fs = std::filesystem;
// Checks the shipped quiz prefabs against the card list, the prompt list and the files on disk.
// The fixture reads both lists into maps, and each quiz test builds a prefab without running its
// hooks. The test then works out the right answer for itself, from the card captions, the sum's
// text or the tables written here, and compares it with the key stored in the panel. Prompts are
// checked in two directions: from an item to its prompt where the quiz holds no clip, and from a
// clip to its item where it does. The last test compares the prompt list with the folder as a
// whole.
const std::string kSource = KINHOLD_SOURCE_DIR;

// A missing file or broken JSON makes parse throw. The fixture's constructor is the caller, so the
// test then fails before its body runs.
nlohmann::json ReadJson(const std::string& path) {
    std::ifstream in(path);
    return nlohmann::json::parse(in);
}

// A missing file gives false and not an exception, so a test can report the name and go on.
bool SpriteExists(const std::string& name) {
    return fs::is_regular_file(kSource + "/content/sprites/" + name + ".png");
}
// The name may include a folder: the prompt clips are listed as "prompts/" and a stem, and the
// extension is added here.
bool ClipExists(const std::string& name) { return fs::is_regular_file(kSource + "/content/sounds/" + name + ".wav"); }

class LearningContent : public ::testing::Test {
protected:
    // The game types are registered before the engine is constructed; the two lists are read after
    // it and do not depend on it.
    LearningContent()
        : engine([] {
              UseGameTypes();
              Engine::Options o;
              o.contentRoot = kSource + "/content";
              return o;
          }()) {
        // The parsed list needs a variable of its own: looping straight over
        // ReadJson(...)["cards"] would keep a reference into a temporary that is already gone. As
        // it is const, the "cards" key must exist, for a const lookup cannot add it.
        const nlohmann::json cardList = ReadJson(kSource + "/tools/pictures/cards.json");
        for (const auto& card : cardList["cards"]) cards[card["name"].get<std::string>()] = card;
        const nlohmann::json promptList = ReadJson(kSource + "/tools/prompts.json");
        // Keyed by clip name, so if two entries share a clip the later one replaces the earlier.
        for (const auto& p : promptList["prompts"]) prompts[p["clip"].get<std::string>()] = p;
    }

    // Builds a shipped prefab staged (no hooks run) and returns its root.
    SceneObject* Build(const std::string& prefab) {
        // Wraps the prefab in a scene of one object: "SumsQuiz" becomes {"objects": [{"prefab":
        // "SumsQuiz"}]}. The name goes in unescaped, so it must hold no quotes or backslashes. The
        // checks are EXPECT because ASSERT cannot be used in a function that returns a value;
        // after a failure the result is null if no root was built.
        SceneDocument doc;
        doc.path = prefab;
        doc.text = R"({"objects": [{"prefab": ")" + prefab + R"("}]})";
        std::string error;
        EXPECT_TRUE(ParseSceneText(doc, error)) << error;
        std::vector<SceneObject*> roots;
        EXPECT_TRUE(BuildSceneObjects(engine, doc, roots, error)) << error;
        return roots.empty() ? nullptr : roots[0];
    }

    // The listed prompt made for `item`, or null.
    const nlohmann::json* PromptFor(const std::string& item) {
        // The map is walked in order of clip name, so if several prompts were made for one item
        // the first clip by name is the one checked. The pointer returned points into the map.
        for (const auto& [clip, p] : prompts)
            if (p["for"] == item) return &p;
        return nullptr;
    }
    // A sprite quiz's questions have prompts of their own, for a level to play; the quiz does not.
    void ExpectSpokenAs(const std::string& item, const std::string& words) {
        // Goes from the item to its prompt and wants the exact words, punctuation included. A
        // failed ASSERT ends only this helper, and the calling loop goes on to the next question.
        SCOPED_TRACE(item);
        const nlohmann::json* p = PromptFor(item);
        ASSERT_NE(p, nullptr) << "no prompt in tools/prompts.json";
        EXPECT_EQ((*p)["say"], words);
        EXPECT_TRUE(ClipExists((*p)["clip"]));
    }

    // The prompt entry for `clip`, checked to belong to `item`.
    void ExpectPromptFor(const std::string& clip, const std::string& item) {
        SCOPED_TRACE(clip);
        // This must come before the lookup below, because operator[] on a map would add an empty
        // entry for an unknown clip.
        ASSERT_EQ(prompts.count(clip), 1u) << "not in tools/prompts.json";
        EXPECT_EQ(prompts[clip]["for"], item) << "the prompt was made for another item";
        EXPECT_TRUE(ClipExists(clip)) << "no file";
    }

    Engine engine;
    std::map<std::string, nlohmann::json> cards;
    std::map<std::string, nlohmann::json> prompts;
};

// "number-4" is 4; anything else is not a number.
int NumberOf(const std::string& sprite) { return sprite.rfind("number-", 0) == 0 ? std::stoi(sprite.substr(7)) : -1; }

// What an age-four-to-eight child knows, written out independently of the panels.
const std::set<std::string> kFruit = {"apple", "banana", "pear", "plum", "lemon", "cherry", "tomato"};
// Tomato is listed as a fruit and not here, so a tomato among the options of the vegetable
// question does not count as a right answer.
const std::set<std::string> kVegetables = {"carrot", "corn", "peas", "onion"};
const std::set<std::string> kFlyers = {"owl", "bee", "duck", "hen"};
// Duck is also among the flyers, so it fits both the flying and the water question and cannot
// stand beside another right option in either.
const std::set<std::string> kSwimmers = {"fish", "duck"};

TEST_F(LearningContent, TheMissingLetterOfEachQuestionIsTheOnlyOptionThatMakesTheWordOnItsAnswerPicture) {
    SceneObject* root = Build("MissingLettersQuiz");
    ASSERT_NE(root, nullptr);
    auto* quiz = root->GetComponent<MissingLetters>();
    ASSERT_GE(quiz->m_Questions.size(), 10u);
    // Answer picture i belongs to question i, so the two lists must be equally long before the
    // loop indexes one by the other.
    ASSERT_EQ(quiz->AnswerImages->childCount(), static_cast<int>(quiz->m_Questions.size()));
    for (size_t i = 0; i < quiz->m_Questions.size(); ++i) {
        const MPQuestions& q = quiz->m_Questions[i];
        SCOPED_TRACE(q.QuestionSprite);
        ASSERT_GE(q.AnsIndex, 0);
        ASSERT_LT(q.AnsIndex, static_cast<int>(q.Answers.size()));
        ASSERT_EQ(cards.count(q.QuestionSprite), 1u);
        // The question card's caption is the word with '_' for the missing letter. Without a '_'
        // the replace below would throw.
        const std::string gapped = cards[q.QuestionSprite]["caption"];
        const std::string answerSprite =
            quiz->AnswerImages->GetChild(static_cast<int>(i))->GetComponent<Image>()->sprite;
        ASSERT_EQ(cards.count(answerSprite), 1u);
        const std::string word = cards[answerSprite]["caption"];
        // Both cards must show the same picture, and that picture must be named by the full word;
        // this ties the gapped word to its answer.
        EXPECT_EQ(cards[answerSprite]["picture"], cards[q.QuestionSprite]["picture"]) << "the same thing in both";
        EXPECT_EQ(cards[answerSprite]["picture"], word) << "the picture shows the word";
        // Each option's letter is put in the gap and the result compared with the word. For "c_t"
        // and "cat" with the options o, a and u, only a fits, so fits is 1 and fitting is 1, which
        // must be the stored key.
        int fits = 0, fitting = -1;
        for (size_t k = 0; k < q.Answers.size(); ++k) {
            ASSERT_EQ(cards.count(q.Answers[k]), 1u) << q.Answers[k];
            std::string filled = gapped;
            filled.replace(filled.find('_'), 1, cards[q.Answers[k]]["caption"].get<std::string>());
            if (filled == word) fits++, fitting = static_cast<int>(k);
        }
        EXPECT_EQ(fits, 1);
        EXPECT_EQ(fitting, q.AnsIndex);
        EXPECT_TRUE(SpriteExists(q.QuestionSprite));
        EXPECT_TRUE(SpriteExists(answerSprite));
        std::string spoken = word;
        // Makes the first letter a capital, as the prompt starts with the word: 'c' - 'a' + 'A' is
        // 'C', giving "Cat. Which letter is missing?". The word must start with a lower-case
        // letter.
        spoken[0] = static_cast<char>(spoken[0] - 'a' + 'A');
        ExpectSpokenAs(q.QuestionSprite, spoken + ". Which letter is missing?");
        for (const std::string& a : q.Answers) EXPECT_TRUE(SpriteExists(a)) << a;
    }
}

TEST_F(LearningContent, EachPictureQuestionHasExactlyOneFittingPictureAndItIsTheKey) {
    SceneObject* root = Build("PictureQuiz");
    ASSERT_NE(root, nullptr);
    auto* quiz = root->GetComponent<MultipleQuestions>();
    ASSERT_GE(quiz->m_Questions.size(), 10u);
    // Which options answer each question card, from what the card says.
    const std::map<std::string, std::function<bool(const std::string&)>> fits = {
        {"Which one\nis a fruit?", [](const std::string& o) { return kFruit.count(o) > 0; }},
        {"Which one is\na vegetable?", [](const std::string& o) { return kVegetables.count(o) > 0; }},
        {"Which animal\nsays moo?", [](const std::string& o) { return o == "cow"; }},
        {"Which one\nlives in water?", [](const std::string& o) { return kSwimmers.count(o) > 0; }},
        {"Which one do\nwe drink from?", [](const std::string& o) { return o == "cup"; }},
        {"Which one\ncan fly?", [](const std::string& o) { return kFlyers.count(o) > 0; }},
        {"Which one\nhas wheels?", [](const std::string& o) { return o == "bus"; }},
        {"Which one do\nwe sleep in?", [](const std::string& o) { return o == "bed"; }},
    };
    for (const MPQuestions& q : quiz->m_Questions) {
        SCOPED_TRACE(q.QuestionSprite);
        ASSERT_EQ(cards.count(q.QuestionSprite), 1u);
        const nlohmann::json& card = cards[q.QuestionSprite];
        ASSERT_GE(q.AnsIndex, 0);
        ASSERT_LT(q.AnsIndex, static_cast<int>(q.Answers.size()));
        // Collects every option that fits, not just the first, so the comparison with the
        // one-element vector fails both for a wrong key and for a second right answer.
        std::vector<int> right;
        for (size_t k = 0; k < q.Answers.size(); ++k) {
            EXPECT_TRUE(SpriteExists(q.Answers[k])) << q.Answers[k];
            // A count card asks how many things it shows. With a repeat of 4 and the options
            // number-3, number-4 and number-5, right becomes {1}. Options that are not number
            // sprites give -1 and do not match.
            if (card["kind"] == "count") {
                if (NumberOf(q.Answers[k]) == card["repeat"].get<int>()) right.push_back(static_cast<int>(k));
            } else {
                // A new question card needs an entry in the table above. Stopping here keeps
                // fits.at from throwing on an unknown caption.
                ASSERT_EQ(fits.count(card["caption"]), 1u) << "a question this test does not know";
                if (fits.at(card["caption"])(q.Answers[k])) right.push_back(static_cast<int>(k));
            }
        }
        EXPECT_EQ(right, std::vector<int>{q.AnsIndex});
        EXPECT_TRUE(SpriteExists(q.QuestionSprite));
        std::string spoken = card["caption"];
        // The line break is there only for the card's layout; the spoken text has a space in its
        // place, as in "Which one is a fruit?".
        std::replace(spoken.begin(), spoken.end(), '\n', ' ');
        ExpectSpokenAs(q.QuestionSprite, spoken);
    }
}

TEST_F(LearningContent, EachTextQuestionsKeyIsItsOnlyRightAnswer) {
    SceneObject* root = Build("QuestionQuiz");
    ASSERT_NE(root, nullptr);
    auto* quiz = root->GetComponent<MultipleOptions>();
    ASSERT_GE(quiz->m_Questions.size(), 10u);
    // The right answers are written out here by question text, independently of the panel's keys.
    // A question added to the panel needs a line here too.
    const std::map<std::string, std::string> right = {
        {"What colour is grass?", "Green"},
        {"How many legs does a dog have?", "4"},
        {"Which number comes after 7?", "8"},
        {"Which word starts with B?", "Ball"},
        {"What is 2 + 3?", "5"},
        {"Which animal barks?", "Dog"},
        {"How many days are in a week?", "7"},
        {"Which shape has three sides?", "Triangle"},
        {"What do bees make?", "Honey"},
        {"What is the opposite of hot?", "Cold"},
    };
    for (const QueDataHolder& q : quiz->m_Questions) {
        SCOPED_TRACE(q.QuestionText);
        ASSERT_EQ(right.count(q.QuestionText), 1u) << "a question this test does not know";
        ASSERT_GE(q.AnsIndex, 0);
        ASSERT_LT(q.AnsIndex, static_cast<int>(q.Answers.size()));
        EXPECT_EQ(q.Answers[static_cast<size_t>(q.AnsIndex)], right.at(q.QuestionText));
        // A set drops repeats, so the sizes are equal only when all options differ; with a twin of
        // the right answer a child could pick it and be marked wrong.
        EXPECT_EQ(std::set<std::string>(q.Answers.begin(), q.Answers.end()).size(), q.Answers.size())
            << "no twin options";
        // For a text quiz the question is both the item the prompt was made for and the words it
        // says.
        ExpectSpokenAs(q.QuestionText, q.QuestionText);
    }
    EXPECT_EQ(quiz->PlayerLives.size(), 3u);
}

// The picture quizzes: picture k shows thing k, the key is its lower-case name, and the prompt says it.
template <class Quiz>
void CheckSpelling(LearningContent& t, Quiz& quiz, const std::function<std::string(size_t)>& spriteOf,
                   const std::function<void(const std::string&, const std::string&)>& expectPrompt,
                   const std::map<std::string, nlohmann::json>& prompts) {
    ASSERT_GE(quiz.Images_Names.size(), 10u);
    // Names, pictures and clips are parallel lists: entry i of each belongs to the same thing, so
    // their lengths must agree before the loop.
    ASSERT_EQ(quiz.ArrayForImages.size(), quiz.Images_Names.size());
    ASSERT_EQ(quiz.audioclips.size(), quiz.Images_Names.size());
    for (size_t i = 0; i < quiz.Images_Names.size(); ++i) {
        const std::string& name = quiz.Images_Names[i];
        SCOPED_TRACE(name);
        EXPECT_EQ(spriteOf(i), name) << "the picture is the thing named";
        EXPECT_TRUE(SpriteExists(spriteOf(i)));
        for (char c : name) EXPECT_TRUE(c >= 'a' && c <= 'z') << "lower-case letters only, or it can never match";
        expectPrompt(quiz.audioclips[i], name);
        // If the clip is not listed, expectPrompt has reported it but returned only from itself,
        // and at then throws and ends the test without adding an entry.
        const std::string say = prompts.at(quiz.audioclips[i])["say"];
        // The leading space makes the name start a word: "apple" is found in "spell apple" but not
        // in "pineapple".
        EXPECT_NE(say.find(" " + name), std::string::npos) << say;
    }
    (void)t;
}

TEST_F(LearningContent, SpellingQuizzesShowEachNamedThingAndSayItsName) {
    // The fixture's helper is protected, so the free function CheckSpelling cannot call it; the
    // lambda, made inside the test, can.
    auto expectPrompt = [this](const std::string& clip, const std::string& item) { ExpectPromptFor(clip, item); };
    {
        auto* quiz = Build("SpellingQuiz")->GetComponent<QuesManager>();
        // The two quizzes hold their pictures differently: here the list has objects that carry an
        // Image, while the fruit quiz lists the Images themselves. The lambda hides that from
        // CheckSpelling.
        CheckSpelling(
            *this, *quiz, [&](size_t i) { return quiz->ArrayForImages[i]->GetComponent<Image>()->sprite; },
            expectPrompt, prompts);
        EXPECT_TRUE(ClipExists(quiz->wrong) && ClipExists(quiz->correct));
    }
    {
        auto* quiz = Build("FruitQuiz")->GetComponent<ImageQuestions>();
        CheckSpelling(
            *this, *quiz, [&](size_t i) { return quiz->ArrayForImages[i]->sprite; }, expectPrompt, prompts);
        EXPECT_TRUE(ClipExists(quiz->wrong) && ClipExists(quiz->correct));
    }
}

TEST_F(LearningContent, EverySumsAnswerIsItsSumAndItsPromptSaysTheSum) {
    auto* quiz = Build("SumsQuiz")->GetComponent<MathsQuestion>();
    ASSERT_GE(quiz->Questions.size(), 10u);
    // Sum i, answer i and clip i belong together, so all three lists must have the same length.
    ASSERT_EQ(quiz->Answers.size(), quiz->Questions.size());
    ASSERT_EQ(quiz->audioclips.size(), quiz->Questions.size());
    EXPECT_EQ(quiz->QueTxt->text, quiz->Questions[0]) << "the label starts on the first question";
    // Indexed by the operands to spell them as the prompt says them, from 0 to 10.
    const char* words[] = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten"};
    for (size_t i = 0; i < quiz->Questions.size(); ++i) {
        const std::string& q = quiz->Questions[i];
        SCOPED_TRACE(q);
        std::istringstream in(q);
        int a = 0, b = 0;
        char op = 0;
        std::string equals;
        // Reading skips spaces, so "7 - 2 =" gives 7, '-', 2 and "=". The last part is read up to
        // the next space, so "=?" would fail the check below.
        ASSERT_TRUE(in >> a >> op >> b >> equals) << "a sum of the form \"a + b =\"";
        ASSERT_TRUE((op == '+' || op == '-') && equals == "=");
        // For "7 - 2 =" this is 5, the answer must be the text "5", and the prompt must say "What
        // is seven take away two?".
        const int sum = op == '+' ? a + b : a - b;
        EXPECT_GE(sum, 0) << "no negative answers at this age";
        EXPECT_LE(a, 10);
        EXPECT_EQ(quiz->Answers[i], std::to_string(sum));
        ExpectPromptFor(quiz->audioclips[i], q);
        EXPECT_EQ(prompts[quiz->audioclips[i]]["say"],
                  std::string("What is ") + words[a] + (op == '+' ? " plus " : " take away ") + words[b] + "?");
    }
}

TEST_F(LearningContent, ThePromptFolderHoldsExactlyTheListedPrompts) {
    std::set<std::string> files;
    // Only the folder itself is read, not folders inside it. The stem drops the extension, so a
    // file x.wav becomes "prompts/x", the form the clips are listed in.
    for (const auto& f : fs::directory_iterator(kSource + "/content/sounds/prompts"))
        files.insert("prompts/" + f.path().stem().string());
    std::set<std::string> listed;
    for (const auto& [clip, p] : prompts) listed.insert(clip);
    // Comparing the sets catches both a file that no prompt lists and a listed prompt without a
    // file.
    EXPECT_EQ(files, listed);
}

}  // namespace
}  // namespace kh
