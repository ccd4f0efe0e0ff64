// Background music: the start sequence run by the main window's load step and the stop sequence
// run by the exit command, over the music library's functions.
#pragma once

#include "musiclib/midas.h"

#include <QString>

#include <cstdint>

namespace tavimo::music {

// The music library's functions, one virtual each, so the sequences can be run against a
// recording stand-in.
// The title of the box a module that does not load brings up.
inline constexpr char kMusicErrorTitle[] = "Music Init Error!";

class MidasApi {
public:
    virtual ~MidasApi() = default;

    virtual bool MIDASstartup() = 0;
    virtual bool MIDASinit() = 0;
    virtual bool MIDASstartBackgroundPlay(int32_t rate) = 0;
    virtual bool MIDASopenChannels(int32_t channels) = 0;
    virtual bool MIDASsetAmplification(int32_t amp) = 0;
    virtual int32_t MIDASloadModule(const char* fileName) = 0;
    virtual bool MIDASgetModuleInfo(int32_t module, MIDASmoduleInfo* info) = 0;
    virtual bool MIDASsetOption(int32_t option, int32_t value) = 0;
    virtual int32_t MIDASplayModule(int32_t module, int32_t loop) = 0;
    virtual bool MIDASstopModule(int32_t playHandle) = 0;
    virtual bool MIDASfreeModule(int32_t module) = 0;
    virtual bool MIDAScloseChannels() = 0;
    virtual bool MIDASstopBackgroundPlay() = 0;
    virtual bool MIDASclose() = 0;
};

// The one MidasApi over the real library.
MidasApi& realMidas();

class BackgroundMusic {
public:
    explicit BackgroundMusic(MidasApi& api);

    // Starts the library and the module "MENUDATA\MUSIC.DAT" below `currentFolder`; when the
    // module does not load, says so in a box and waits for it, then goes on without music.
    void start(const QString& currentFolder);
    // Stops the music and closes the library.
    void stop();

    // Greater than 0 while a module is loaded.
    int32_t moduleHandle() const { return moduleHandle_; }
    // Greater than 0 while the module plays.
    int32_t playbackHandle() const { return playbackHandle_; }
    const MIDASmoduleInfo& moduleInfo() const { return moduleInfo_; }

private:
    MidasApi& api_;
    int32_t moduleHandle_ = 0;
    int32_t playbackHandle_ = 0;
    MIDASmoduleInfo moduleInfo_{};
};

} // namespace tavimo::music
