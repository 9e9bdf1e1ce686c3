// The spelling quiz: a picture, its spoken name on the speaker button, and a field to type the name
// into. Right answers move on after a second; wrong ones sound and flash the marker.
#pragma once
#include <string>
#include <vector>

#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "game/minigames/learning/PictureSpellingQuiz.h"

namespace kh {

// Ties the shared picture-quiz base to pictures that are separate scene objects. The base is told
// the quiz's name and picture count and has pictures and the wrong marker switched through the
// protected overrides, while this class holds the picture list, the marker and the wrong-answer
// event. Names used in Reflect but not declared here, such as audioclips and userAnswer, are
// inherited.
class QuesManager : public PictureSpellingQuiz {
public:
    std::vector<Ref<SceneObject>> ArrayForImages;  // one active at a time
    Ref<SceneObject> wrongImage;
    EventList OnWrong;

    void WrongAnswer();

    // Inherited members are listed here beside the class's own, since a pointer to a base member
    // converts to one of this class. The strings are the registered names, so renaming a C++
    // member need not change them.
    static void Reflect(TypeBuilder<QuesManager>& t) {
        t.field("ArrayForImages", &QuesManager::ArrayForImages)
            .field("audioclips", &QuesManager::audioclips)
            .field("Images_Names", &QuesManager::Images_Names)
            .field("wrong", &QuesManager::wrong)
            .field("correct", &QuesManager::correct)
            .field("Source", &QuesManager::Source)
            .field("wrongImage", &QuesManager::wrongImage)
            .field("userAnswer", &QuesManager::userAnswer)
            .field("warningText", &QuesManager::warningText)
            .field("HintTxt", &QuesManager::HintTxt)
            .field("correctAns", &QuesManager::correctAns)
            .field("queTxtCount", &QuesManager::queTxtCount)
            .field("OnComplete", &QuesManager::OnComplete)
            .field("OnWrong", &QuesManager::OnWrong)
            .field("currentSprite", &QuesManager::currentSprite)
            .field("nextSprite", &QuesManager::nextSprite)
            .op("GetInput", &QuesManager::GetInput)
            .op("AudioChanger", &QuesManager::AudioChanger)
            .op("PlayAudio", &QuesManager::PlayAudio)
            .op("AnswerChecker", &QuesManager::AnswerChecker)
            .op("playSfx", &QuesManager::playSfx)
            .op("BoolCheck", &QuesManager::BoolCheck)
            .op("result", &QuesManager::result)
            .op("Hint", &QuesManager::Hint)
            .op("onComplete", &QuesManager::onComplete)
            .op("WrongAnswer", &QuesManager::WrongAnswer);
    }

protected:
    const char* QuizName() const override { return "QuesManager"; }
    // Counts list entries, including references that point at nothing. Three entries give 3, so
    // valid indices run from 0 to 2; an empty list gives 0.
    int PictureCount() const override { return static_cast<int>(ArrayForImages.size()); }
    void ShowPicture(int index, bool on) override;
    void ShowWrongMarker(bool on) override;
};

}  // namespace kh
