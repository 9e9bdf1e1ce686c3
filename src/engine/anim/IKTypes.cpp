// Registration of the IK solvers and the effector record.
#include "engine/anim/IKTypes.h"

#include "engine/anim/IK.h"
#include "engine/reflect/TypeRegistrar.h"

namespace kh {

void IKTypes::Register(TypeRegistrar& r) {
    r.Record<IKEffector>();
    r.Add<FullBodyIK, Component>();
    r.Add<HandPoser, Component>();
    r.Add<LookAtIK, Component>();
    r.Add<GrounderIK, Component>();
}

}  // namespace kh
