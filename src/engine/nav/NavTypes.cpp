// Registration of the navigation settings, agents and obstacles.
#include "engine/nav/NavTypes.h"

#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSettings.h"
#include "engine/reflect/TypeRegistrar.h"

namespace kh {

void NavTypes::Register(TypeRegistrar& r) {
    r.Add<NavMeshSettings, Component>();
    r.Add<NavMeshAgent, Component>();
    r.Add<NavMeshObstacle, Component>();
}

}  // namespace kh
