// The spelling quiz's turn of play, shared by its two scene types.
#include "game/minigames/learning/PictureSpellingQuiz.h"

#include "engine/scene/Engine.h"
#include "game/minigames/learning/TypedAnswer.h"

namespace kh {

void PictureSpellingQuiz::OnStart() { ShowPicture(count, true); }

// Switching off drops a pending change of item; the same item can be answered again afterwards.
void PictureSpellingQuiz::OnDisable() { pending_ = false; }

// AnswerChecker judges the copy in answers, not the field itself, so this has to run after typing
// and before the check.
void PictureSpellingQuiz::GetInput() {
    if (userAnswer) answers = userAnswer->text;
}

void PictureSpellingQuiz::AudioChanger() {
    AudioSource* source = Source.get();
    if (!source || source->isPlaying()) return;  // a tap neither restarts nor queues the prompt
    // count indexes the prompts, the expected names and the pictures alike, so the three lists
    // must keep the same order.
    if (count < 0 || count >= static_cast<int>(audioclips.size())) {
        log().Error(std::string(QuizName()) + " on '" + object().Path() + "': no prompt for item " +
                    std::to_string(count));
        return;
    }
    source->SetClip(audioclips[static_cast<size_t>(count)]);
    source->Play();
}

// Unlike AudioChanger, does not ask whether the source is already playing: a verdict sound does
// not give way to a prompt.
void PictureSpellingQuiz::PlayAudio(std::string clip) {
    if (AudioSource* source = Source.get()) {
        source->SetClip(clip);
        source->Play();
    }
}

void PictureSpellingQuiz::AnswerChecker() {
    if (pending_ || done_) return;
    if (count < 0 || count >= static_cast<int>(Images_Names.size())) {
        log().Error(std::string(QuizName()) + " on '" + object().Path() + "': no expected name for item " +
                    std::to_string(count));
        return;
    }
    const std::string& expected = Images_Names[static_cast<size_t>(count)];
    log().Info(std::to_string(count));
    log().Info(expected);
    if (MatchesPictureName(answers, expected)) {
        // Set before playSfx, which plays nothing while isTrue is false.
        isTrue = true;
        playSfx();
        BoolCheck(true);
        log().Info(std::to_string(count));
    } else {
        log().Info("Ghalat");
        isTrue = false;
        BoolCheck(false);
    }
}

void PictureSpellingQuiz::playSfx() {
    if (isTrue) PlayAudio(correct);
}

void PictureSpellingQuiz::BoolCheck(bool flag) {
    if (flag) {
        log().Info("thek");
        result();
        return;
    }
    // A wrong answer leaves count and pending_ as they are, so the same item can be tried again at
    // once, even with the marker still up.
    ShowWrongMarker(true);
    PlayAudio(wrong);
    StartRoutine(objectFalse());
}

void PictureSpellingQuiz::result() {
    // count starts at 0, so the first right answer shows 1.
    if (queTxtCount) queTxtCount->text = std::to_string(count + 1);
    // The number of pictures, not of names, decides the end: with 5 pictures, a right answer at
    // count 4 finishes the quiz. done_ goes up before the event, so an answer submitted from it is
    // ignored.
    if (count + 1 == PictureCount()) {
        done_ = true;
        onComplete();
        ShowPicture(count, false);
    } else {
        // Raised before the routine starts, since the routine is what lowers it; a second
        // submission in between would advance count twice.
        pending_ = true;
        StartRoutine(ThingsChanger());
    }
}

Routine PictureSpellingQuiz::ThingsChanger() {
    co_await WaitSeconds{1};
    if (correctAns) correctAns->object().SetActive(false);
    if (userAnswer) userAnswer->SetText("");
    // Both calls work from the old count, so the increment comes after them. At count 2, picture 2
    // goes off, picture 3 comes on and count becomes 3.
    ShowPicture(count, false);
    ShowPicture(count + 1, true);
    ++count;
    pending_ = false;
}

Routine PictureSpellingQuiz::objectFalse() {
    co_await WaitSeconds{0.4f};
    ShowWrongMarker(false);
}

// Shows the whole expected name for 0.6 seconds. It changes neither count nor the typed answer,
// and an item without a name gives no hint.
void PictureSpellingQuiz::Hint() {
    if (count < 0 || count >= static_cast<int>(Images_Names.size())) return;
    if (RichText* hint = HintTxt.get()) {
        hint->text = Images_Names[static_cast<size_t>(count)];
        hint->object().SetActive(true);
        StartRoutine(hideHint());
    }
}

Routine PictureSpellingQuiz::hideHint() {
    co_await WaitSeconds{0.6f};
    if (HintTxt) HintTxt->object().SetActive(false);
}

void PictureSpellingQuiz::onComplete() {
    log().Info("Quiz Complete");
    OnComplete.Invoke();
}

}  // namespace kh
