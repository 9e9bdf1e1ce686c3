// The missing-letter quiz.
#include "game/minigames/learning/MissingLetters.h"

#include <algorithm>

#include "engine/scene/Engine.h"
#include "engine/ui/LayoutGroup.h"

namespace kh {

// Child k of AnswerImages belongs to question k, so randQue picks the completed picture. The
// reference is emptied first, so a missing child leaves no picture rather than the last
// question's.
void MissingLetters::QuestionDrawn() {
    AnswerImg = nullptr;
    if (AnswerImages) {
        if (SceneObject* child = AnswerImages->GetChild(randQue)) AnswerImg = Ref<SceneObject>(child);
        else
            log().Error("MissingLetters on '" + object().Path() + "': AnswerImages has no child " +
                        std::to_string(randQue));
    }
    if (Image* image = QueImage.get()) image->object().SetActive(true);
    // RightPicked switches the layout off for the flight; the new row of buttons needs it on
    // again.
    if (ButtonArea)
        if (auto* layout = ButtonArea->GetComponent<HorizontalLayoutGroup>()) layout->SetEnabled(true);
}

void MissingLetters::RightPicked(int i) {
    SceneObject* button = ButtonArea ? ButtonArea->GetChild(i) : nullptr;
    selectedButton = Ref<SceneObject>(button);
    flyingRect_ = Ref<UIRect>(button ? button->GetComponent<UIRect>() : nullptr);
    destinationRect_ = Ref<UIRect>(DestinationPoint ? DestinationPoint->GetComponent<UIRect>() : nullptr);
    if (button) {
        if (SceneObject* first = button->GetChild(0)) first->SetActive(false);
    }
    // A running layout group would keep setting the picked button back into its row while Fly
    // moves it.
    if (ButtonArea)
        if (auto* layout = ButtonArea->GetComponent<HorizontalLayoutGroup>()) layout->SetEnabled(false);
    if (SceneObject* bubble = BubbleParticle.get(); bubble && button) {
        UIRect* at = flyingRect_.get();
        UIRect* bubbleRect = bubble->GetComponent<UIRect>();
        // Moves the bubble by the gap between the two centres: with the button at x = 250 and the
        // bubble at 100, it adds 150.
        if (at && bubbleRect)
            bubbleRect->anchoredPosition += at->CanvasRect().center() - bubbleRect->CanvasRect().center();
        else bubble->transform().SetPosition(button->transform().position());
        bubble->SetActive(true);
    }
}

Routine MissingLetters::ActiveAnswerImage() {
    co_await WaitSeconds{2};
    // Ends the flight. After two seconds at 1.5 a second, only about 5% of the distance and size
    // is left.
    moveObject = false;
    if (AnswerImg) AnswerImg->SetActive(true);
}

Routine MissingLetters::ShowNextQuestion() {
    co_await WaitSeconds{5};
    // Hidden before the next question is set, because QuestionDrawn replaces the reference and
    // this picture would then stay on.
    if (AnswerImg) AnswerImg->SetActive(false);
    SetCurrentQuestion();
}

void MissingLetters::OnFrame() {
    if (moveObject) Fly(engine().time().deltaTime);
}

// Each frame covers 1.5 x frame time of what is left, so the letter slows as it lands and shrinks
// toward nothing on the way.
void MissingLetters::Fly(float dt) {
    SceneObject* button = selectedButton.get();
    SceneObject* destination = DestinationPoint.get();
    if (!button || !destination) return;
    // A frame of 0.02 s covers 3% of what is left. The clamp matters for frames longer than 2/3 s,
    // which would otherwise overshoot the gap and turn the scale negative.
    const float t = std::clamp(dt * 1.5f, 0.0f, 1.0f);
    UIRect* from = flyingRect_.get();
    UIRect* to = destinationRect_.get();
    if (from && to) {
        from->anchoredPosition += (to->CanvasRect().center() - from->CanvasRect().center()) * t;
    } else {
        const Vec3 p = button->transform().position();
        button->transform().SetPosition(p + (destination->transform().position() - p) * t);
    }
    button->transform().SetLocalScale(button->transform().localScale() * (1 - t));
}

}  // namespace kh
