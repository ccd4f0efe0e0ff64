// Path joining with case-insensitive lookup of components that do not exist as written.
#include "platform/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStringList>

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
    bool lookup = true; // once a component is missing, nothing below it can exist
    QString rest = name;
    rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList components = rest.split(QLatin1Char('/'));
    for (qsizetype i = 0; i < components.size(); ++i) {
        const QString& component = components[i];
        if (!path.isEmpty() && !path.endsWith(sep))
            path += sep;
        if (component.isEmpty()) {
            // Keep empty components where they carry meaning (a leading "\" or a trailing one).
            if (i == 0 && path.isEmpty())
                path = sep;
            continue;
        }
        QString candidate = path + component;
        if (lookup && component != QLatin1String(".") && component != QLatin1String("..")
            && !QFileInfo::exists(candidate)) {
            const QString match = matchIgnoringCase(path, component);
            if (match.isEmpty())
                lookup = false;
            else
                candidate = path + match;
        }
        path = candidate;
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

QString discFolder(const QString& programFolder, const QString& currentFolder)
{
    const QString catalogue = QStringLiteral("MENUDATA\\MENUDATA.INI");
    if (QFileInfo(resolvePath(programFolder, catalogue)).isFile()
        || !QFileInfo(resolvePath(currentFolder, catalogue)).isFile())
        return programFolder;
    return currentFolder;
}

} // namespace tavimo::platform
