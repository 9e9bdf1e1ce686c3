// The spelling quiz with UI pictures: as QuesManager, with the warning label as the wrong-answer
// marker and no failure path.
#pragma once
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/reflect/EventList.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RichText.h"

namespace kh {

class ImageQuestions : public Script {
public:
    std::vector<Ref<Image>> ArrayForImages;  // one active at a time
    std::vector<std::string> audioclips;     // the spoken prompt of each picture
    std::vector<std::string> Images_Names;   // the expected answers, lower case
    std::string wrong;
    std::string correct;
    Ref<AudioSource> Source;
    Ref<InputField> userAnswer;
    Ref<RichText> warningText;  // the wrong-answer marker, normally off
    Ref<RichText> HintTxt;
    Ref<RichText> correctAns;
    Ref<RichText> queTxtCount;
    EventList OnComplete;
    int count = 0;
    std::string answers;
    bool isTrue = false;
    Ref<SceneObject> currentSprite;  // kept for scene data; not used
    Ref<SceneObject> nextSprite;     // kept for scene data; not used

    void GetInput();
    void AudioChanger();
    void PlayAudio(std::string clip);
    void AnswerChecker();
    void playSfx();
    void BoolCheck(bool flag);
    void result();
    void Hint();
    void onComplete();

    void OnStart() override;
    void OnDisable() override;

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

private:
    Routine ThingsChanger();
    Routine objectFalse();
    Routine hideHint();
    void ShowPicture(int index, bool on);

    // Submissions are ignored while a right answer waits for its change of item and after the last.
    bool pending_ = false;
    bool done_ = false;
};

}  // namespace kh
