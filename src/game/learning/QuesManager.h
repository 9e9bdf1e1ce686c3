// The spelling quiz: a picture, its spoken name on the speaker button, and a field to type the name
// into. Right answers move on after a second; wrong ones sound and flash the marker.
#pragma once
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/reflect/EventList.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RichText.h"

namespace kh {

class QuesManager : public Script {
public:
    std::vector<Ref<SceneObject>> ArrayForImages;  // one active at a time
    std::vector<std::string> audioclips;           // the spoken prompt of each picture
    std::vector<std::string> Images_Names;         // the expected answers, lower case
    std::string wrong;
    std::string correct;
    Ref<AudioSource> Source;
    Ref<SceneObject> wrongImage;
    Ref<InputField> userAnswer;
    Ref<RichText> warningText;  // kept for scene data; this quiz does not use it
    Ref<RichText> HintTxt;
    Ref<RichText> correctAns;
    Ref<RichText> queTxtCount;
    EventList OnComplete;
    EventList OnWrong;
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
    void WrongAnswer();

    void OnStart() override;
    void OnDisable() override;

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
