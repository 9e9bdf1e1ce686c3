// A rich-text label: `text` keeps markup such as <b>, <i>, <color=#hex> and <size=n>.
#pragma once
#include <string>
#include <string_view>

#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/RichTextParser.h"
#include "engine/ui/Text.h"

namespace kh {

class RichText : public Text {
public:
    // `text` without its tags. Only the tags above (and their closing forms) are markup; any other
    // '<' is kept as written.
    std::string PlainText() const { return StripTags(text); }
    std::string DisplayText() const override { return PlainText(); }

    static std::string StripTags(std::string_view marked) { return RichTextParser::VisibleText(marked); }
    static void Reflect(TypeBuilder<RichText>&) {}
};

}  // namespace kh
