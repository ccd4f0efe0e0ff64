// The background music's start and stop sequences.
#include "music/backgroundmusic.h"

#include "platform/dialogs.h"
#include "platform/paths.h"

#include <QByteArray>

namespace tavimo::music {

namespace {

class RealMidas final : public MidasApi {
public:
    bool MIDASstartup() override { return ::MIDASstartup(); }
    bool MIDASinit() override { return ::MIDASinit(); }
    bool MIDASstartBackgroundPlay(int32_t rate) override { return ::MIDASstartBackgroundPlay(rate); }
    bool MIDASopenChannels(int32_t channels) override { return ::MIDASopenChannels(channels); }
    bool MIDASsetAmplification(int32_t amp) override { return ::MIDASsetAmplification(amp); }
    int32_t MIDASloadModule(const char* fileName) override { return ::MIDASloadModule(fileName); }
    bool MIDASgetModuleInfo(int32_t module, MIDASmoduleInfo* info) override
    {
        return ::MIDASgetModuleInfo(module, info);
    }
    bool MIDASsetOption(int32_t option, int32_t value) override { return ::MIDASsetOption(option, value); }
    int32_t MIDASplayModule(int32_t module, int32_t loop) override { return ::MIDASplayModule(module, loop); }
    bool MIDASstopModule(int32_t playHandle) override { return ::MIDASstopModule(playHandle); }
    bool MIDASfreeModule(int32_t module) override { return ::MIDASfreeModule(module); }
    bool MIDAScloseChannels() override { return ::MIDAScloseChannels(); }
    bool MIDASstopBackgroundPlay() override { return ::MIDASstopBackgroundPlay(); }
    bool MIDASclose() override { return ::MIDASclose(); }
};

} // namespace

MidasApi& realMidas()
{
    static RealMidas midas;
    return midas;
}

BackgroundMusic::BackgroundMusic(MidasApi& api) : api_(api) {}

void BackgroundMusic::start(const QString& currentFolder)
{
    // The library's results up to the load are not looked at: without them there is simply no
    // music, and the menu works the same.
    api_.MIDASstartup();
    api_.MIDASinit();
    api_.MIDASstartBackgroundPlay(100);
    api_.MIDASopenChannels(50);
    api_.MIDASsetAmplification(300);

    const QString path = platform::resolvePath(currentFolder, QStringLiteral("MENUDATA\\MUSIC.DAT"));
    const QByteArray fileName = path.toLocal8Bit();
    moduleHandle_ = api_.MIDASloadModule(fileName.constData());
    if (moduleHandle_ == 0) {
        platform::dialogs().critical(QString::fromLatin1(kMusicErrorTitle),
                                     QStringLiteral("MENUDATA\\MUSIC.DAT\r\n"
                                                    "File not found, or file is no music file!\r\n"
                                                    "No Music available.."));
    }

    api_.MIDASgetModuleInfo(moduleHandle_, &moduleInfo_);
    api_.MIDASsetOption(MIDAS_OPTION_DITHER, 1);          // 11, 1
    api_.MIDASsetOption(MIDAS_OPTION_MIXING_QUALITY, 10); // 1, 10
    if (moduleHandle_ > 0)
        playbackHandle_ = api_.MIDASplayModule(moduleHandle_, -1);
}

void BackgroundMusic::stop()
{
    if (moduleHandle_ > 0) {
        if (playbackHandle_ > 0)
            api_.MIDASstopModule(playbackHandle_);
        playbackHandle_ = 0;
        if (moduleHandle_ > 0)
            api_.MIDASfreeModule(moduleHandle_);
        moduleHandle_ = 0;
    }
    api_.MIDAScloseChannels();
    api_.MIDASstopBackgroundPlay();
    api_.MIDASclose();
}

} // namespace tavimo::music
