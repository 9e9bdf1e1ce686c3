// Pictures and spoken prompts for the learning games' questions.
#include "game/minigames/learning/QuestionPrompts.h"

namespace kh {

namespace {
constexpr size_t kLongestText = 256;  // room kept so following the text never allocates
}

void QuestionPrompts::OnEnable() { shown_.reserve(kLongestText); }

const std::string* QuestionPrompts::Watched() const {
    if (QuestionManager* quiz = Quiz.get()) return &quiz->q_text;
    if (RichText* label = Label.get()) return &label->text;
    return nullptr;
}

const PromptCard* QuestionPrompts::CardFor(const std::string& text) const {
    for (const PromptCard& c : Cards)
        if (c.text == text) return &c;
    return nullptr;
}

// Compares one string a frame; the card is looked up only when the question changes.
void QuestionPrompts::OnFrame() {
    const std::string* text = Watched();
    if (!text || *text == shown_ || text->empty()) return;
    shown_.assign(*text);
    card_ = CardFor(shown_);
    if (!card_) {
        log().Error("QuestionPrompts on '" + object().Path() + "': no card for \"" + shown_ + "\"");
        return;
    }
    if (Image* picture = Picture.get(); picture && !card_->picture.empty()) picture->sprite = card_->picture;
    Speak();
}

void QuestionPrompts::Speak() {
    AudioSource* voice = Voice.get();
    if (!voice || !card_ || card_->prompt.empty()) return;
    voice->SetClip(card_->prompt);
    voice->Play();
}

}  // namespace kh
