// What goes with one question or statement of a learning game: its picture and its spoken prompt.
#pragma once
#include <string>

#include "engine/reflect/TypeRegistry.h"

namespace kh {

struct PromptCard {
    std::string text;     // the question or statement exactly as the game shows it
    std::string picture;  // sprite name; "" keeps the picture as it is
    std::string prompt;   // sound clip, prompts/NAME

    static void Reflect(TypeBuilder<PromptCard>& t) {
        t.field("text", &PromptCard::text).field("picture", &PromptCard::picture).field("prompt", &PromptCard::prompt);
    }
};

}  // namespace kh
