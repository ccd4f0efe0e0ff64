// The new-folder window's commands.
#include "platform/dialogs.h"
#include "skin/formdirectory.h"
#include "unpack/browsefrm.h"
#include "unpack/makedirfrm.h"

#include <filesystem>
#include <system_error>

namespace tavimo::unpack {

namespace {

// Why `name` cannot name a folder inside another one; empty when it can. A separator in the name
// would reach into other folders (the extraction also reads "\" as one), and "." and ".." name
// folders that exist already.
QString nameProblem(const QString& name)
{
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QChar(0)))
        return QStringLiteral("A folder name cannot contain \\, / or a null character");
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("\"%1\" is not a name for a new folder").arg(name);
    return {};
}

// Makes the one folder `path` (its parent must exist); returns the system's reason on failure.
QString makeFolder(const QString& path)
{
    const std::filesystem::path native(path.toStdU16String());
    std::error_code error;
    if (std::filesystem::create_directory(native, error))
        return {};
    if (!error) // create_directory reports an existing folder as no error
        error = std::make_error_code(std::errc::file_exists);
    return QString::fromLocal8Bit(error.message());
}

} // namespace

void MakeDirFrm::okCommand()
{
    if (Text1.text().isEmpty())
        return;
    BrowseFrm& browser = m_forms.as<BrowseFrm>(FormId::BrowseFrm);
    const QString path = browser.DirPathLabel[0].caption() + Text1.text();

    QString reason = nameProblem(Text1.text());
    if (reason.isEmpty())
        reason = makeFolder(path);
    if (!reason.isEmpty()) {
        // The window stays open, so that the name can be corrected.
        platform::dialogs().critical(QStringLiteral("Cannot make folder"),
                                     QStringLiteral("The folder %1 could not be made: %2.").arg(path, reason));
        return;
    }

    browser.Dir1.setPath(path);
    browser.Dir1.refresh();
    hide();
}

void MakeDirFrm::cancelCommand()
{
    hide();
}

} // namespace tavimo::unpack
