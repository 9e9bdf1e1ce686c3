// One question of the text quiz: the question, the options in button order, the right one.
#pragma once
#include <string>
#include <vector>

#include "engine/reflect/TypeRegistry.h"

namespace kh {

struct QueDataHolder {
    std::string QuestionText;
    std::vector<std::string> Answers;
    int AnsIndex = 0;

    static void Reflect(TypeBuilder<QueDataHolder>& t) {
        t.field("QuestionText", &QueDataHolder::QuestionText)
            .field("Answers", &QueDataHolder::Answers)
            .field("AnsIndex", &QueDataHolder::AnsIndex);
    }
};

}  // namespace kh
