#include "platform/drives.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

namespace tavimo::platform {

QStringList driveRoots()
{
    QStringList roots;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        // Containers bind single files into place; only a folder can be a drive.
        if (volume.isValid() && QFileInfo(volume.rootPath()).isDir())
            roots << volume.rootPath();
    }
    return roots;
}

QString systemDrive()
{
    return QDir::toNativeSeparators(QDir::rootPath());
}

QString driveOf(const QString& path)
{
    return QDir::toNativeSeparators(QStorageInfo(path).rootPath());
}

QString driveLabel(const QString& root)
{
    const QStorageInfo volume(root);
    return volume.rootPath() == QDir::fromNativeSeparators(root) ? volume.displayName() : QString();
}

} // namespace tavimo::platform
