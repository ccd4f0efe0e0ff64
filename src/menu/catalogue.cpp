// The catalogue reader: fields, entries and the file.
#include "menu/catalogue.h"

#include "platform/budgets.h"
#include "platform/paths.h"
#include "platform/text.h"

#include <QDir>
#include <QFileInfo>

namespace tavimo::menu {

namespace {

bool isLineEnd(QChar c)
{
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

bool isSeparator(QChar c)
{
    return c == QLatin1Char(',') || isLineEnd(c);
}

} // namespace

bool FieldReader::skipLineEnd()
{
    if (atEnd() || !isLineEnd(m_text[m_pos]))
        return false;
    const bool cr = m_text[m_pos] == QLatin1Char('\r');
    ++m_pos;
    if (cr && !atEnd() && m_text[m_pos] == QLatin1Char('\n'))
        ++m_pos;
    return true;
}

bool FieldReader::read(QString& field)
{
    field.clear();
    m_unclosed = false;
    if (atEnd())
        return false;
    const qsizetype size = m_text.size();

    if (m_text[m_pos] == QLatin1Char('"')) {
        ++m_pos;
        for (;;) {
            const qsizetype close = m_text.indexOf(QLatin1Char('"'), m_pos);
            if (close < 0) {
                // Never closed: the rest of the file is the field.
                field += QStringView(m_text).mid(m_pos);
                m_pos = size;
                m_unclosed = true;
                return true;
            }
            field += QStringView(m_text).mid(m_pos, close - m_pos);
            m_pos = close + 1;
            if (m_pos < size && m_text[m_pos] == QLatin1Char('"')) {
                field += QLatin1Char('"');
                ++m_pos;
                continue;
            }
            break;
        }
    }

    // An unquoted field, or what follows a closing quote up to the separator.
    const qsizetype start = m_pos;
    while (m_pos < size && !isSeparator(m_text[m_pos]))
        ++m_pos;
    field += QStringView(m_text).mid(start, m_pos - start);

    if (m_pos < size && m_text[m_pos] == QLatin1Char(','))
        ++m_pos;
    else
        skipLineEnd();
    return true;
}

bool parseCatalogue(const QString& text, CatalogueLists& lists, QString& error, CatalogueTrace* trace)
{
    QStringList* const fields[] = {&lists.packages, &lists.infos, &lists.pictures, &lists.titles};
    FieldReader reader(text);
    QString field;
    const auto ended = [trace](CatalogueTrace::End end) {
        if (trace)
            trace->end = end;
    };
    // The end is tested only before an entry's first field; inside an entry it is an error.
    while (!reader.atEnd()) {
        for (QStringList* list : fields) {
            const qsizetype begin = reader.position();
            if (!reader.read(field)) {
                ended(CatalogueTrace::End::PastEnd);
                error = QString::fromLatin1(kInputPastEnd);
                return false;
            }
            if (trace)
                trace->fields.push_back({begin, reader.position(), reader.lastFieldUnclosed()});
            if (field.isEmpty()) {
                ended(CatalogueTrace::End::EmptyField);
                return true; // an empty field ends the catalogue quietly
            }
            if (list == fields[0] && lists.titles.size() >= platform::kMaxCatalogueEntries) {
                error = QStringLiteral("The catalogue has more than %1 entries, the most this menu lists")
                            .arg(platform::kMaxCatalogueEntries);
                return false;
            }
            list->append(field);
        }
    }
    ended(CatalogueTrace::End::TextEnd);
    return true;
}

bool readCatalogueFile(const QString& path, CatalogueLists& lists, QString& error)
{
    if (!QFileInfo(path).isFile()) {
        error = QString::fromLatin1(kFileNotFound);
        return false;
    }
    QByteArray bytes;
    if (!platform::readBoundedFile(path, platform::kMaxCatalogueBytes, bytes, error))
        return false;
    return parseCatalogue(platform::decodeDiscText(bytes), lists, error);
}

bool isArchivePackage(const QString& baseFolder, const QString& package)
{
    // Upper case maps each character on its own to one or more, so the last three of the whole
    // name in upper case come from its last few characters: a name of megabytes costs nothing.
    return (baseFolder + package).right(4).toUpper().right(3) == QLatin1String("ZIP");
}

QString packagePath(const QString& baseFolder, const QString& package)
{
    return platform::resolvePath(baseFolder, package);
}

QString executingText(const QString& baseFolder, const QString& package)
{
    // The name from the catalogue is split at either separator, so the line shows it with the
    // base folder's own separator rather than the catalogue's "\" beside a "/".
    QString name = package;
    name.replace(u'\\', u'/');
    return QStringLiteral("Executing ") + platform::nameAsText(baseFolder + QDir::toNativeSeparators(name));
}

QString infoErrorText(const QString& path, const QString& error)
{
    return QStringLiteral("Can't read the info file %1: %2")
        .arg(platform::nameAsText(path), platform::nameAsText(error));
}

QString pictureErrorText(const QString& path, const QString& error)
{
    return QStringLiteral("Can't load the picture file %1: %2")
        .arg(platform::nameAsText(path), platform::nameAsText(error));
}

} // namespace tavimo::menu
