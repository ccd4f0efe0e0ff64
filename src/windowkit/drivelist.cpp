// The list of mounted file systems.
#include "windowkit/controls.h"

#include "windowkit/controllook.h"
#include "windowkit/systemtext.h"

#include "platform/drives.h"
#include "platform/text.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFileInfo>
#include <QSignalBlocker>
#include <QStorageInfo>

#include <algorithm>

namespace tavimo::windowkit {

// Keeps the chosen root in m_drive, apart from the combo box's own index, which is rebuilt
// whenever the list is. A pick by the user and setDrive() both store the new root and emit
// changed(), but only if it differs from the old one. refreshDrives() reads the roots from
// m_volumeSource, refills the box silently and finds m_drive again among the items. ready() asks
// the file system afresh, since a listed root may be gone.
DriveList::DriveList(QWidget* parent, const QString& name)
    : PointerStop(parent), Control(this, ControlKind::DriveList, name, -1), m_volumeSource(platform::driveRoots)
{
    refreshDrives();
    // activated comes only from a user's choice, so setCurrentIndex() elsewhere in this class
    // never runs this handler.
    connect(this, &QComboBox::activated, this, [this](int i) {
        const QString root = itemData(i).toString();
        if (root != m_drive) {
            m_drive = root;
            emit changed();
        }
    });
}

void DriveList::setVolumeSource(std::function<QStringList()> source)
{
    // Calling an empty std::function throws, so an empty source falls back to the platform's list.
    m_volumeSource = source ? std::move(source) : std::function<QStringList()>(platform::driveRoots);
    refreshDrives();
}

void DriveList::refreshDrives()
{
    // clear(), addItem() and setCurrentIndex() all move the current index; listeners must not take
    // that for a new choice.
    const QSignalBlocker blocker(this);
    QStringList roots;
    for (const QString& root : m_volumeSource()) {
        const QString native = QDir::toNativeSeparators(root);
        if (!roots.contains(native))
            roots << native;
    }
    const QString system = platform::systemDrive();
    // Taken out before sorting and put back in front, the system drive comes first and once, even
    // if the source left it out.
    roots.removeAll(system);
    platform::sortNames(roots, Qt::CaseSensitive);
    roots.prepend(system);
    // The chosen drive stays listed even when it went away, so that the list still shows it.
    if (!m_drive.isEmpty() && !roots.contains(m_drive))
        roots << m_drive;
    clear();
    for (const QString& root : roots) {
        const QString label = platform::driveLabel(root);
        // A label is shown only if it adds something: /media/usb labelled "usb" stays as it is,
        // labelled "Backup" it reads "/media/usb [Backup]".
        const bool named = !label.isEmpty() && label != root && label != QDir(root).dirName();
        addItem(named ? QStringLiteral("%1 [%2]").arg(root, label) : root, root);
    }
    if (!m_drive.isEmpty())
        setCurrentIndex(findData(m_drive));
}

bool DriveList::setDrive(const QString& root, QString* error)
{
    const QString native = QDir::toNativeSeparators(root);
    int i = findData(native);
    if (i < 0) {
        // The root may have been mounted since the last fill, so one refresh comes before giving
        // up; on failure m_drive stays unchanged.
        refreshDrives();
        i = findData(native);
    }
    if (i < 0) {
        if (error)
            *error = errorText(std::errc::no_such_device);
        return false;
    }
    setCurrentIndex(i);
    if (native != m_drive) {
        m_drive = native;
        emit changed();
    }
    return true;
}

bool DriveList::ready(QString* error) const
{
    const QString root = QDir::fromNativeSeparators(m_drive);
    QStorageInfo volume(root);
    // QStorageInfo answers for the file system that holds the folder: once a medium is
    // unmounted, that is the one its mount point lies on.
    if (m_drive.isEmpty() || !volume.isValid() || QDir::cleanPath(volume.rootPath()) != QDir::cleanPath(root)) {
        if (error)
            *error = errorText(std::errc::no_such_device);
        return false;
    }
    // The volume is there but cannot be used yet, hence a different error from a missing one.
    if (!volume.isReady()) {
        if (error)
            *error = errorText(std::errc::device_or_resource_busy);
        return false;
    }
    return true;
}

void DriveList::showPopup()
{
    refreshDrives();
    QComboBox::showPopup();
}

void DriveList::applyLook()
{
    Control::applyLook();
    setRole(this, QPalette::Text, m_foreColor);
    setRole(this, QPalette::ButtonText, m_foreColor);
    setRole(this, QPalette::Base, m_backColor);
    setRole(this, QPalette::Button, m_backColor);
    // The pop-up list is a window of its own that inherits nothing: it gets the same look.
    QAbstractItemView* popup = view();
    popup->setFont(font());
    setRole(popup, QPalette::Text, m_foreColor);
    setRole(popup, QPalette::Base, m_backColor);
    setRole(popup, QPalette::Window, m_backColor);
    // The view sits in a container frame whose edges would otherwise keep the default colours.
    if (QWidget* frame = popup->parentWidget()) {
        setRole(frame, QPalette::Window, m_backColor);
        setRole(frame, QPalette::Base, m_backColor);
    }
}

} // namespace tavimo::windowkit
