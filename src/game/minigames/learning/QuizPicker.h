// What the three sprite quizzes share: the class-wide list of shown questions, the draw of an unshown
// one, and the clearing of the button area before new buttons are cloned.
#pragma once
#include <algorithm>
#include <vector>

#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"

namespace kh {

// The questions a quiz class has shown this run, in the order shown. One list per class (the tag
// type), shared by every object of it. Questions are told apart by address only; the list never
// reads through them, so a list left over from a gone scene is harmless until the next run resets it.
template <class Tag, class Question>
struct ShownQuestions {
    std::vector<const Question*> AnsweredQuestions;

    bool Has(const Question* q) const {
        return std::find(AnsweredQuestions.begin(), AnsweredQuestions.end(), q) != AnsweredQuestions.end();
    }
};

// Draws indices from the engine's seeded source until one names an unshown question. The caller
// makes sure one is left: the draw has no other way out.
template <class Question, class Shown>
int DrawUnshown(Random& random, const std::vector<Question>& questions, const Shown& shown) {
    const int n = static_cast<int>(questions.size());
    for (;;) {
        const int i = random.Range(0, n);
        if (!shown.Has(&questions[static_cast<size_t>(i)])) return i;
    }
}

// Whether a question is left to show among `questions`.
template <class Question, class Shown>
bool AnyUnshown(const std::vector<Question>& questions, const Shown& shown) {
    for (const Question& q : questions)
        if (!shown.Has(&q)) return true;
    return false;
}

// Destroys every child of `area` at once, so the new buttons are children 0, 1, ... straight away.
inline void ClearButtonArea(Engine& engine, SceneObject& area) {
    const int count = area.childCount();
    for (int i = 0; i < count; ++i)
        if (SceneObject* first = area.GetChild(0)) engine.DestroyImmediate(first);
}

}  // namespace kh
