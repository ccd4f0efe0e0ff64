// Path joining with case-insensitive lookup of components that do not exist as written.
#include "platform/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <climits>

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
    QString path = folder;
    // Once a component is missing, nothing below it can exist; and a component or a path longer
    // than the system opens names nothing either. A name of megabytes thus costs one pass over
    // it, not a listing of a folder per component.
    bool lookup = true;
    const QStringView rest(name);
    qsizetype start = 0;
    for (qsizetype i = 0; start <= rest.size(); ++i) {
        qsizetype end = start;
        while (end < rest.size() && rest[end] != u'\\' && rest[end] != u'/')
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
        if (!lookup || component == u"." || component == u"..")
            continue;
        if (QFile::encodeName(component.toString()).size() > NAME_MAX
            || QFile::encodeName(path).size() >= PATH_MAX) {
            lookup = false;
            continue;
        }
        if (QFileInfo::exists(path))
            continue;
        const QString match = matchIgnoringCase(path.left(parentSize), component.toString());
        if (match.isEmpty()) {
            lookup = false;
        } else {
            path.truncate(parentSize);
            path += match;
        }
    }
    return QDir::toNativeSeparators(path);
}

QString programFolder()
{
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
}

QString currentFolder()
{
    return QDir::toNativeSeparators(QDir::currentPath());
}

} // namespace tavimo::platform
