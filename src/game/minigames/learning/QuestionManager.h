// The true/false quiz: a statement typed out a character a frame, a true and a false button, 10
// points a right answer and a marker for 2 seconds on a wrong one. The statements still to ask are
// shared by every quiz of the engine and outlive the scene, so an abandoned run is picked up again.
#pragma once
#include <string>
#include <vector>

#include "engine/reflect/EventList.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Component.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/RichText.h"
#include "game/minigames/learning/Questions.h"

namespace kh {

class QuestionManager : public Script {
public:
    std::vector<Questions> questions;
    Ref<RichText> UserScoreText;
    Ref<SceneObject> wrongAnsImage;
    Questions currentQuestion;
    int score = 0;
    Ref<RichText> queText;
    std::string q_text;
    float timeBetweenQuestions = 4;
    EventList OnComplete;
    EventList onCorrect;
    EventList onWrong;

    // The class-wide pool; `made` is false until the first quiz fills it.
    struct Pool {
        std::vector<Questions> statements;
        bool made = false;
    };
    static Pool& unansweredQuestions(Engine& engine) { return engine.Statics<Pool>(); }

    void SetCurrentQuestion();
    void ShowText(std::string str);
    void UserSelectTrue();
    void UserSelectFalse();
    void Correct();
    void Wrong();
    void onComplete();

    void OnStart() override;

    static void Reflect(TypeBuilder<QuestionManager>& t) {
        t.field("questions", &QuestionManager::questions)
            .field("UserScoreText", &QuestionManager::UserScoreText)
            .field("wrongAnsImage", &QuestionManager::wrongAnsImage)
            .field("currentQuestion", &QuestionManager::currentQuestion)
            .field("score", &QuestionManager::score)
            .field("queText", &QuestionManager::queText)
            .field("q_text", &QuestionManager::q_text)
            .field("timeBetweenQuestions", &QuestionManager::timeBetweenQuestions)
            .field("OnComplete", &QuestionManager::OnComplete)
            .field("onCorrect", &QuestionManager::onCorrect)
            .field("onWrong", &QuestionManager::onWrong)
            .op("SetCurrentQuestion", &QuestionManager::SetCurrentQuestion)
            .op("ShowText", &QuestionManager::ShowText)
            .op("UserSelectTrue", &QuestionManager::UserSelectTrue)
            .op("UserSelectFalse", &QuestionManager::UserSelectFalse)
            .op("Correct", &QuestionManager::Correct)
            .op("Wrong", &QuestionManager::Wrong)
            .op("onComplete", &QuestionManager::onComplete);
    }

private:
    Routine TypeSentence(std::string str);
    Routine OffObjects();
    Routine ToNextQuestion();
    void AddScore();
    void ShowWrongMarker();

    RoutineHandle typing_{};
};

}  // namespace kh
