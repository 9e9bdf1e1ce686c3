// A plain text label on a UI object.
#pragma once
#include <string>

#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Graphic.h"

namespace kh {

class Text : public Graphic {
public:
    std::string text;
    int fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;

    // The text as drawn (rich text without its tags).
    virtual std::string DisplayText() const { return text; }

    static void Reflect(TypeBuilder<Text>& t) {
        t.field("text", &Text::text).field("fontSize", &Text::fontSize).field("alignment", &Text::alignment);
    }
};

}  // namespace kh
