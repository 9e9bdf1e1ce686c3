// Registration of ParticleSystem.
#include "engine/render/ParticleTypes.h"

#include "engine/reflect/TypeRegistrar.h"
#include "engine/render/ParticleSystem.h"

namespace kh {

// Hands ParticleSystem to the registrar with Component as its base.
void ParticleTypes::Register(TypeRegistrar& r) { r.Add<ParticleSystem, Component>(); }

}  // namespace kh
