#include "platform/fonts.h"

#include "platform/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>

namespace tavimo::platform {

QStringList loadDiscFonts(const QString& baseFolder)
{
    QStringList families;
    const QDir folder(resolvePath(baseFolder, QString::fromLatin1(kDiscFontFolder)));
    if (!folder.exists())
        return families;
    const QStringList patterns = {QStringLiteral("*.ttf"), QStringLiteral("*.otf"), QStringLiteral("*.ttc"),
                                  QStringLiteral("*.otc")};
    QDir scan(folder);
    scan.setNameFilters(patterns);
    scan.setFilter(QDir::Files | QDir::Readable);
    scan.setSorting(QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& file : scan.entryInfoList()) {
        if (!file.isFile())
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
