// The drives the folder browser offers, as the system names them.
#pragma once

#include <QString>
#include <QStringList>

namespace tavimo::platform {

// The roots of the drives there are now, in no particular order: Windows' drive letters ("C:\",
// "D:\"); elsewhere the mount points of the mounted file systems that are folders ("/",
// "/media/disc").
QStringList driveRoots();

// The drive listed first and used when no other can be: the system drive on Windows ("C:\" as
// a rule), the root folder elsewhere.
QString systemDrive();

// The drive root that holds `path`: "D:\" for "D:\Games\x" on Windows; elsewhere the mount point
// of the file system that holds it. Empty when there is none.
QString driveOf(const QString& path);

// The label of the drive at `root` ("DATA"), empty when it has none or cannot be read.
QString driveLabel(const QString& root);

} // namespace tavimo::platform
