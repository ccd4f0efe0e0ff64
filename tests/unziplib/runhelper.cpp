// One extraction run in a process of its own, for tests that kill a run part-way:
//   unziplib_run_helper ARCHIVE TARGET replace|keep [STALL]
// prints, for every status record, the entry's name and the bytes done so far ("name|done"), one
// line each, as soon as the record is made. With STALL, the run stops for good at the first record
// of an entry under way once more than STALL bytes of the run are done, so that a test kills it
// there however fast the run would otherwise be.
#include "unziplib/extraction.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

int main(int argc, char** argv)
{
    using tavimo::unziplib::ExtractionSettings;
    if (argc != 4 && argc != 5)
        return 2;
    const long long stall = argc == 5 ? std::atoll(argv[4]) : -1;
    ExtractionSettings settings;
    settings.archivePath = argv[1];
    settings.targetFolder = argv[2];
    settings.existingFiles = std::strcmp(argv[3], "replace") == 0 ? ExtractionSettings::ExistingFiles::Replace
                                                                  : ExtractionSettings::ExistingFiles::Keep;
    const std::atomic<bool> noAbort{false};
    const UnzipOutcome outcome =
        tavimo::unziplib::runExtraction(settings, noAbort, [stall](const QString& record, bool) {
            const QStringList fields = record.split(QLatin1Char('|'));
            if (fields.size() > 11)
                std::printf("%s|%s\n", qPrintable(fields.at(3)), qPrintable(fields.at(10)));
            std::fflush(stdout);
            // The sink is called on the writing thread, with the entry's file open.
            if (stall >= 0 && fields.size() > 11 && fields.at(10).toLongLong() > stall &&
                fields.at(7) == QLatin1String("EXTRACTING"))
                for (;;)
                    ::pause();
        });
    return outcome.result == UnzipOutcome::Result::Finished ? 0 : 1;
}
