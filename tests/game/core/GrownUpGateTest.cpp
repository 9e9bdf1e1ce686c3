// The grown-ups' gate: only the right answer runs the named action, once; a wrong answer or Close runs nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/scene/SceneManager.h"
#include "game/core/GameTypes.h"
#include "game/core/GrownUpGate.h"
#include "support/ScratchDir.h"

namespace kh {
namespace {

using json = nlohmann::ordered_json;

// Builds one scene object entry in the form the loader reads. An object that needs children gets
// them afterwards through its "children" key, as the panel and the gate do below.
json Object(const std::string& id, const std::string& name, json components, bool active = true) {
    return json{{"id", id}, {"name", name}, {"active", active}, {"components", std::move(components)}};
}

// A gate with two actions, each switching on its own marker object.
json GateScene() {
    // Starts hidden, so a test that sees it shown knows that Ask opened it.
    json panel = Object("panel", "Panel", json::array(), false);
    panel["children"] = json::array({Object("question", "Question", json::array({{{"type", "Text"}}}))});
    // The ids made here, c0 to c3, must match the references written out in the gate's Choices
    // field below. If kChoices changes, that list has to change too.
    for (int i = 0; i < GrownUpGate::kChoices; ++i)
        panel["children"].push_back(
            Object("c" + std::to_string(i), "Choice" + std::to_string(i), json::array({{{"type", "Text"}}})));
    json actions = json::array();
    // Each marker word serves as the action's name and as the id of the object it switches on. The
    // order fixes the indexes: Ask(0) is for "first", Ask(1) for "second".
    for (const char* marker : {"first", "second"})
        actions.push_back(
            {{"name", marker},
             {"onPassed", {{{"target", std::string("#") + marker}, {"call", "SetActive"}, {"arg", true}}}}});
    json gate = Object("gate", "Gate",
                       json::array({{{"type", "GrownUpGate"},
                                     {"fields",
                                      {{"Panel", "#panel"},
                                       {"Question", "#question:Text"},
                                       {"Choices", {"#c0:Text", "#c1:Text", "#c2:Text", "#c3:Text"}},
                                       {"Actions", actions}}}}}));
    // Nesting the panel gives it the path Gate/Panel that the tests look up, and lets it hide
    // while the gate object stays active.
    gate["children"] = json::array({panel});
    return json{
        {"objects",
         {gate, Object("first", "First", json::array(), false), Object("second", "Second", json::array(), false)}}};
}

// Member order matters: the engine's initializer uses both scratch folders, so they must be
// declared above it. They are also destroyed after it.
struct GateRun {
    GateRun() { UseGameTypes(); }
    test::ScratchDir content{"gate"}, data{"gate"};
    Engine engine{[this] {
        std::filesystem::create_directories(content.path() + "/scenes");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before anything loads it.
        std::ofstream(content.path() + "/scenes/Gate.json") << GateScene().dump(1);
        Engine::Options o;
        o.dataFolder = data.path();
        o.contentRoot = content.path();
        return o;
    }()};
    GrownUpGate* gate = nullptr;
    int runs[2] = {0, 0};

    // Loads the scene, runs a frame and hooks a counter onto each action. Call it before Caption,
    // which uses the gate pointer set here. ASSERT macros can't be used in a function that returns
    // a value, so a missing gate throws to stop the test.
    GrownUpGate& Open() {
        std::string error;
        EXPECT_NE(engine.sceneManager().LoadSceneNow("Gate", LoadMode::Single, &error), nullptr) << error;
        engine.Frame(1.0f / 60);
        gate = engine.FindObjectOfType<GrownUpGate>();
        if (!gate) throw std::runtime_error("no gate");
        // These listeners are added beside the entries loaded from the scene, so a pass should
        // both raise a count and show a marker. The index is captured by value because the loop
        // variable is gone when the listener runs.
        for (int i = 0; i < 2; ++i)
            gate->Actions[static_cast<size_t>(i)].onPassed.AddListener([this, i] { ++runs[i]; });
        return *gate;
    }
    std::string Caption(int choice) const { return gate->Choices[static_cast<size_t>(choice)]->text; }
    bool Shown(const char* path) const { return engine.FindByPath(path)->activeSelf(); }
};

TEST(GrownUpGate, OnlyTheRightAnswerRunsTheAskedActionOnce) {
    struct Case {
        const char* name;
        int action;
        int choiceOffset;  // added to the right choice; -1 closes instead of answering
        int firstRuns, secondRuns;
    };
    // Offsets wrap around the four choices: with the right one at 2, offset 3 gives (2 + 3) % 4 =
    // 1. Offsets 1 to 3 therefore miss the right choice wherever it sits.
    const Case cases[] = {
        {"right answer, first action", 0, 0, 1, 0},
        {"right answer, second action", 1, 0, 0, 1},
        {"wrong answer", 0, 1, 0, 0},
        {"another wrong answer", 1, 3, 0, 0},
        {"closed", 1, -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GateRun t;
        GrownUpGate& gate = t.Open();
        EXPECT_FALSE(t.Shown("Gate/Panel"));
        gate.Ask(c.action);
        ASSERT_TRUE(gate.isOpen());
        EXPECT_TRUE(t.Shown("Gate/Panel"));
        // Read while the question is open, and kept for the late tap after it closes.
        const int right = gate.rightChoice();
        if (c.choiceOffset < 0) gate.Close();
        else gate.Answer((right + c.choiceOffset) % GrownUpGate::kChoices);
        EXPECT_FALSE(gate.isOpen());
        EXPECT_FALSE(t.Shown("Gate/Panel"));
        EXPECT_EQ(t.runs[0], c.firstRuns);
        EXPECT_EQ(t.runs[1], c.secondRuns);
        EXPECT_EQ(t.Shown("First"), c.firstRuns == 1) << "the scene's entries run with the listeners";
        EXPECT_EQ(t.Shown("Second"), c.secondRuns == 1);

        // Uses the right choice on purpose: a wrong one would run nothing even if the gate still
        // accepted answers.
        gate.Answer(right);  // a late tap on the closed panel
        EXPECT_TRUE(t.engine.log().Contains("GrownUpGate.Answer: no question is open; ignored"));
        EXPECT_EQ(t.runs[0] + t.runs[1], c.firstRuns + c.secondRuns);
    }
}

TEST(GrownUpGate, TheRightCaptionIsTheProductAndTheOthersAreDifferentNumbers) {
    GateRun t;
    GrownUpGate& gate = t.Open();
    const std::regex question(R"(Ask a grown-up: what is (\d) x (\d)\?)");
    std::set<std::string> asked;
    std::set<int> places;
    // Enough rounds for the checks after the loop: if the four places are drawn evenly and
    // independently, the chance that 60 rounds miss one is about 1 in 8 million.
    for (int round = 0; round < 60; ++round) {
        gate.Ask(0);
        // A named copy is needed because the match results point into this string.
        const std::string text = gate.Question->text;
        std::smatch m;
        ASSERT_TRUE(std::regex_match(text, m, question)) << text;
        asked.insert(text);
        places.insert(gate.rightChoice());
        EXPECT_EQ(t.Caption(gate.rightChoice()), std::to_string(std::stoi(m[1]) * std::stoi(m[2]))) << text;
        // A set drops repeats, so a full-sized set means that no two captions are equal.
        std::set<std::string> captions;
        for (int i = 0; i < GrownUpGate::kChoices; ++i) captions.insert(t.Caption(i));
        EXPECT_EQ(captions.size(), static_cast<size_t>(GrownUpGate::kChoices)) << text;
        gate.Close();
    }
    EXPECT_GT(asked.size(), 3u) << "the question changes";
    EXPECT_EQ(places.size(), static_cast<size_t>(GrownUpGate::kChoices)) << "the answer moves";
    EXPECT_EQ(t.runs[0] + t.runs[1], 0);
}

TEST(GrownUpGate, AskingAgainReplacesTheActionAndAskThenRunsItsCall) {
    GateRun t;
    GrownUpGate& gate = t.Open();
    gate.Ask(0);
    // Asks again without closing, so the first request is still pending when the second replaces
    // it.
    gate.Ask(1);
    gate.Answer(gate.rightChoice());
    EXPECT_EQ(t.runs[0], 0);
    EXPECT_EQ(t.runs[1], 1);

    int calls = 0;
    gate.AskThen([&] { ++calls; });
    gate.Answer(gate.rightChoice());
    // The second call is answered wrongly, two places off, so the count stays at 1.
    gate.AskThen([&] { ++calls; });
    gate.Answer((gate.rightChoice() + 2) % GrownUpGate::kChoices);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(t.runs[0] + t.runs[1], 1) << "the scene's actions are not run by a call";
}

TEST(GrownUpGate, BadRequestsOpenNothing) {
    struct Case {
        const char* name;
        void (*ask)(GrownUpGate&);
        const char* line;
    };
    // With two actions the valid indexes are 0 and 1, so -1 and 2 test both edges.
    const Case cases[] = {
        {"action -1", [](GrownUpGate& g) { g.Ask(-1); }, "GrownUpGate.Ask: there is no action -1 (the gate has 2)"},
        {"action 2", [](GrownUpGate& g) { g.Ask(2); }, "GrownUpGate.Ask: there is no action 2 (the gate has 2)"},
        {"no call", [](GrownUpGate& g) { g.AskThen(nullptr); }, "GrownUpGate.AskThen: nothing to run"},
        {"a caption missing",
         [](GrownUpGate& g) {
             // Leaves three captions for four choices, so Ask has to refuse although action 0
             // exists.
             g.Choices.pop_back();
             g.Ask(0);
         },
         "GrownUpGate: needs Panel, Question and 4 Choices; not opened"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh run for each case keeps the removed caption and the logged lines from reaching
        // another case.
        GateRun t;
        GrownUpGate& gate = t.Open();
        c.ask(gate);
        EXPECT_TRUE(t.engine.log().Contains(c.line));
        EXPECT_FALSE(gate.isOpen());
        EXPECT_FALSE(t.Shown("Gate/Panel"));
        // With nothing open, even an answer that happens to be right must not run an action.
        gate.Answer(0);
        EXPECT_EQ(t.runs[0] + t.runs[1], 0);
    }
}

}  // namespace
}  // namespace kh
