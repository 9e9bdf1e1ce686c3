// The grown-ups' gate: a multiplication from a small table, its answer at a random place among three wrong ones.
#include "game/core/GrownUpGate.h"

#include <array>

namespace kh {

namespace {

// The product is not stored: Open computes a * b, so a new row needs only its two factors and
// three wrong answers that differ from the product.
struct GateQuestion {
    int a;
    int b;
    std::array<int, GrownUpGate::kChoices - 1> wrong;  // near misses, all different from a * b
};

// The array's length is deduced from the rows and Open draws its index from size(), so adding a
// row needs no other change.
constexpr std::array kQuestions{
    GateQuestion{7, 8, {54, 48, 63}}, GateQuestion{6, 7, {48, 36, 49}}, GateQuestion{8, 9, {63, 81, 64}},
    GateQuestion{9, 6, {56, 45, 63}}, GateQuestion{7, 9, {56, 72, 64}}, GateQuestion{6, 8, {42, 56, 46}},
    GateQuestion{8, 8, {56, 72, 62}}, GateQuestion{9, 7, {72, 54, 61}},
};

}  // namespace

void GatedAction::Reflect(TypeBuilder<GatedAction>& t) {
    t.field("name", &GatedAction::name).field("onPassed", &GatedAction::onPassed);
}

void GrownUpGate::Ask(int action) {
    if (action < 0 || static_cast<size_t>(action) >= Actions.size()) {
        log().Error("GrownUpGate.Ask: there is no action " + std::to_string(action) + " (the gate has " +
                    std::to_string(Actions.size()) + ")");
        return;
    }
    // The pending fields change only after Open succeeds. Open fails before it touches any state,
    // so a refused call leaves an earlier question and its action as they were.
    if (!Open()) return;
    // At most one of the two pending fields is set. Answer tries the call first, so one left over
    // from AskThen would run in place of this action.
    pendingCall_ = nullptr;
    pendingAction_ = action;
}

void GrownUpGate::AskThen(std::function<void()> onPassed) {
    if (!onPassed) {
        log().Error("GrownUpGate.AskThen: nothing to run");
        return;
    }
    if (!Open()) return;
    pendingAction_ = -1;
    pendingCall_ = std::move(onPassed);
}

bool GrownUpGate::Open() {
    SceneObject* panel = Panel.get();
    Text* question = Question.get();
    if (!panel || !question || Choices.size() != static_cast<size_t>(kChoices)) {
        log().Error("GrownUpGate: needs Panel, Question and " + std::to_string(kChoices) + " Choices; not opened");
        return false;
    }
    const GateQuestion& q =
        kQuestions[static_cast<size_t>(engine().random().Range(0, static_cast<int>(kQuestions.size())))];
    rightChoice_ = engine().random().Range(0, kChoices);
    question->text = "Ask a grown-up: what is " + std::to_string(q.a) + " x " + std::to_string(q.b) + "?";
    // Wrong answers are handed out in table order around the right one: for 7 x 8 with
    // rightChoice_ 2 the captions read 54, 48, 56, 63.
    size_t nextWrong = 0;
    for (int i = 0; i < kChoices; ++i) {
        Text* caption = Choices[static_cast<size_t>(i)].get();
        if (!caption) {
            log().Error("GrownUpGate: choice " + std::to_string(i) + " has no caption");
            continue;
        }
        caption->text = std::to_string(i == rightChoice_ ? q.a * q.b : q.wrong[nextWrong++]);
    }
    panel->SetActive(true);
    return true;
}

bool GrownUpGate::isOpen() const {
    const SceneObject* panel = Panel.get();
    return panel && panel->activeSelf() && (pendingAction_ >= 0 || static_cast<bool>(pendingCall_));
}

void GrownUpGate::Answer(int choice) {
    if (!isOpen()) {
        log().Warning("GrownUpGate.Answer: no question is open; ignored");
        return;
    }
    const bool right = choice == rightChoice_;
    // While open, rightChoice_ lies in 0 to 3, so a choice outside that range cannot match: it is
    // logged, then closes the gate like a wrong answer.
    if (choice < 0 || choice >= kChoices)
        log().Error("GrownUpGate.Answer: there is no choice " + std::to_string(choice));
    // Taken out before running: the action may open the gate again or unload the scene.
    const int action = pendingAction_;
    std::function<void()> call = std::move(pendingCall_);
    Close();
    if (!right) {
        log().Info("GrownUpGate: wrong answer; nothing done");
        return;
    }
    if (call) {
        // The index is checked again because Actions is public and may have become shorter since
        // Ask accepted it.
        call();
    } else if (action >= 0 && static_cast<size_t>(action) < Actions.size()) {
        log().Info("GrownUpGate: passed; " + Actions[static_cast<size_t>(action)].name);
        Actions[static_cast<size_t>(action)].onPassed.Invoke();
    }
}

void GrownUpGate::Close() {
    pendingAction_ = -1;
    pendingCall_ = nullptr;
    rightChoice_ = -1;
    if (SceneObject* panel = Panel.get()) panel->SetActive(false);
}

}  // namespace kh
