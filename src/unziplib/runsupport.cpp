// Error texts and the end of a run, shared by both sides of an extraction.
#include "unziplib/runsupport.h"

#include <archive.h>
#include <archive_entry.h>

#include <sys/stat.h>

#include <cerrno>

namespace tavimo::unziplib {

void EntryFree::operator()(archive_entry* entry) const { archive_entry_free(entry); }

QString local(const std::string& text) { return QString::fromLocal8Bit(text.data(), qsizetype(text.size())); }

QString systemError(int error) { return qt_error_string(error); }

QString describe(archive* a)
{
    const char* message = archive_error_string(a);
    QString text = message ? QString::fromLocal8Bit(message).trimmed() : QStringLiteral("unknown error");
    // libarchive reports format and usage errors as EILSEQ and EINVAL, whose system texts
    // ("Invalid or incomplete multibyte or wide character") would mislead.
    const int error = archive_errno(a);
    if (error > 0 && error != EILSEQ && error != EINVAL) {
        const QString why = systemError(error);
        if (!text.contains(why))
            text += QStringLiteral(" (") + why + QLatin1Char(')');
    }
    return text;
}

bool pathExists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

UnzipOutcome endRun(StatusRecord& status, const RecordSink& sink, UnzipOutcome::Result result, const QString& reason)
{
    const bool finished = result == UnzipOutcome::Result::Finished;
    status.reason = reason;
    status.state = finished                                 ? RecordState::Finished
                   : result == UnzipOutcome::Result::Aborted ? RecordState::Aborted
                                                             : RecordState::Failed;
    sink(formatRecord(status), true);
    UnzipOutcome outcome;
    outcome.result = result;
    outcome.entry = finished ? QString() : status.entryName;
    outcome.reason = reason;
    return outcome;
}

}  // namespace tavimo::unziplib
