#include "platform/fonts.h"

#include "platform/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>

#include <algorithm>
#include <iterator>

namespace tavimo::platform {

QStringList loadDiscFonts(const QString& baseFolder)
{
    QStringList families;
    const QDir folder(resolvePath(baseFolder, QString::fromLatin1(kDiscFontFolder)));
    if (!folder.exists())
        return families;
    // The suffixes are compared here rather than given to QDir as name filters: those go through
    // a regular expression whose first use on a thread registers a thread exit handler, which
    // takes the dynamic loader's lock, and start-up runs this while the music's sound libraries
    // are being loaded under that lock.
    static const QString suffixes[] = {QStringLiteral("ttf"), QStringLiteral("otf"), QStringLiteral("ttc"),
                                       QStringLiteral("otc")};
    QDir scan(folder);
    scan.setFilter(QDir::Files | QDir::Readable);
    scan.setSorting(QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& file : scan.entryInfoList()) {
        const QString suffix = file.suffix();
        if (!file.isFile() || std::none_of(std::begin(suffixes), std::end(suffixes), [&](const QString& s) {
                return suffix.compare(s, Qt::CaseInsensitive) == 0;
            }))
            continue;
        const int id = QFontDatabase::addApplicationFont(file.filePath());
        if (id < 0)
            continue;
        for (const QString& family : QFontDatabase::applicationFontFamilies(id))
            if (!families.contains(family))
                families << family;
    }
    return families;
}

} // namespace tavimo::platform
