// One statement of the true/false quiz.
#pragma once
#include <string>

#include "engine/reflect/TypeRegistry.h"

namespace kh {

struct Questions {
    std::string que;
    bool isTrue = false;

    bool operator==(const Questions&) const = default;

    static void Reflect(TypeBuilder<Questions>& t) {
        t.field("que", &Questions::que).field("isTrue", &Questions::isTrue);
    }
};

}  // namespace kh
