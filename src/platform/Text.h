// A plain text label on a UI object.
#pragma once
#include <string>

#include "platform/Component.h"
#include "platform/TypeRegistry.h"

namespace kh {

class Text : public Component {
public:
    std::string text;

    static void Reflect(TypeBuilder<Text>& t) { t.field("text", &Text::text); }
};

}  // namespace kh
