// The true/false quiz.
#include "game/minigames/learning/QuestionManager.h"

#include <algorithm>

#include "engine/base/Utf8.h"
#include "engine/scene/Engine.h"

namespace kh {

namespace {
constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";  // U+FFFD
}

void QuestionManager::OnStart() {
    Pool& pool = unansweredQuestions(engine());
    if (!pool.made || pool.statements.empty()) {
        pool.statements = questions;
        pool.made = true;
    }
    if (pool.statements.empty()) {
        log().Error("QuestionManager on '" + object().Path() + "': no statements to ask (questions is empty)");
        return;
    }
    SetCurrentQuestion();
}

void QuestionManager::SetCurrentQuestion() {
    Pool& pool = unansweredQuestions(engine());
    if (pool.statements.empty()) {
        log().Error("QuestionManager on '" + object().Path() + "': the pool is empty; nothing to ask");
        return;
    }
    const int i = engine().random().Range(0, static_cast<int>(pool.statements.size()));
    currentQuestion = pool.statements[static_cast<size_t>(i)];
    q_text = currentQuestion.que;
    ShowText(q_text);
}

void QuestionManager::ShowText(std::string str) {
    // A new text replaces one still being typed rather than interleaving with it.
    if (typing_) StopRoutine(typing_);
    typing_ = StartRoutine(TypeSentence(std::move(str)));
}

// One UTF-16 code unit a frame; a surrogate pair shows nothing on its first unit and the whole
// character on its second, so the label never holds half a character.
Routine QuestionManager::TypeSentence(std::string str) {
    if (RichText* label = queText.get()) {
        label->text.clear();
        label->text.reserve(str.size());
    }
    size_t i = 0;
    while (i < str.size()) {
        const Utf8Char decoded = DecodeUtf8(str, i);
        if (decoded.units() == 2) co_await NextFrame{};
        if (RichText* label = queText.get()) {
            if (decoded.valid) label->text.append(str, i, decoded.bytes);
            else label->text.append(kReplacementUtf8);
        }
        i += decoded.bytes;
        if (i < str.size()) co_await NextFrame{};
    }
}

void QuestionManager::AddScore() {
    log().Info("Correct");
    score += 10;
    if (RichText* label = UserScoreText.get()) label->text = std::to_string(score);
}

void QuestionManager::ShowWrongMarker() {
    Wrong();
    if (wrongAnsImage) wrongAnsImage->SetActive(true);
    StartRoutine(OffObjects());
    log().Info("Wrong");
}

void QuestionManager::UserSelectTrue() {
    if (currentQuestion.isTrue) {
        AddScore();
        Correct();
    } else {
        ShowWrongMarker();  // the statement is used up all the same
    }
    StartRoutine(ToNextQuestion());
}

void QuestionManager::UserSelectFalse() {
    if (currentQuestion.isTrue) {
        ShowWrongMarker();  // the same statement stays up to be answered again
        return;
    }
    AddScore();
    StartRoutine(ToNextQuestion());
    Correct();
}

void QuestionManager::Correct() {
    log().Info("CorrectAns");
    onCorrect.Invoke();
}

void QuestionManager::Wrong() {
    log().Info("wrongAns");
    onWrong.Invoke();
}

Routine QuestionManager::OffObjects() {
    co_await WaitSeconds{2};
    if (wrongAnsImage) wrongAnsImage->SetActive(false);
}

Routine QuestionManager::ToNextQuestion() {
    std::vector<Questions>& pool = unansweredQuestions(engine()).statements;
    // A second answer to the same statement finds it gone already and removes nothing more.
    if (auto it = std::find(pool.begin(), pool.end(), currentQuestion); it != pool.end()) pool.erase(it);
    co_await WaitSeconds{timeBetweenQuestions};
    if (unansweredQuestions(engine()).statements.empty()) {
        onComplete();
        if (UserScoreText) UserScoreText->object().SetActive(true);
    } else {
        SetCurrentQuestion();
    }
}

void QuestionManager::onComplete() {
    log().Info("Quiz Complete");
    OnComplete.Invoke();
}

}  // namespace kh
