// Path joining with case-insensitive lookup of components that do not exist as written.
#include "platform/paths.h"

#include "platform/disclibs.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <climits>

// Windows' file systems take 255 UTF-16 units a name; the menu's paths are long-path names there.
#ifndef NAME_MAX
#define NAME_MAX 255
#endif

namespace tavimo::platform {

QString nativeSeparator()
{
    return QString(QDir::separator());
}

QString withTrailingSeparator(const QString& folder)
{
    QString result = QDir::toNativeSeparators(folder);
    const QString sep = nativeSeparator();
    while (result.size() > 1 && result.endsWith(sep) && result.endsWith(sep + sep))
        result.chop(1);
    if (!result.endsWith(sep))
        result += sep;
    return result;
}

namespace {

// Finds the entry of `dir` whose name equals `component` ignoring case; empty when none does.
QString matchIgnoringCase(const QString& dir, const QString& component)
{
    QDir d(dir.isEmpty() ? QStringLiteral(".") : dir);
    const QStringList entries =
        d.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString& entry : entries) {
        if (entry.compare(component, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return {};
}

} // namespace

QString resolvePath(const QString& folder, const QString& name)
{
    const QString sep = nativeSeparator();
    const QStringView rest(name);
    const auto isSeparator = [](QChar c) { return c == u'\\' || c == u'/'; };
    QString path = folder;
    // Once a component is missing, nothing below it can exist; and a component or a path longer
    // than the system opens names nothing either. The rest of the name from `from` on is then
    // joined as text, a run of separators making one, as the loop below would: a name of
    // megabytes costs one pass over it, not a folder listing per component.
    const auto joinRest = [&](qsizetype from) {
        qsizetype size = path.size();
        path.resize(size + rest.size() - from);
        QChar* out = path.data();
        for (qsizetype c = from; c < rest.size(); ++c) {
            if (!isSeparator(rest[c]))
                out[size++] = rest[c];
            else if (size == 0 || out[size - 1] != sep[0])
                out[size++] = sep[0];
        }
        path.truncate(size);
        return QDir::toNativeSeparators(path);
    };
    qsizetype start = 0;
    for (qsizetype i = 0; start <= rest.size(); ++i) {
        qsizetype end = start;
        while (end < rest.size() && !isSeparator(rest[end]))
            ++end;
        const QStringView component = rest.sliced(start, end - start);
        start = end + 1;
        if (!path.isEmpty() && !path.endsWith(sep))
            path += sep;
        if (component.isEmpty()) {
            // Keep empty components where they carry meaning (a leading "\" or a trailing one).
            if (i == 0 && path.isEmpty())
                path = sep;
            continue;
        }
        const qsizetype parentSize = path.size();
        path += component;
        if (component == u"." || component == u"..")
            continue;
        if (QFile::encodeName(component.toString()).size() > NAME_MAX || QFile::encodeName(path).size() >= PATH_MAX)
            return joinRest(end);
        if (QFileInfo::exists(path))
            continue;
        const QString match = matchIgnoringCase(path.left(parentSize), component.toString());
        if (match.isEmpty())
            return joinRest(end);
        path.truncate(parentSize);
        path += match;
    }
    return QDir::toNativeSeparators(path);
}

QString programFolder()
{
    return QDir::toNativeSeparators(runningProgramFolder());
}

QString currentFolder()
{
    return QDir::toNativeSeparators(QDir::currentPath());
}

QString discFolder(const QString& programFolder, const QString& currentFolder)
{
    const QString catalogue = QStringLiteral("MENUDATA\\MENUDATA.INI");
    if (QFileInfo(resolvePath(programFolder, catalogue)).isFile() ||
        !QFileInfo(resolvePath(currentFolder, catalogue)).isFile())
        return programFolder;
    return currentFolder;
}

} // namespace tavimo::platform
