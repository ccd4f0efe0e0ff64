/*
 * Lists Windows drives and derives or labels their roots, written as a letter, a colon and a
 * backslash.
 */
#include "platform/drives.h"

#include <QDir>

#include <windows.h>

namespace tavimo::platform {

QStringList driveRoots()
{
    QStringList roots;
    const DWORD mask = ::GetLogicalDrives();
    for (int letter = 0; letter < 26; ++letter) {
        if (mask & (DWORD(1) << letter))
            roots << QStringLiteral("%1:\\").arg(QChar(u'A' + letter));
    }
    return roots;
}

QString systemDrive()
{
    wchar_t folder[MAX_PATH + 1] = {};
    const UINT length = ::GetWindowsDirectoryW(folder, MAX_PATH);
    // A failed call returns 0 and a network path has no colon here; both fall back to C:\.
    if (length >= 3 && folder[1] == L':')
        return QString::fromWCharArray(folder, 2) + QLatin1Char('\\');
    return QStringLiteral("C:\\");
}

QString driveOf(const QString& path)
{
    const QString native = QDir::toNativeSeparators(path);
    // Relative and network paths give an empty string; d:/games gives D:\.
    if (native.size() >= 2 && native[1] == u':' && native[0].isLetter())
        return native.left(2).toUpper() + QLatin1Char('\\');
    return QString();
}

QString driveLabel(const QString& root)
{
    wchar_t label[MAX_PATH + 1] = {};
    // A drive without a medium would otherwise put up the system's "insert a disk" box.
    const UINT mode = ::SetErrorMode(SEM_FAILCRITICALERRORS);
    const BOOL read = ::GetVolumeInformationW(reinterpret_cast<const wchar_t*>(root.utf16()), label, MAX_PATH, nullptr,
                                              nullptr, nullptr, nullptr, 0);
    ::SetErrorMode(mode);
    // An unreadable drive and an unlabelled one look the same.
    return read ? QString::fromWCharArray(label) : QString();
}

} // namespace tavimo::platform
