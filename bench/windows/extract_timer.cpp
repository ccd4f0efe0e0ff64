// One extraction run through the layer, timed: the same source for the Linux program and, cross-
// built, for the Windows one, so wine_vs_linux.sh compares like with like.
//   extract_timer ARCHIVE TARGET      prints the run's wall time in milliseconds
#include "unziplib/extraction.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    tavimo::unziplib::ExtractionSettings settings;
    settings.archivePath = argv[1];
    settings.targetFolder = argv[2];
    settings.existingFiles = tavimo::unziplib::ExtractionSettings::ExistingFiles::Replace;
    const std::atomic<bool> noAbort{false};
    const auto start = std::chrono::steady_clock::now();
    const UnzipOutcome outcome = tavimo::unziplib::runExtraction(settings, noAbort, [](const QString&, bool) {});
    const auto elapsed = std::chrono::steady_clock::now() - start;
    if (outcome.result != UnzipOutcome::Result::Finished) {
        std::fprintf(stderr, "%s\n", qPrintable(outcome.reason));
        return 1;
    }
    std::printf("%lld\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()));
    return 0;
}
