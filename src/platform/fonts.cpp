#include "platform/fonts.h"

#include "platform/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>

#include <system_error>

#include <dlfcn.h>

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

FontConfigWarmUp::FontConfigWarmUp()
{
    // fontconfig comes with the toolkit's own libraries, so it is looked up rather than linked:
    // a second initialisation after this one returns at once, and two at the same time are safe.
    using Init = int (*)();
    const auto init = reinterpret_cast<Init>(::dlsym(RTLD_DEFAULT, "FcInit"));
    if (!init)
        return;
    try {
        m_thread = std::thread([init] { init(); });
    } catch (const std::system_error&) {
        // Only a head start: the toolkit reads the configuration itself when it needs it.
    }
}

FontConfigWarmUp::~FontConfigWarmUp()
{
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace tavimo::platform
