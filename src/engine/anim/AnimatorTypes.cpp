// Registration of the animator and its bone mapping record.
#include "engine/anim/AnimatorTypes.h"

#include "engine/anim/Animator.h"
#include "engine/reflect/TypeRegistrar.h"

namespace kh {

void AnimatorTypes::Register(TypeRegistrar& r) {
    r.Record<AnimatorBoneMapping>();
    r.Add<Animator, Component>();
}

}  // namespace kh
