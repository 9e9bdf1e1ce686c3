// Character actions and the characters that perform them.
#include "game/activities/ActionTrigger.h"

#include "game/activities/HumanoidBehavior.h"
#include "game/world/StateIK.h"

namespace kh {

// Starts and ends character actions. A trigger hands its action name to a HumanoidBehavior, which
// ends the trigger it held before and then drives the Animator. The trigger also switches hand IK,
// fires its start and end events, and can hold the performer at a target for a short time through
// tick updates.
void ActionTrigger::Reflect(TypeBuilder<ActionTrigger>& t) {
    t.field("ActionToPerform", &ActionTrigger::ActionToPerform)
        .field("Behavior", &ActionTrigger::Behavior)
        .field("TeleportPosition", &ActionTrigger::TeleportPosition)
        .field("PositionSet", &ActionTrigger::PositionSet)
        .field("Ik", &ActionTrigger::Ik)
        .field("OnActionStart", &ActionTrigger::OnActionStart)
        .field("OnActionEnd", &ActionTrigger::OnActionEnd)
        .op("SetAction", &ActionTrigger::SetAction)
        .op("StopAction", &ActionTrigger::StopAction)
        .op("SetDefaultState", &ActionTrigger::SetDefaultState);
}

void ActionTrigger::SetAction() {
    // Resetting both restarts the hold in full, even when an earlier one is still registered for
    // ticks.
    PositionSet = false;
    timer = 0;
    if (HumanoidBehavior* performer = Behavior.get()) performer->SetAction(ActionToPerform, this);
    else log().Error("ActionTrigger '" + object().Path() + "' has no Behavior to perform '" + ActionToPerform + "'");
    // Must follow the performer's SetAction: that call stops the previous trigger, which turns its
    // IK off, and both triggers may share one StateIK.
    if (StateIK* hands = Ik.get()) hands->SetIk(true);
    if (TeleportPosition) AddUpdate();
    OnActionStart.Invoke();
}

// HumanoidBehavior passes true when another action takes over, so the Animator's flag is left
// alone while IK and the end events are still handled.
void ActionTrigger::StopAction(bool OnlyEvents) {
    if (!OnlyEvents)
        if (HumanoidBehavior* performer = Behavior.get()) performer->StopAction();
    if (StateIK* hands = Ik.get()) hands->SetIk(false);
    OnActionEnd.Invoke();
}

void ActionTrigger::AddUpdate() {
    if (!registered_) registered_ = JoinTickUpdate(*this);
}

void ActionTrigger::RemoveUpdate() {
    if (!registered_) return;
    LeaveTickUpdate(*this);
    registered_ = false;
}

// Places the performer again on every tick until the time is up. With a limit of 0.05 and ticks of
// 0.02, the timer reads 0.02, 0.04, 0.06, so it is placed three times.
void ActionTrigger::TickUpdate() {
    if (PositionSet) return;
    HumanoidBehavior* performer = Behavior.get();
    SceneObject* at = TeleportPosition.get();
    if (performer && at)
        performer->object().transform().SetPositionAndRotation(at->transform().position(), at->transform().rotation());
    timer += engine().time().deltaTime;
    if (timer >= positionSetTimer) {
        PositionSet = true;
        RemoveUpdate();
    }
}

void HumanoidBehavior::Reflect(TypeBuilder<HumanoidBehavior>& t) {
    t.field("CharacterName", &HumanoidBehavior::CharacterName)
        .field("DefaultAction", &HumanoidBehavior::DefaultAction)
        .op("Init", &HumanoidBehavior::Init)
        .op("SetDefaultState", &HumanoidBehavior::SetDefaultState)
        .op("StopAction", &HumanoidBehavior::StopAction);
}

void HumanoidBehavior::Init() {
    m_Animator = Ref<Animator>(object().GetComponent<Animator>());
    SetDefaultState();
}

void HumanoidBehavior::SetDefaultState() {
    if (ActionTrigger* fallback = DefaultAction.get()) fallback->SetAction();
}

void HumanoidBehavior::SetAction(const std::string& action, ActionTrigger* trigger) {
    // Actions whose lists start each other in a circle would otherwise recurse until the stack runs out.
    if (startDepth_ >= kMaxStartDepth) {
        log().Error("HumanoidBehavior '" + object().Path() + "': actions start each other in a loop; '" + action +
                    "' not started");
        return;
    }
    // Counted only around the end list, since nested starts arise there.
    ++startDepth_;
    // The previous action's end list runs; its animation is simply replaced. The slot is emptied first,
    // so an end list that starts another action (back to the default) does not end this one again.
    ActionTrigger* previous = CurrentTrigger.get();
    CurrentTrigger = Ref<ActionTrigger>();
    if (previous) previous->StopAction(true);
    --startDepth_;
    // Set after the end list has run, so the requested action wins over one started from that
    // list.
    ActionPerforming = action;
    CurrentTrigger = Ref<ActionTrigger>(trigger);
    if (Animator* animator = m_Animator ? m_Animator.get() : object().GetComponent<Animator>()) {
        animator->CrossFadeInFixedTime(action, 0.1f);
        animator->SetBool("Action", true);
    }
}

// Lowers the flag only; end events come from ActionTrigger::StopAction.
void HumanoidBehavior::StopAction() {
    if (Animator* animator = m_Animator ? m_Animator.get() : object().GetComponent<Animator>())
        animator->SetBool("Action", false);
}

}  // namespace kh
