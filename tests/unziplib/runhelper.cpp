// One extraction run in a process of its own, for tests that kill a run part-way:
//   unziplib_run_helper ARCHIVE TARGET replace|keep
// prints, for every status record, the entry's name and the bytes done so far ("name|done"), one
// line each, as soon as the record is made.
#include "unziplib/extraction.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    using tavimo::unziplib::ExtractionSettings;
    if (argc != 4)
        return 2;
    ExtractionSettings settings;
    settings.archivePath = argv[1];
    settings.targetFolder = argv[2];
    settings.existingFiles = std::strcmp(argv[3], "replace") == 0 ? ExtractionSettings::ExistingFiles::Replace
                                                                  : ExtractionSettings::ExistingFiles::Keep;
    const std::atomic<bool> noAbort{false};
    const UnzipOutcome outcome =
        tavimo::unziplib::runExtraction(settings, noAbort, [](const QString& record, bool) {
            const QStringList fields = record.split(QLatin1Char('|'));
            if (fields.size() > 11)
                std::printf("%s|%s\n", qPrintable(fields.at(3)), qPrintable(fields.at(10)));
            std::fflush(stdout);
        });
    return outcome.result == UnzipOutcome::Result::Finished ? 0 : 1;
}
