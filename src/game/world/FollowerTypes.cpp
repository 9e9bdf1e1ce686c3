// Registration of the family followers, their placing, the hand IK switch and the animator-state bool setter.
#include "game/world/FollowerTypes.h"

#include "engine/anim/AnimatorController.h"
#include "engine/reflect/TypeRegistrar.h"
#include "game/world/AIController.h"
#include "game/world/NPCHandler.h"
#include "game/world/StateIK.h"
#include "game/world/m_AnimatorSetBool.h"

namespace kh {

void FollowerTypes::Register(TypeRegistrar& r) {
    r.Add<AIController, Script>();
    r.Add<NPCHandler, Script>();
    r.Add<StateIK, Script>();
    AddStateBehaviour<m_AnimatorSetBool>(r);
}

}  // namespace kh
