// The shipped true/false quiz and selection games checked against answer keys kept here, apart
// from the content: every statement's truth, every question's item, its picture and its prompt.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

namespace kh {
namespace {

using nlohmann::json;
// KINHOLD_SOURCE_DIR is a macro the build has to define as a string. Paths are joined onto it, so
// with an absolute value the checks read the source tree's content whatever directory the test is
// started from.
const std::string kRoot = KINHOLD_SOURCE_DIR;

// A file that will not open fails the test without stopping it: EXPECT is used because ASSERT
// needs a function returning void. The caller then gets a null json. Malformed text makes
// json::parse throw, which gtest reports as a failure.
json Read(const std::string& path) {
    std::ifstream in(kRoot + "/" + path);
    EXPECT_TRUE(in) << path;
    return in ? json::parse(in) : json();
}

// The first object (depth first) whose id is `id`.
const json* ById(const json& o, const std::string& id) {
    // value() throws on anything but an object, so the type is tested first. The document holds
    // its roots under objects and a scene object holds its own under children, so one function
    // walks both. The pointer leads into the caller's document, which must outlive it.
    if (o.is_object()) {
        if (o.value("id", "") == id) return &o;
        for (const char* key : {"objects", "children"})
            if (o.contains(key))
                for (const json& c : o[key])
                    if (const json* f = ById(c, id)) return f;
    }
    return nullptr;
}

const json& Component(const json& object, const std::string& type) {
    // The static null gives the fallback returns something to refer to after the call ends.
    // Otherwise the result refers into object, which must stay alive and must have a components
    // array, because operator[] on a const json does not add a missing key.
    static const json none;
    for (const json& c : object["components"])
        if (c["type"] == type) return c.contains("fields") ? c["fields"] : none;
    ADD_FAILURE() << "no " << type << " on " << object.value("name", "?");
    return none;
}

std::string Id(const json& ref) {  // "#id" or "#id:Type" to id
    // substr(1) drops the hash. Without a colon find gives npos and substr keeps the rest, so
    // "#item0" and "#item0:Button" both give item0.
    std::string s = ref.get<std::string>().substr(1);
    return s.substr(0, s.find(':'));
}

bool SpriteExists(const std::string& name) {
    return std::filesystem::exists(kRoot + "/content/sprites/" + name + ".png");
}

// What tools/prompts.json says each clip is for.
std::map<std::string, std::string> PromptsFor() {
    std::map<std::string, std::string> out;
    const json list = Read("tools/prompts.json");
    // A clip listed twice keeps the later entry's text.
    for (const json& p : list["prompts"]) out[p["clip"].get<std::string>()] = p["for"].get<std::string>();
    return out;
}

// Every card of a panel's QuestionPrompts: its prompt is made for this text and is shipped, its picture exists.
void CheckCards(const json& fields, const std::set<std::string>& texts) {
    const auto prompts = PromptsFor();
    std::set<std::string> covered;
    for (const json& card : fields["Cards"]) {
        const std::string text = card["text"], clip = card["prompt"], picture = card["picture"];
        SCOPED_TRACE(text);
        covered.insert(text);
        // at() below throws for an unknown clip, so this has to stop. A failed ASSERT returns from
        // CheckCards alone; the calling test goes on.
        ASSERT_TRUE(prompts.count(clip)) << clip << " is not in tools/prompts.json";
        EXPECT_EQ(prompts.at(clip), text);
        EXPECT_TRUE(std::filesystem::exists(kRoot + "/content/sounds/" + clip + ".wav")) << clip;
        // An empty picture passes here, so a caller that needs one on each card has to check for
        // it, as the quiz test does.
        if (!picture.empty()) {
            EXPECT_TRUE(SpriteExists(picture)) << picture;
        }
    }
    // Comparing whole sets catches a question without a card as well as a card whose text is not
    // asked.
    EXPECT_EQ(covered, texts) << "one card a question, no more";
}

TEST(SelectionContent, EveryTrueFalseStatementIsJudgedRightAndHasItsPictureAndPrompt) {
    // The key: each statement as a child of four to eight would judge it.
    const std::map<std::string, bool> key = {
        {"A ball is round.", true},
        {"A clock tells us the time.", true},
        {"We wear shoes on our hands.", false},
        {"A key can open a door.", true},
        {"An umbrella keeps us dry in the rain.", true},
        {"Strawberries are blue.", false},
        {"An orange is a fruit.", true},
        {"A pumpkin is smaller than a pea.", false},
        {"We can read a book.", true},
        {"Broccoli is green.", true},
        {"Grapes are square.", false},
        {"Birds can fly.", true},
        {"A potato can sing.", false},
    };
    const json doc = Read("content/prefabs/TrueFalseQuiz.json");
    // quiz and qm refer into doc, so the document is kept in a named local for the whole test.
    const json& quiz = doc["objects"][0];
    const json& qm = Component(quiz, "QuestionManager");
    std::set<std::string> texts;
    int trues = 0;
    for (const json& q : qm["questions"]) {
        const std::string que = q["que"];
        SCOPED_TRACE(que);
        // An unknown statement must end the test here, since key.at would throw on it.
        ASSERT_TRUE(key.count(que)) << "a statement the key does not know";
        // A statement without an isTrue field is taken as false.
        EXPECT_EQ(q.value("isTrue", false), key.at(que));
        EXPECT_TRUE(texts.insert(que).second) << "asked twice";
        trues += key.at(que);
    }
    EXPECT_GE(texts.size(), 10u);
    EXPECT_GT(trues, 0);
    // trues gains 1 for each true statement, so ten trues out of ten fail here and none at all
    // fails on the line above. Otherwise one answer given throughout would win the quiz.
    EXPECT_LT(trues, static_cast<int>(texts.size())) << "some true, some false";
    CheckCards(Component(quiz, "QuestionPrompts"), texts);
    for (const json& card : Component(quiz, "QuestionPrompts")["Cards"]) EXPECT_NE(card["picture"], "");
}

// Each name game: question k is the name of item k, which shows that picture and passes that name.
TEST(SelectionContent, EveryNameGameAsksForTheItemAtItsPlace) {
    struct Case {
        const char* prefab;
        const char* game;
        std::set<std::string> kind;  // what the game's items must all be
    };
    const Case cases[] = {
        {"SelectionGameFruit", "SelectThing", {"grapes", "orange", "strawberry", "watermelon", "pineapple"}},
        {"SelectionGameVegetables", "SelectVegitables", {"broccoli", "onion", "potato", "pumpkin", "lettuce"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefab);
        const json doc = Read(std::string("content/prefabs/") + c.prefab + ".json");
        const json& root = doc["objects"][0];
        const json& game = Component(root, c.game);
        const json& questions = game["Questions"];
        const json& items = game["ButtonsToSelect"];
        // items[k] is read for each question, so lists of different lengths must stop the test.
        ASSERT_EQ(questions.size(), items.size());
        std::set<std::string> asked;
        for (size_t k = 0; k < questions.size(); ++k) {
            const std::string name = questions[k];
            SCOPED_TRACE(name);
            EXPECT_TRUE(c.kind.count(name));
            asked.insert(name);
            // The search starts from the whole document, so an item may sit at any depth under the
            // panel.
            const json* item = ById(doc, Id(items[k]));
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(Component(*item, "Image")["sprite"], name);
            EXPECT_TRUE(SpriteExists(name));
            const json& click = Component(*item, "Button")["onClick"];
            // Exactly one call: click[0] needs an entry to exist, and a second entry would make a
            // tap do something more.
            ASSERT_EQ(click.size(), 1u);
            EXPECT_EQ(click[0]["call"], "ButtonInput");
            // The games compare the passed name with the question letter for letter, so a
            // difference in case or spacing would turn the right item into a wrong answer.
            EXPECT_EQ(click[0]["arg"], name);
        }
        EXPECT_EQ(asked, c.kind) << "every item is asked for once";
        CheckCards(Component(root, "QuestionPrompts"), asked);
        for (const char* face : {"face-rest", "face-happy", "face-sad"}) EXPECT_TRUE(SpriteExists(face));
    }
}

// Questions here do not name their item. Answers[k] is an index into ButtonsToSelect, and the item
// found there must show the sprite the key gives for the question. If Answers[0] is 2,
// ButtonsToSelect[2] is looked up and its button must pass 2.
TEST(SelectionContent, EveryWhichOneQuestionPointsAtTheRightThingAndNoneTwice) {
    const std::map<std::string, std::string> key = {
        {"Which one tells us the time?", "clock"},
        {"Which one do we wear on a foot?", "shoe"},
        {"Which one keeps us dry in the rain?", "umbrella"},
        {"Which one can open a door?", "key"},
        {"Which one do we read?", "book"},
        {"Which one do we kick?", "ball"},
    };
    const json doc = Read("content/prefabs/SelectionGameThings.json");
    const json& root = doc["objects"][0];
    const json& game = Component(root, "ThingsSelection");
    ASSERT_EQ(game["Questions"].size(), game["Answers"].size());
    std::set<int> used;
    std::set<std::string> texts;
    for (size_t k = 0; k < game["Questions"].size(); ++k) {
        const std::string q = game["Questions"][k];
        const int answer = game["Answers"][k];
        SCOPED_TRACE(q);
        ASSERT_TRUE(key.count(q));
        texts.insert(q);
        EXPECT_TRUE(used.insert(answer).second) << "an answered thing stays hidden, so no index twice";
        // Both bounds are checked before the index is used, because a negative value would turn
        // into a huge one in the cast to size_t.
        ASSERT_GE(answer, 0);
        ASSERT_LT(answer, static_cast<int>(game["ButtonsToSelect"].size()));
        const json* item = ById(doc, Id(game["ButtonsToSelect"][static_cast<size_t>(answer)]));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(Component(*item, "Image")["sprite"], key.at(q));
        EXPECT_EQ(Component(*item, "Button")["onClick"][0]["arg"], answer) << "the item passes its own index";
    }
    CheckCards(Component(root, "QuestionPrompts"), texts);
}

}  // namespace
}  // namespace kh
