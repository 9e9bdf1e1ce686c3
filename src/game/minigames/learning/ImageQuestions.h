// The spelling quiz with UI pictures: as QuesManager, with the warning label as the wrong-answer
// marker and no failure path.
#pragma once
#include <string>
#include <vector>

#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"
#include "game/minigames/learning/PictureSpellingQuiz.h"

namespace kh {

// Gives PictureSpellingQuiz what differs in this variant: how many pictures there are, how one is
// switched on or off, and what marks a wrong answer. The answer checking, sounds and hints are
// inherited.
class ImageQuestions : public PictureSpellingQuiz {
public:
    std::vector<Ref<Image>> ArrayForImages;  // one active at a time

    // Inherited members are listed here as well, because LearningTypes registers this type
    // directly under Script, with no entry for PictureSpellingQuiz. A member left out would not be
    // registered for this type.
    static void Reflect(TypeBuilder<ImageQuestions>& t) {
        t.field("ArrayForImages", &ImageQuestions::ArrayForImages)
            .field("audioclips", &ImageQuestions::audioclips)
            .field("Images_Names", &ImageQuestions::Images_Names)
            .field("wrong", &ImageQuestions::wrong)
            .field("correct", &ImageQuestions::correct)
            .field("Source", &ImageQuestions::Source)
            .field("userAnswer", &ImageQuestions::userAnswer)
            .field("warningText", &ImageQuestions::warningText)
            .field("HintTxt", &ImageQuestions::HintTxt)
            .field("correctAns", &ImageQuestions::correctAns)
            .field("queTxtCount", &ImageQuestions::queTxtCount)
            .field("OnComplete", &ImageQuestions::OnComplete)
            .field("currentSprite", &ImageQuestions::currentSprite)
            .field("nextSprite", &ImageQuestions::nextSprite)
            .op("GetInput", &ImageQuestions::GetInput)
            .op("AudioChanger", &ImageQuestions::AudioChanger)
            .op("PlayAudio", &ImageQuestions::PlayAudio)
            .op("AnswerChecker", &ImageQuestions::AnswerChecker)
            .op("playSfx", &ImageQuestions::playSfx)
            .op("BoolCheck", &ImageQuestions::BoolCheck)
            .op("result", &ImageQuestions::result)
            .op("Hint", &ImageQuestions::Hint)
            .op("onComplete", &ImageQuestions::onComplete);
    }

protected:
    const char* QuizName() const override { return "ImageQuestions"; }
    // Unset entries count too: three entries with one of them empty still give 3, and ShowPicture
    // then shows nothing for the empty one. Valid indices run from 0 to this count less one.
    int PictureCount() const override { return static_cast<int>(ArrayForImages.size()); }
    void ShowPicture(int index, bool on) override;
    void ShowWrongMarker(bool on) override;
};

}  // namespace kh
