// What the two spelling quizzes share: a picture, its spoken name on the speaker button, and a field
// to type the name into. Right answers move on after a second; wrong ones sound and flash a marker.
// Each quiz keeps its own picture list and marker, and lists every field in its own Reflect.
#pragma once
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/reflect/EventList.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RichText.h"

namespace kh {

class PictureSpellingQuiz : public Script {
public:
    std::vector<std::string> audioclips;    // the spoken prompt of each picture
    std::vector<std::string> Images_Names;  // the expected answers, lower case
    std::string wrong;
    std::string correct;
    Ref<AudioSource> Source;
    Ref<InputField> userAnswer;
    Ref<RichText> warningText;  // ImageQuestions' wrong-answer marker; QuesManager keeps it for scene data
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

protected:
    virtual const char* QuizName() const = 0;  // for log lines
    virtual int PictureCount() const = 0;
    virtual void ShowPicture(int index, bool on) = 0;
    virtual void ShowWrongMarker(bool on) = 0;

private:
    Routine ThingsChanger();
    Routine objectFalse();
    Routine hideHint();

    // Submissions are ignored while a right answer waits for its change of item and after the last.
    bool pending_ = false;
    bool done_ = false;
};

}  // namespace kh
