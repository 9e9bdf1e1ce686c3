// Registration of the sound manager, its handler and the music player.
#include "game/audio/SoundTypes.h"

#include "engine/reflect/TypeRegistrar.h"
#include "game/audio/AudioHandler.h"
#include "game/audio/AudioMNGR.h"
#include "game/audio/MusicPlayer.h"

namespace kh {

void SoundTypes::Register(TypeRegistrar& r) {
    r.Add<AudioMNGR, Script>();
    r.Add<AudioHandler, Script>();
    r.Add<MusicPlayer, Script>();
}

}  // namespace kh
