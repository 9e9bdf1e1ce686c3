// One question of a picture quiz: the question picture, the option pictures in button order, the right one.
#pragma once
#include <string>
#include <vector>

#include "engine/reflect/TypeRegistry.h"

namespace kh {

struct MPQuestions {
    std::string QuestionSprite;        // sprite name
    std::vector<std::string> Answers;  // sprite names, one a button
    int AnsIndex = 0;

    static void Reflect(TypeBuilder<MPQuestions>& t) {
        t.field("QuestionSprite", &MPQuestions::QuestionSprite)
            .field("Answers", &MPQuestions::Answers)
            .field("AnsIndex", &MPQuestions::AnsIndex);
    }
};

}  // namespace kh
