// Shows the picture and speaks the prompt of whatever question a learning game puts up. It watches
// the true/false quiz's statement (Quiz) or else a question label (Label), and acts when that
// changes; Speak replays the prompt (the speaker button).
#pragma once
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Component.h"
#include "engine/ui/Image.h"
#include "engine/ui/RichText.h"
#include "game/minigames/learning/PromptCard.h"
#include "game/minigames/learning/QuestionManager.h"

namespace kh {

class QuestionPrompts : public Script {
public:
    Ref<QuestionManager> Quiz;
    Ref<RichText> Label;
    Ref<Image> Picture;
    Ref<AudioSource> Voice;
    std::vector<PromptCard> Cards;

    void Speak();
    // The card for `text`; null when the content has none.
    const PromptCard* CardFor(const std::string& text) const;

    void OnEnable() override;
    void OnFrame() override;

    static void Reflect(TypeBuilder<QuestionPrompts>& t) {
        t.field("Quiz", &QuestionPrompts::Quiz)
            .field("Label", &QuestionPrompts::Label)
            .field("Picture", &QuestionPrompts::Picture)
            .field("Voice", &QuestionPrompts::Voice)
            .field("Cards", &QuestionPrompts::Cards)
            .op("Speak", &QuestionPrompts::Speak);
    }

private:
    const std::string* Watched() const;

    std::string shown_;  // the text the card was last chosen for
    const PromptCard* card_ = nullptr;
};

}  // namespace kh
