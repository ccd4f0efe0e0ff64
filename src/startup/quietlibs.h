// Stand-ins for the two libraries that play nothing and write nothing: every call succeeds and a
// module loads as handle 1. For the disc checker, which builds the real windows but plays and
// unpacks nothing, and for tests, benchmarks and fuzz targets that need the same.
#pragma once

#include "music/backgroundmusic.h"
#include "unpack/unzipapi.h"

#include <cstdint>

namespace tavimo::startup {

class QuietMidas final : public music::MidasApi {
public:
    bool MIDASstartup() override { return true; }
    bool MIDASinit() override { return true; }
    bool MIDASstartBackgroundPlay(int32_t) override { return true; }
    bool MIDASopenChannels(int32_t) override { return true; }
    bool MIDASsetAmplification(int32_t) override { return true; }
    int32_t MIDASloadModule(const char*) override { return 1; }
    bool MIDASgetModuleInfo(int32_t, MIDASmoduleInfo*) override { return true; }
    bool MIDASsetOption(int32_t, int32_t) override { return true; }
    int32_t MIDASplayModule(int32_t, int32_t) override { return 1; }
    bool MIDASstopModule(int32_t) override { return true; }
    bool MIDASfreeModule(int32_t) override { return true; }
    bool MIDAScloseChannels() override { return true; }
    bool MIDASstopBackgroundPlay() override { return true; }
    bool MIDASclose() override { return true; }
};

class QuietUnzip final : public unpack::UnzipApi {
public:
    std::int16_t addUNZIP_ArchiveName(const QString&) override { return 0; }
    std::int16_t addUNZIP_RestoreStructure(std::int16_t) override { return 0; }
    std::int16_t addUNZIP_ExtractTo(const QString&) override { return 0; }
    std::int16_t addUNZIP_Overwrite(std::int16_t) override { return 0; }
    std::int16_t addUNZIP_SetWindowHandle(QObject*) override { return 0; }
    std::int32_t addUNZIP() override { return 0; }
    void addUNZIP_Abort(std::int16_t) override {}
    unpack::UnzipRunOutcome lastOutcome() override { return {}; }
};

} // namespace tavimo::startup
