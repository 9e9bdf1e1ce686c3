// The dialogue box's operations and the typing routine.
#include "game/world/DialogueManager.h"

#include <string_view>
#include <utility>
#include "game/activities/ActionTrigger.h"
#include "game/activities/HumanoidBehavior.h"
#include "game/activities/UIManager.h"

#include "engine/base/Utf8.h"
#include "engine/scene/SceneObject.h"
#include "game/world/CameraManager.h"

namespace kh {

namespace {

constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";  // U+FFFD

}  // namespace

void DialogueManager::Reflect(TypeBuilder<DialogueManager>& t) {
    ReflectHub(t)
        .field("nameText", &DialogueManager::nameText)
        .field("dialogueText", &DialogueManager::dialogueText)
        .field("DialogueBoxAnimator", &DialogueManager::DialogueBoxAnimator)
        .field("Focus", &DialogueManager::Focus)
        .op("Init", &DialogueManager::Init)
        .op("DisplayNextSentence", &DialogueManager::DisplayNextSentence)
        .op("EndDialogue", &DialogueManager::EndDialogue)
        .op("Dialoging", &DialogueManager::Dialoging);
}

void DialogueManager::Init() {
    AllDialogues.clear();
    UI = Ref<UIManager>(UIManager::Instance(engine()));
    if (!UI) log().Error("DialogueManager: no UIManager; dialogues will not take the controls away");
}

void DialogueManager::StartDialogue(const Dialogues& dialogues) {
    if (!dialogues.Focus) {
        log().Error("There is No Focus For Dialogue");
        return;
    }
    BlendModeStart = dialogues.BlendModeStart;
    BlendModeEnd = dialogues.BlendModeEnd;
    m_Character = dialogues.Human;
    currentDialogue = dialogues;
    Focus = dialogues.Focus;
    filedOfView = dialogues.FiledOfview;
    defaultState = dialogues.AtEndDefaultState;

    Dialoging(true);

    HumanoidBehavior* speaker = m_Character.get();
    if (!speaker) log().Error("DialogueManager: the dialogue has no speaker (Human)");
    if (Text* name = nameText.get()) name->text = speaker ? speaker->CharacterName : std::string();

    // From our own copy: `d` may be the trigger's record, and the lines' events may replace it.
    AllDialogues.clear();
    for (const Dialogue& line : currentDialogue.dialogue) AllDialogues.push_back(line);

    if (CameraManager* cameras = CameraManager::Instance(engine())) cameras->BlendModeChange(BlendModeStart);
    else log().Error("DialogueManager: no CameraManager to blend into the dialogue with");

    DisplayNextSentence();
}

void DialogueManager::DisplayNextSentence() {
    // A second press after the end must not run the end list again.
    if (!isDialoging) {
        log().Info("DialogueManager: no dialogue open to continue");
        return;
    }
    if (AllDialogues.empty()) {
        if (defaultState) {
            if (HumanoidBehavior* speaker = m_Character.get()) speaker->SetDefaultState();
        }
        EndDialogue();
        return;
    }
    StopAllRoutines();
    // Taken off the queue first: the line's events may start another dialogue.
    Dialogue line = std::move(AllDialogues.front());
    AllDialogues.pop_front();
    StartRoutine(TypeSentence(line.sentences));
    if (line.Actions.table()) {
        if (ActionTrigger* action = line.Actions.get()) action->SetAction();
        else log().Error("DialogueManager: the line's action is gone: \"" + line.sentences + "\"");
    }
    line.TriggerEvents.Invoke();
}

void DialogueManager::EndDialogue() {
    // Scene data reaches this directly: ending a closed dialogue must not run its end list again.
    if (!isDialoging) {
        log().Info("DialogueManager: no dialogue open to end");
        return;
    }
    if (CameraManager* cameras = CameraManager::Instance(engine())) cameras->BlendModeChange(BlendModeEnd);
    else log().Error("DialogueManager: no CameraManager to blend out of the dialogue with");
    Dialoging(false);
    // A copy: the end list may start the next dialogue, which replaces currentDialogue.
    const EventList end = currentDialogue.DialogueEndEvent;
    end.Invoke();
}

void DialogueManager::Dialoging(bool open) {
    isDialoging = open;
    if (VirtualCamera* camera = Focus.get()) {
        camera->fieldOfView = filedOfView;
        camera->object().SetActive(open);
        camera->priority = open ? kOpenPriority : kClosedPriority;
    } else if (Focus.table()) {
        log().Error("DialogueManager: the dialogue camera is gone");
    }
    if (UIManager* ui = UI.get()) ui->Focus(open);
    else log().Error("DialogueManager: no UIManager to hand the controls to");
    if (Animator* box = DialogueBoxAnimator.get()) box->SetBool("IsOpen", open);
}

Routine DialogueManager::TypeSentence(std::string text) {
    if (Text* label = dialogueText.get()) {
        label->text.clear();
        label->text.reserve(text.size());
    }
    // One UTF-16 code unit a frame; a surrogate pair shows nothing on its first unit and the whole
    // character on its second, so the label never holds half a character.
    size_t i = 0;
    while (i < text.size()) {
        const Utf8Char decoded = DecodeUtf8(text, i);
        if (decoded.units() == 2) co_await NextFrame{};
        if (Text* label = dialogueText.get()) {
            if (decoded.valid) label->text.append(text, i, decoded.bytes);
            else label->text.append(kReplacementUtf8);
        }
        i += decoded.bytes;
        co_await NextFrame{};
    }
}

}  // namespace kh
