// The SDL functions the music output calls, bound once per process.
#pragma once

#include <SDL.h>

namespace tavimo::musiclib {

// On Linux, SDL and the sound-server libraries beneath it (some thirty) are loaded when the
// device is first opened, on the thread that opens it, instead of with the program: a window that
// must come up quickly does not wait for them. By the library's stable name, so a copy bundled
// beside the program is found through the program's own search path (a made disc carries the one
// the build found under this name).
// On Windows SDL is linked into the program, which has no sound-server libraries to wait for.
struct Sdl {
    decltype(&SDL_SetHint) SetHint = nullptr;
    decltype(&SDL_InitSubSystem) InitSubSystem = nullptr;
    decltype(&SDL_QuitSubSystem) QuitSubSystem = nullptr;
    decltype(&SDL_GetNumAudioDevices) GetNumAudioDevices = nullptr;
    decltype(&SDL_OpenAudioDevice) OpenAudioDevice = nullptr;
    decltype(&SDL_PauseAudioDevice) PauseAudioDevice = nullptr;
    decltype(&SDL_CloseAudioDevice) CloseAudioDevice = nullptr;
    decltype(&SDL_TLSCleanup) TLSCleanup = nullptr;
    bool loaded = false;

    Sdl();
};

} // namespace tavimo::musiclib
