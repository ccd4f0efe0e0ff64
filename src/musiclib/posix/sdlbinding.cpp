#include "musiclib/sdlbinding.h"

#include <dlfcn.h>

namespace tavimo::musiclib {

namespace {

template <typename Function>
bool find(void* library, Function& function, const char* name)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

} // namespace

Sdl::Sdl()
{
    // Never closed: SDL's threads and exit handlers may outlive any object of ours.
    void* library = dlopen(TAVIMO_SDL_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return;
    loaded = find(library, SetHint, "SDL_SetHint") && find(library, InitSubSystem, "SDL_InitSubSystem") &&
             find(library, QuitSubSystem, "SDL_QuitSubSystem") &&
             find(library, GetNumAudioDevices, "SDL_GetNumAudioDevices") &&
             find(library, OpenAudioDevice, "SDL_OpenAudioDevice") &&
             find(library, PauseAudioDevice, "SDL_PauseAudioDevice") &&
             find(library, CloseAudioDevice, "SDL_CloseAudioDevice") && find(library, TLSCleanup, "SDL_TLSCleanup");
}

} // namespace tavimo::musiclib
