// The extraction run (the browser's OK command), the progress window's status display and its
// cancel command.
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/textfit.h"
#include "skin/formdirectory.h"
#include "unpack/browsefrm.h"
#include "unpack/statusrecord.h"
#include "unpack/unzipapi.h"
#include "unpack/unzipfrm.h"
#include "unziplib/addunzip.h" // the overwrite modes

#include <QFileInfo>

namespace tavimo::unpack {

namespace {

// Only a normal file counts: a folder, a hidden file or a device is no package archive.
bool isNormalFile(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && info.isFile() && !info.isHidden();
}

// Clears the guard however the library call is left.
class LibraryCallScope {
public:
    explicit LibraryCallScope(UnzipFrm& frm) : m_frm(frm) { m_frm.setLibraryCallActive(true); }
    ~LibraryCallScope() { m_frm.setLibraryCallActive(false); }
    LibraryCallScope(const LibraryCallScope&) = delete;
    LibraryCallScope& operator=(const LibraryCallScope&) = delete;

private:
    UnzipFrm& m_frm;
};

QString failureText(const QString& archive, const QString& folder, const UnzipRunOutcome& outcome)
{
    QString text = QStringLiteral("The extraction of %1 into %2 failed")
                       .arg(platform::nameAsText(archive), platform::nameAsText(folder));
    if (!outcome.entry.isEmpty())
        text += QStringLiteral(" at %1").arg(platform::nameAsText(outcome.entry));
    // The reason quotes names of the archive too.
    text += outcome.reason.isEmpty() ? QStringLiteral(".")
                                     : QStringLiteral(": %1.").arg(platform::nameAsText(outcome.reason));
    text += QStringLiteral("\n\nThe files extracted before the failure were kept.");
    return text;
}

// Where the files went; a run that had to read past a damaged directory says so on a line of its
// own, so that shortening a long folder name cannot cut that sentence.
QString finishedText(const UnzipRunOutcome& outcome, const QString& folder)
{
    const std::int64_t files = outcome.filesWritten;
    QString text =
        QStringLiteral("Unpacked %1 %2 into %3")
            .arg(files)
            .arg(files == 1 ? QStringLiteral("file") : QStringLiteral("files"), platform::nameAsText(folder));
    if (outcome.directoryRecovered)
        text += QStringLiteral("\nThe archive's directory was damaged, but all its entries were recovered.");
    return text;
}

enum class ExistingAnswer { Replace, Keep, Cancel };

// Asked once, before anything is written: a package unpacked into a folder that already holds
// files of the same names (the home folder, say) must not replace them without a word.
ExistingAnswer askAboutExistingFiles(std::int64_t existing, const QString& chosenFolder)
{
    const QString folder = platform::nameAsText(chosenFolder);
    QString text;
    if (existing == kUnzipCountUnknown)
        text = QStringLiteral("Files of this package may already exist in %1: the archive's directory is damaged, so "
                              "they cannot all be counted.")
                   .arg(folder);
    else if (existing <= 0)
        return ExistingAnswer::Replace; // nothing to replace, or the run will report the archive
    else
        text = existing == 1
                   ? QStringLiteral("1 file of this package already exists in %1.").arg(folder)
                   : QStringLiteral("%1 files of this package already exist in %2.").arg(existing).arg(folder);
    const int answer = platform::dialogs().question(
        QStringLiteral("Replace existing files?"),
        text + QStringLiteral("\n\nReplace them, keep the existing files (their entries are skipped), or cancel "
                              "and write nothing?"),
        {QStringLiteral("Replace"), QStringLiteral("Keep existing files"), QStringLiteral("Cancel")}, 1, 2);
    switch (answer) {
    case 0: return ExistingAnswer::Replace;
    case 1: return ExistingAnswer::Keep;
    default: return ExistingAnswer::Cancel;
    }
}

} // namespace

QString missingArchiveText(const QString& archivePath)
{
    return QStringLiteral("Error: Can't find ") + platform::nameAsText(archivePath);
}

void BrowseFrm::okCommand()
{
    // With a drive error the path labels hold the error's text, not a folder to extract into.
    if (driveError())
        return;

    UnzipFrm& unzipFrm = m_forms.as<UnzipFrm>(FormId::UnzipFrm);
    if (unzipFrm.libraryCallActive()) {
        // The cancelled run's library call is still below this handler and can only return once
        // the handlers above it have: closing the browser lets it.
        hide();
        m_forms.showMessage(QStringLiteral("The cancelled extraction is still stopping. Please try again."));
        return;
    }

    hide();

    const QString archive = platform::resolvePath(m_forms.baseFolder(), m_forms.packageFile());
    if (!isNormalFile(archive)) {
        m_forms.showMessage(missingArchiveText(archive));
        return;
    }

    const QString folder = DirPathLabel[0].caption();
    UnzipApi& unzip = *m_forms.services().unzip;
    unzip.addUNZIP_ArchiveName(archive);
    unzip.addUNZIP_RestoreStructure(-1);
    unzip.addUNZIP_ExtractTo(folder);

    // The last run's final record would show again at the first tick: full bars, its last entry.
    unzipFrm.Text1.setText(QString());
    unzipFrm.Picture3.setWidth(0);
    unzipFrm.Picture4.setWidth(0);
    unzipFrm.StatusLabel.setCaption(QStringLiteral("Please wait..."));
    unzipFrm.showModeless();
    unzipFrm.Timer1.setInterval(1);

    // Counting what the run would replace can take a read of the whole archive (one whose directory
    // is damaged): the progress window is up meanwhile, the guard holds and Cancel stops it.
    std::int64_t existing = 0;
    {
        LibraryCallScope scope(unzipFrm);
        existing = unzip.addUNZIP_CountExisting();
    }
    // The cancel command has lifted the guard and closed the window already.
    if (existing == kUnzipCountAborted || unzipFrm.Timer1.interval() == 0)
        return;
    std::int16_t overwrite = kUnzipReplaceExisting;
    if (existing > 0 || existing == kUnzipCountUnknown) {
        // The question comes alone: nothing runs while it waits for its answer.
        unzipFrm.hide();
        switch (askAboutExistingFiles(existing, folder)) {
        case ExistingAnswer::Replace: break;
        case ExistingAnswer::Keep: overwrite = kUnzipKeepExisting; break;
        case ExistingAnswer::Cancel: unzipFrm.Timer1.setInterval(0); return;
        }
        unzipFrm.showModeless();
    }

    UnzipRunOutcome outcome;
    {
        LibraryCallScope scope(unzipFrm);
        unzip.addUNZIP_Overwrite(overwrite);
        unzip.addUNZIP_SetWindowHandle(&unzipFrm.Text1);
        unzip.addUNZIP();
        outcome = unzip.lastOutcome();
    }

    unzipFrm.hide();
    unzipFrm.Timer1.setInterval(0);

    // A run that failed must not pass for a finished one.
    if (outcome.result == UnzipRunOutcome::Result::Failed)
        platform::dialogs().critical(QStringLiteral("Extraction failed"), failureText(archive, folder, outcome));
    else if (outcome.result == UnzipRunOutcome::Result::Finished)
        m_forms.showMessage(finishedText(outcome, folder));
}

void UnzipFrm::Timer1_Timer()
{
    const StatusApplication apply = parseStatusRecord(Text1.text());
    // The status names the entry, whose name in an archive can be 64 KB long; the label is laid
    // out at every tick.
    if (apply.statusText)
        StatusLabel.setCaption(
            platform::elideMiddle(platform::nameAsText(*apply.statusText), platform::kMaxLabelChars));
    if (apply.firstFillPercent)
        Picture3.setWidth(*apply.firstFillPercent * Picture1.Control::width() / 100.0);
    if (apply.secondTotalText)
        Text2.setText(*apply.secondTotalText);
    if (apply.secondFillPercent)
        Picture4.setWidth(*apply.secondFillPercent * Picture2.Control::width() / 100.0);
}

void UnzipFrm::cancelCommand()
{
    m_forms.services().unzip->addUNZIP_Abort(-1);
    Timer1.setInterval(0);
    Picture3.setWidth(0);
    Picture4.setWidth(0);
    hide();
}

} // namespace tavimo::unpack
