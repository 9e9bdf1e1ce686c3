// The sums quiz: a question text, a field for the answer, typed exactly. Right answers move on after a
// second; wrong ones sound and flash the warning label.
#pragma once
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/reflect/EventList.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Component.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RichText.h"

namespace kh {

class MathsQuestion : public Script {
public:
    std::vector<std::string> Questions;
    std::vector<std::string> audioclips;  // kept for scene data; the quiz does not read it
    std::vector<std::string> Answers;     // compared character for character
    std::string wrong;
    std::string correct;
    Ref<AudioSource> Source;
    Ref<InputField> userAnswer;
    Ref<RichText> warningText;  // the wrong-answer marker, normally off
    Ref<RichText> HintTxt;
    Ref<RichText> correctAns;
    Ref<RichText> QueTxt;  // shows the first question from the scene; the quiz writes the rest
    Ref<RichText> queTxtCount;
    EventList OnComplete;
    int count = 0;
    std::string answers;
    bool isTrue = false;

    void GetInput();
    void PlayAudio(std::string clip);
    void AnswerChecker();
    void playSfx();
    void result();
    void Hint();
    void onComplete();

    void OnDisable() override;

    static void Reflect(TypeBuilder<MathsQuestion>& t) {
        t.field("Questions", &MathsQuestion::Questions)
            .field("audioclips", &MathsQuestion::audioclips)
            .field("Answers", &MathsQuestion::Answers)
            .field("wrong", &MathsQuestion::wrong)
            .field("correct", &MathsQuestion::correct)
            .field("Source", &MathsQuestion::Source)
            .field("userAnswer", &MathsQuestion::userAnswer)
            .field("warningText", &MathsQuestion::warningText)
            .field("HintTxt", &MathsQuestion::HintTxt)
            .field("correctAns", &MathsQuestion::correctAns)
            .field("QueTxt", &MathsQuestion::QueTxt)
            .field("queTxtCount", &MathsQuestion::queTxtCount)
            .field("OnComplete", &MathsQuestion::OnComplete)
            .op("GetInput", &MathsQuestion::GetInput)
            .op("PlayAudio", &MathsQuestion::PlayAudio)
            .op("AnswerChecker", &MathsQuestion::AnswerChecker)
            .op("playSfx", &MathsQuestion::playSfx)
            .op("result", &MathsQuestion::result)
            .op("Hint", &MathsQuestion::Hint)
            .op("onComplete", &MathsQuestion::onComplete);
    }

private:
    Routine ThingsChanger();
    Routine objectFalse();
    Routine hideHint();

    // Submissions are ignored while a right answer waits for its change of question and after the last.
    bool pending_ = false;
    bool done_ = false;
};

}  // namespace kh
