// The browser's commands: load step, drive and folder changes, cancel and new folder.
#include "platform/paths.h"
#include "skin/formdirectory.h"
#include "unpack/browsefrm.h"
#include "unpack/makedirfrm.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

namespace tavimo::unpack {

namespace {

QString systemRoot()
{
    return QDir::toNativeSeparators(QDir::rootPath());
}

// The user's home folder, where an ordinary user may write; empty when there is none.
QString homeFolder()
{
    const QString home = QDir::homePath();
    if (home.isEmpty() || QDir(home).isRoot() || !QFileInfo(home).isDir())
        return QString();
    return QDir::toNativeSeparators(QDir(home).canonicalPath());
}

} // namespace

void BrowseFrm::Form_Load()
{
    // The browser opens on the file system of the home folder, in the home folder: the root
    // folder, which an ordinary user cannot write to, only when there is no home.
    const QString home = homeFolder();
    const QString drive = home.isEmpty() ? systemRoot() : QDir::toNativeSeparators(QStorageInfo(home).rootPath());
    // Each step may fail (no such drive); the next one runs regardless.
    if (!Drive1.setDrive(drive))
        Drive1.setDrive(systemRoot());
    if (home.isEmpty() || !Dir1.setPath(home))
        Dir1.setPath(systemRoot());
    // Whatever the steps achieved, the labels show where the directory list stands.
    showFolder();
}

void BrowseFrm::Drive1_Change()
{
    QString error;
    if (!Drive1.ready(&error) || !Dir1.setPath(Drive1.drive(), &error)) {
        Dir1.setVisible(false);
        DirPathLabel.setCaption(error);
        return;
    }
    showFolder();
    Dir1.setVisible(true);
}

void BrowseFrm::Dir1_Change()
{
    showFolder();
}

void BrowseFrm::showFolder()
{
    // The folder keeps the letter case the file system gives it: where names are told apart by
    // case, another case would name another folder.
    DirPathLabel.setCaption(platform::withTrailingSeparator(Dir1.path()));
}

bool BrowseFrm::driveError() const
{
    // Only the drive change handler hides the directory list, and only for a drive error.
    return !Dir1.visible();
}

void BrowseFrm::cancelCommand()
{
    hide();
}

void BrowseFrm::newFolderCommand()
{
    if (driveError())
        return;
    m_forms.form(FormId::MakeDirFrm).showModal();
}

} // namespace tavimo::unpack
