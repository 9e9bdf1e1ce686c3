// Registration of AudioSource.
#include "engine/audio/AudioTypes.h"

#include "engine/audio/Audio.h"
#include "engine/reflect/TypeRegistrar.h"

namespace kh {

void AudioTypes::Register(TypeRegistrar& r) { r.Add<AudioSource, Component>(); }

}  // namespace kh
