// The spelling quiz.
#include "game/learning/QuesManager.h"

#include "engine/scene/Engine.h"
#include "game/learning/TypedAnswer.h"

namespace kh {

// Steps through a list of pictures, with count as the common index into pictures, prompts and
// expected names. GetInput copies the typed text into answers and AnswerChecker judges that copy,
// so GetInput has to run first. A match passes through BoolCheck to result, which ends the quiz or
// lets ThingsChanger move on; a mismatch leaves the item open for another try.
void QuesManager::ShowPicture(int index, bool on) {
    if (index < 0 || index >= static_cast<int>(ArrayForImages.size())) return;
    if (SceneObject* picture = ArrayForImages[static_cast<size_t>(index)].get()) picture->SetActive(on);
}

void QuesManager::OnStart() { ShowPicture(count, true); }

// Switching off drops a pending change of item; the same item can be answered again afterwards.
void QuesManager::OnDisable() { pending_ = false; }

void QuesManager::GetInput() {
    if (userAnswer) answers = userAnswer->text;
}

void QuesManager::AudioChanger() {
    AudioSource* source = Source.get();
    if (!source || source->isPlaying()) return;  // a tap neither restarts nor queues the prompt
    // Each list is checked against its own size, since prompts, names and pictures are filled in
    // separately and may differ in length.
    if (count < 0 || count >= static_cast<int>(audioclips.size())) {
        log().Error("QuesManager on '" + object().Path() + "': no prompt for item " + std::to_string(count));
        return;
    }
    source->SetClip(audioclips[static_cast<size_t>(count)]);
    source->Play();
}

// Does not test isPlaying as AudioChanger does, so the right or wrong sound starts even while a
// prompt is being spoken.
void QuesManager::PlayAudio(std::string clip) {
    if (AudioSource* source = Source.get()) {
        source->SetClip(clip);
        source->Play();
    }
}

void QuesManager::AnswerChecker() {
    if (pending_ || done_) return;
    if (count < 0 || count >= static_cast<int>(Images_Names.size())) {
        log().Error("QuesManager on '" + object().Path() + "': no expected name for item " + std::to_string(count));
        return;
    }
    const std::string& expected = Images_Names[static_cast<size_t>(count)];
    log().Info(std::to_string(count));
    log().Info(expected);
    if (MatchesPictureName(answers, expected)) {
        // Has to be set before playSfx, which stays silent while isTrue is false.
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

void QuesManager::playSfx() {
    if (isTrue) PlayAudio(correct);
}

void QuesManager::BoolCheck(bool flag) {
    if (flag) {
        log().Info("thek");
        result();
        return;
    }
    if (wrongImage) wrongImage->SetActive(true);
    PlayAudio(wrong);
    StartRoutine(objectFalse());
}

void QuesManager::result() {
    // count still points at the item just answered, so the label gives the number done: 1 after
    // item 0.
    if (queTxtCount) queTxtCount->text = std::to_string(count + 1);
    if (count + 1 == static_cast<int>(ArrayForImages.size())) {
        // Set ahead of the event, so an answer submitted by one of its handlers is ignored. count
        // stays on the last item: with 5 pictures it ends at 4.
        done_ = true;
        onComplete();
        ShowPicture(count, false);
    } else {
        pending_ = true;
        StartRoutine(ThingsChanger());
    }
}

Routine QuesManager::ThingsChanger() {
    co_await WaitSeconds{1};
    if (correctAns) correctAns->object().SetActive(false);
    if (userAnswer) userAnswer->SetText("");
    // Both calls need the old count: leaving item 2 hides picture 2 and shows picture 3, and only
    // then does count become 3.
    ShowPicture(count, false);
    ShowPicture(count + 1, true);
    ++count;
    pending_ = false;
}

Routine QuesManager::objectFalse() {
    co_await WaitSeconds{0.4f};
    if (wrongImage) wrongImage->SetActive(false);
}

void QuesManager::Hint() {
    if (count < 0 || count >= static_cast<int>(Images_Names.size())) return;
    if (RichText* hint = HintTxt.get()) {
        hint->text = Images_Names[static_cast<size_t>(count)];
        hint->object().SetActive(true);
        StartRoutine(hideHint());
    }
}

Routine QuesManager::hideHint() {
    co_await WaitSeconds{0.6f};
    if (HintTxt) HintTxt->object().SetActive(false);
}

void QuesManager::onComplete() {
    log().Info("Quiz Complete");
    OnComplete.Invoke();
}

void QuesManager::WrongAnswer() {
    log().Info("Quiz Complete");  // the same line as a win: the scene tells them apart by what it wires
    OnWrong.Invoke();
}

}  // namespace kh
