// A question a young child cannot answer, asked before anything that leaves the game (a store page, another
// app, a web page, an advert). The right answer runs the action the opener named; a wrong one only closes.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/reflect/EventList.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Text.h"

namespace kh {

// What one gated button does once a grown-up has answered.
struct GatedAction {
    std::string name;  // for log lines
    EventList onPassed;

    static void Reflect(TypeBuilder<GatedAction>& t);
};

class GrownUpGate : public Script {
public:
    static constexpr int kChoices = 4;

    Ref<SceneObject> Panel;          // shown while a question is asked
    Ref<Text> Question;              // gets the question
    std::vector<Ref<Text>> Choices;  // the captions of the answer buttons; button i calls Answer(i)
    std::vector<GatedAction> Actions;

    // Asks a question; the right answer runs Actions[action].onPassed once.
    void Ask(int action);
    // The same for an action only known at run time.
    void AskThen(std::function<void()> onPassed);
    // The answer button `choice` was pressed: runs the pending action when it is the right one; closes either way.
    void Answer(int choice);
    // Closes without running anything.
    void Close();

    // Hiding the panel (the back key does) closes the question too.
    bool isOpen() const;
    // The answer button holding the right answer while open, else -1.
    int rightChoice() const { return isOpen() ? rightChoice_ : -1; }

    static void Reflect(TypeBuilder<GrownUpGate>& t) {
        t.field("Panel", &GrownUpGate::Panel)
            .field("Question", &GrownUpGate::Question)
            .field("Choices", &GrownUpGate::Choices)
            .field("Actions", &GrownUpGate::Actions)
            .op("Ask", &GrownUpGate::Ask)
            .op("Answer", &GrownUpGate::Answer)
            .op("Close", &GrownUpGate::Close);
    }

private:
    // Picks a question, fills the panel and shows it. False (with an error line) when the panel is not wired.
    bool Open();

    int pendingAction_ = -1;
    std::function<void()> pendingCall_;
    int rightChoice_ = -1;
};

}  // namespace kh
