// Registration of the sound manager and its handler.
#include "game/audio/SoundTypes.h"

#include "engine/reflect/TypeRegistrar.h"
#include "game/audio/AudioHandler.h"
#include "game/audio/AudioMNGR.h"

namespace kh {

void SoundTypes::Register(TypeRegistrar& r) {
    r.Add<AudioMNGR, Script>();
    r.Add<AudioHandler, Script>();
}

}  // namespace kh
