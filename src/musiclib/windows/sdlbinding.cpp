#include "musiclib/sdlbinding.h"

namespace tavimo::musiclib {

Sdl::Sdl()
    : SetHint(SDL_SetHint), InitSubSystem(SDL_InitSubSystem), QuitSubSystem(SDL_QuitSubSystem),
      GetNumAudioDevices(SDL_GetNumAudioDevices), OpenAudioDevice(SDL_OpenAudioDevice),
      PauseAudioDevice(SDL_PauseAudioDevice), CloseAudioDevice(SDL_CloseAudioDevice), TLSCleanup(SDL_TLSCleanup),
      loaded(true)
{}

} // namespace tavimo::musiclib
