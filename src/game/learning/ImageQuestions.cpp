// The spelling quiz with UI pictures.
#include "game/learning/ImageQuestions.h"

#include "engine/scene/Engine.h"
#include "game/learning/TypedAnswer.h"

namespace kh {

// An index outside the list or an empty entry is passed over quietly.
void ImageQuestions::ShowPicture(int index, bool on) {
    if (index < 0 || index >= static_cast<int>(ArrayForImages.size())) return;
    if (Image* picture = ArrayForImages[static_cast<size_t>(index)].get()) picture->object().SetActive(on);
}

// Only switches the current picture on; the others must already be off in the scene.
void ImageQuestions::OnStart() { ShowPicture(count, true); }

// Switching off drops a pending change of item; the same item can be answered again afterwards.
void ImageQuestions::OnDisable() { pending_ = false; }

// AnswerChecker compares this copy, not the field itself, so GetInput has to run after typing and
// before the check.
void ImageQuestions::GetInput() {
    if (userAnswer) answers = userAnswer->text;
}

void ImageQuestions::AudioChanger() {
    AudioSource* source = Source.get();
    if (!source || source->isPlaying()) return;  // a tap neither restarts nor queues the prompt
    if (count < 0 || count >= static_cast<int>(audioclips.size())) {
        log().Error("ImageQuestions on '" + object().Path() + "': no prompt for item " + std::to_string(count));
        return;
    }
    source->SetClip(audioclips[static_cast<size_t>(count)]);
    source->Play();
}

void ImageQuestions::PlayAudio(std::string clip) {
    if (AudioSource* source = Source.get()) {
        source->SetClip(clip);
        source->Play();
    }
}

void ImageQuestions::AnswerChecker() {
    // Without this a second submission during the one-second wait would start another
    // ThingsChanger and skip an item.
    if (pending_ || done_) return;
    if (count < 0 || count >= static_cast<int>(Images_Names.size())) {
        log().Error("ImageQuestions on '" + object().Path() + "': no expected name for item " + std::to_string(count));
        return;
    }
    const std::string& expected = Images_Names[static_cast<size_t>(count)];
    log().Info(std::to_string(count));
    log().Info(expected);
    if (MatchesPictureName(answers, expected)) {
        // Set before playSfx, which plays the right-answer sound only while isTrue holds.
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

void ImageQuestions::playSfx() {
    if (isTrue) PlayAudio(correct);
}

// A right answer moves the quiz on through result. A wrong one leaves count alone, so the same
// item can be tried again at once.
void ImageQuestions::BoolCheck(bool flag) {
    if (flag) {
        log().Info("thek");
        result();
        return;
    }
    PlayAudio(wrong);
    if (warningText) warningText->object().SetActive(true);
    StartRoutine(objectFalse());
}

void ImageQuestions::result() {
    if (queTxtCount) queTxtCount->text = std::to_string(count + 1);
    // count starts from zero: with 5 pictures, answering item 4 shows "5" in the counter and ends
    // the quiz.
    if (count + 1 == static_cast<int>(ArrayForImages.size())) {
        // Set before the listeners of OnComplete run, so a submission made from one of them is
        // ignored.
        done_ = true;
        onComplete();
        ShowPicture(count, false);
    } else {
        pending_ = true;
        StartRoutine(ThingsChanger());
    }
}

// count moves on only after the wait, so for that second Hint and the spoken prompt still belong
// to the item just answered. pending_ is released last, once the new item is in place.
Routine ImageQuestions::ThingsChanger() {
    co_await WaitSeconds{1};
    if (correctAns) correctAns->object().SetActive(false);
    if (userAnswer) userAnswer->SetText("");
    ShowPicture(count, false);
    ShowPicture(count + 1, true);
    ++count;
    pending_ = false;
}

Routine ImageQuestions::objectFalse() {
    co_await WaitSeconds{0.4f};
    if (warningText) warningText->object().SetActive(false);
}

void ImageQuestions::Hint() {
    if (count < 0 || count >= static_cast<int>(Images_Names.size())) return;
    if (RichText* hint = HintTxt.get()) {
        // The hint is the whole expected name, shown for 0.6 seconds.
        hint->text = Images_Names[static_cast<size_t>(count)];
        hint->object().SetActive(true);
        StartRoutine(hideHint());
    }
}

Routine ImageQuestions::hideHint() {
    co_await WaitSeconds{0.6f};
    if (HintTxt) HintTxt->object().SetActive(false);
}

void ImageQuestions::onComplete() {
    log().Info("Quiz Complete");
    OnComplete.Invoke();
}

}  // namespace kh
