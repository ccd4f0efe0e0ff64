// The catalogue and what its entries name: how far the menu reads it and why it stops there,
// then each entry's package, info file and picture.
#include "check/checker.h"
#include "check/menustate.h"

#include "menu/catalogue.h"
#include "menu/mainfrm.h"
#include "platform/budgets.h"
#include "platform/paths.h"
#include "platform/pictures.h"
#include "platform/programs.h"
#include "platform/text.h"
#include "unpack/browsefrm.h"
#include "unziplib/extraction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QHash>
#include <QRawFont>
#include <QRegularExpression>
#include <QStringDecoder>

#include <atomic>

namespace tavimo::check {

namespace {

const char* const kFieldNames[] = {"package file", "info file", "picture file", "title"};

// The 1-based line of each offset into the text (CR, CR LF and LF end a line).
class LineIndex {
public:
    explicit LineIndex(const QString& text)
    {
        m_starts.push_back(0);
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            if (text[i] == u'\r' || text[i] == u'\n')
                m_starts.push_back(i + 1);
        }
    }
    int line(qsizetype offset) const
    {
        const auto it = std::upper_bound(m_starts.begin(), m_starts.end(), offset);
        return int(it - m_starts.begin());
    }

private:
    std::vector<qsizetype> m_starts;
};

bool onlyFiller(QStringView text)
{
    for (QChar c : text) {
        if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n' && c != QChar(0x1A))
            return false;
    }
    return true;
}

QString describeFiller(QStringView text)
{
    if (text.contains(QChar(0x1A)))
        return QStringLiteral("the end-of-file character (Ctrl-Z, 0x1A)");
    if (text.contains(u'\t'))
        return QStringLiteral("a tab");
    return QStringLiteral("a blank");
}

// The path as the menu opens it, and whether it exists only because letter case was ignored.
struct Resolved {
    QString path;
    bool exists = false;
    bool byCase = false;
};

Resolved resolve(const QString& base, const QString& name)
{
    Resolved r;
    r.path = platform::resolvePath(base, name);
    const QFileInfo info(r.path);
    r.exists = info.exists();
    QString literal = name;
    literal.replace(u'\\', u'/');
    r.byCase = r.exists && !QFileInfo::exists(QDir(base).filePath(literal));
    return r;
}

void noteCase(const QString& disc, const QString& catalogue, int line, const QString& name, const Resolved& r,
              Report& report)
{
    if (r.byCase)
        report.note(catalogue, line,
                    QStringLiteral("%1 is found only because letter case is ignored (on the disc: %2); fine for "
                                   "this menu, but the disc depends on it")
                        .arg(code(name), code(discRelative(disc, r.path))));
}

// The first character of `text` that neither a standard system's fonts (Latin, Greek, Cyrillic,
// punctuation, symbols, box drawing: what DejaVu and Liberation hold) nor one of the disc's own
// fonts has, as "`X` (U+XXXX)"; empty when every one is covered. Such a character shows as a box.
QString uncoveredCharacter(const QString& text, const QStringList& discFamilies)
{
    std::vector<QRawFont> fonts;
    for (const QString& family : discFamilies)
        fonts.push_back(QRawFont::fromFont(QFont(family)));
    for (const char32_t c : text.toUcs4()) {
        if (c < 0x0530 || (c >= 0x1E00 && c < 0x1F00) || (c >= 0x2000 && c < 0x27C0) || (c >= 0xFB00 && c < 0xFB07) ||
            c == 0xFEFF || c == 0xFFFD)
            continue;
        bool covered = false;
        for (const QRawFont& font : fonts)
            covered = covered || (font.isValid() && font.supportsCharacter(uint(c)));
        if (!covered)
            return QStringLiteral("%1 (U+%2)")
                .arg(code(QString::fromUcs4(&c, 1)), QString::number(uint(c), 16).toUpper().rightJustified(4, u'0'));
    }
    return {};
}

// Info files are shown as UTF-8 when they begin with a UTF-8 byte-order mark or are valid UTF-8,
// else as CP437.
void checkInfoText(const QString& file, const QByteArray& bytes, Report& report)
{
    static const QByteArray bom("\xEF\xBB\xBF", 3);
    if (bytes.startsWith(bom)) {
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString decoded = decoder.decode(bytes.mid(3)); // decoding happens only on conversion
        if (decoder.hasError())
            report.warning(file, 1,
                           QStringLiteral("the file begins with a UTF-8 byte-order mark but is no valid UTF-8: the "
                                          "viewer shows replacement marks"));
        return;
    }
    bool high = false;
    for (char c : bytes)
        high = high || (static_cast<unsigned char>(c) >= 0x80);
    if (!high || platform::readsAsUtf8(bytes))
        return;
    const auto lineOf = [&bytes](qsizetype offset) { return int(bytes.left(offset).count('\n')) + 1; };
    // CP437 art uses the box, shade and block characters; letters of another code page sit between
    // ASCII letters ("caf\xE9", "M\xFCller").
    const auto isLetter = [](unsigned char b) { return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z'); };
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0xC0)
            continue;
        const bool before = i > 0 && isLetter(static_cast<unsigned char>(bytes[i - 1]));
        const bool after = i + 1 < bytes.size() && isLetter(static_cast<unsigned char>(bytes[i + 1]));
        if (!before || !after)
            continue;
        qsizetype from = i;
        while (from > 0 && isLetter(static_cast<unsigned char>(bytes[from - 1])))
            --from;
        qsizetype to = i + 1;
        while (to < bytes.size() && isLetter(static_cast<unsigned char>(bytes[to])))
            ++to;
        const QByteArray word = bytes.mid(from, to - from);
        report.warning(file, lineOf(i),
                       QStringLiteral("the text is neither UTF-8 nor CP437 art but another code page (Windows-1252?): "
                                      "the viewer shows %1 as %2; save it as UTF-8 with a byte-order mark")
                           .arg(code(QString::fromLatin1(word)), code(platform::decodeInfoText(word))));
        return;
    }
}

void checkPicture(const QString& file, const QString& path, const QSize& box, Report& report)
{
    QString error;
    const QImage image = platform::loadImage(path, error, platform::kMaxPicturePixels);
    if (image.isNull()) {
        report.warning(
            file, 1,
            QStringLiteral("the picture does not load; the menu says \"%1\"").arg(menu::pictureErrorText(path, error)));
        return;
    }
    const QString damage = imageDamage(path);
    if (!damage.isEmpty())
        report.warning(file, 1, damage);
    if (image.width() > box.width() || image.height() > box.height())
        report.warning(file, 1,
                       QStringLiteral("the picture is %1x%2 px, larger than the picture box (%3x%4 px): the menu "
                                      "cuts it at the box's right and bottom edges")
                           .arg(image.width())
                           .arg(image.height())
                           .arg(box.width())
                           .arg(box.height()));
}

QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / 1e6, 'f', bytes < 10'000'000 ? 1 : 0) + QStringLiteral(" MB");
}

// The archive read through in full by the extraction layer itself, creating nothing: its names,
// methods, recovery and refusals are the ones a real run meets.
void checkArchive(const QString& file, const QString& path, Report& report, qint64& unpacked)
{
    unziplib::ExtractionSettings settings;
    settings.archivePath = QFile::encodeName(path).toStdString();
    settings.verifyOnly = true;
    const std::atomic<bool> never{false};
    qint64 declared = -1;
    int entries = -1;
    const ::UnzipOutcome outcome = unziplib::runExtraction(settings, never, [&](const QString& record, bool) {
        const QStringList fields = record.split(u'|');
        if (fields.size() > 9) {
            entries = fields[4].toInt();
            declared = fields[9].toLongLong();
        }
    });
    if (outcome.result == ::UnzipOutcome::Result::Failed) {
        const QString where = outcome.entry.isEmpty() ? QString() : QStringLiteral(" at %1").arg(code(outcome.entry));
        report.error(file, 1, QStringLiteral("unpacking would fail%1: %2").arg(where, outcome.reason));
    } else if (entries == 0) {
        report.warning(file, 1, QStringLiteral("the archive holds nothing: unpacking it writes no file"));
    }
    if (declared > 0)
        unpacked += declared;
}

// Whether the program starts on the user's machine, by the menu's own rules for a disc meant for
// every system; the reason in the menu's words, with what the author can do about it.
void checkProgram(const QString& file, const QString& path, const QString& package, Report& report)
{
    const platform::ProgramStart plan = platform::planProgramStart(path, platform::StartRules::AnySystem);
    if (plan.error.isEmpty()) {
        if (!plan.interpreter.isEmpty() && plan.program == plan.interpreter)
            report.note(file, 1,
                        QStringLiteral("the script lacks the execute permission: the menu starts it through %1")
                            .arg(code(plan.interpreter)));
        return;
    }
    QString advice;
    if (plan.error == QLatin1String(platform::kNotAProgram)) {
        QFile program(path);
        const bool elf = program.open(QIODevice::ReadOnly) && program.read(4) == "\x7F"
                                                                                 "ELF";
        report.error(file, 1,
                     elf ? QStringLiteral("the program lacks the execute permission: the menu cannot start it (set it "
                                          "with chmod +x, and keep it when the disc is made)")
                         : QStringLiteral("the program is no executable file and its first line is no %1 line: the "
                                          "system cannot start it (%2)")
                               .arg(code(QStringLiteral("#!")), QStringLiteral("Exec format error")));
        return;
    }
    if (plan.error == QLatin1String(platform::kMediumForbidsPrograms)) {
        report.error(file, 1, QStringLiteral("this medium is mounted noexec: no program on it can be started"));
        return;
    }
    if (plan.error.startsWith(QLatin1String("Windows line end")))
        advice = QStringLiteral("; save it with Unix line ends (LF)");
    else if (plan.error == QLatin1String(platform::kByteOrderMark))
        advice = QStringLiteral("; save it as UTF-8 without a byte-order mark");
    report.error(file, 1,
                 QStringLiteral("the program cannot start; the menu says \"%1\"%2")
                     .arg(platform::startFailureText(plan.error, package), advice));
}

} // namespace

namespace {

// The catalogue as read, and where each of its fields stands.
struct CatalogueText {
    QString disc;
    QString file; // as findings name it
    QString text;
    LineIndex lines{QString()};
    menu::CatalogueLists lists;
    menu::CatalogueTrace trace;
    qsizetype entries = 0;
    int fieldLine(qsizetype field) const { return lines.line(trace.fields[size_t(field)].begin); }
};

// Quotes that are never closed swallow the rest of the file.
void checkQuotes(const CatalogueText& c, Report& report)
{
    for (qsizetype f = 0; f < qsizetype(c.trace.fields.size()); ++f) {
        const menu::CatalogueTrace::Field& field = c.trace.fields[size_t(f)];
        if (!field.unclosed)
            continue;
        const int from = c.lines.line(field.begin);
        const int to = c.lines.line(std::max<qsizetype>(field.begin, c.text.size() - 1));
        report.warning(
            c.file, from,
            QStringLiteral("this quote is never closed: the %1 of entry %2 runs to the end of the file%3")
                .arg(QLatin1String(kFieldNames[f % 4]))
                .arg(f / 4 + 1)
                .arg(to > from ? QStringLiteral(" (line %1), taking in every line below").arg(to) : QString()));
    }
}

// The text ended inside an entry: the fields of that last, incomplete entry say why.
void checkPastEnd(const CatalogueText& c, const QString& error, Report& report)
{
    const qsizetype complete = c.entries * 4;
    const QString& text = c.text;
    const menu::CatalogueTrace::Field* first =
        complete < qsizetype(c.trace.fields.size()) ? &c.trace.fields[size_t(complete)] : nullptr;
    const int line = first ? c.lines.line(first->begin) : c.lines.line(text.size());
    QString why;
    if (first && onlyFiller(QStringView(text).mid(first->begin)))
        why = QStringLiteral("%1 after the last entry is read as the start of another entry")
                  .arg(describeFiller(QStringView(text).mid(first->begin)));
    else if (first)
        why = QStringLiteral("entry %1 has only %2 of its 4 fields")
                  .arg(c.entries + 1)
                  .arg(qsizetype(c.trace.fields.size()) - complete);
    else
        why = QStringLiteral("the file ends inside an entry");
    report.error(c.file, line,
                 QStringLiteral("%1, and the menu ends with the box \"%2\": \"%3\"")
                     .arg(why, error, QLatin1String(menu::kCatalogueErrorText)));
}

// An empty field ends the catalogue quietly; the last entry's line end is no such field.
void checkEmptyField(const CatalogueText& c, Report& report)
{
    const menu::CatalogueTrace::Field& empty = c.trace.fields.back();
    const QString& text = c.text;
    if (onlyFiller(QStringView(text).mid(empty.end)) && (c.trace.fields.size() % 4) == 1)
        return;
    const qsizetype index = qsizetype(c.trace.fields.size()) - 1;
    const bool afterComma = empty.begin > 0 && text[empty.begin - 1] == u',';
    const bool lineEnd = empty.begin < text.size() && (text[empty.begin] == u'\r' || text[empty.begin] == u'\n');
    QString why;
    if (afterComma && lineEnd)
        why = QStringLiteral("the comma at the end of this line leaves an empty field after it");
    else if (index % 4 == 0 && lineEnd)
        why = QStringLiteral("this empty line is an empty field");
    else
        why =
            QStringLiteral("the %1 of entry %2 is empty").arg(QLatin1String(kFieldNames[index % 4])).arg(index / 4 + 1);
    report.warning(c.file, c.lines.line(empty.begin),
                   QStringLiteral("%1, which ends the catalogue quietly: the menu shows %2 title%3 and reads "
                                  "nothing below")
                       .arg(why)
                       .arg(c.entries)
                       .arg(c.entries == 1 ? "" : "s"));
}

// Fields carry no lines, but authors write an entry a line: a line of more or fewer fields shifts
// every entry below it. Reported once, at that line; returns the first entry it spoils (all
// entries when no line does).
qsizetype checkShiftedLines(const CatalogueText& c, Report& report)
{
    qsizetype fields = qsizetype(c.trace.fields.size());
    if (c.trace.end == menu::CatalogueTrace::End::EmptyField)
        --fields;
    std::vector<std::pair<int, qsizetype>> perLine; // line, index of its first field
    for (qsizetype f = 0; f < fields; ++f) {
        const int line = c.fieldLine(f);
        if (perLine.empty() || perLine.back().first != line)
            perLine.push_back({line, f});
    }
    const auto countOf = [&](size_t i) {
        return (i + 1 < perLine.size() ? perLine[i + 1].second : fields) - perLine[i].second;
    };
    bool linesOfFour = false;
    for (size_t i = 0; i < perLine.size(); ++i)
        linesOfFour = linesOfFour || countOf(i) == 4;
    for (size_t i = 0; linesOfFour && i < perLine.size(); ++i) {
        const qsizetype count = countOf(i);
        if (count == 4 && perLine[i].second % 4 == 0)
            continue;
        if (i + 1 == perLine.size() && count < 4)
            return c.entries; // the text ends inside this entry: said where the reading ends
        QString why = QStringLiteral("line %1 has %2 field%3; an entry has 4, so the menu reads every entry below "
                                     "it shifted by %4 field%5")
                          .arg(perLine[i].first)
                          .arg(count)
                          .arg(count == 1 ? "" : "s")
                          .arg(qAbs(4 - count))
                          .arg(qAbs(4 - count) == 1 ? "" : "s");
        if (count > 4)
            why += QStringLiteral("; a title with a comma goes in double quotes (\"Docs, Samples and Extras\")");
        report.error(c.file, perLine[i].first, why);
        return perLine[i].second / 4;
    }
    return c.entries;
}

// A name that works on the author's machine only: absolute, on a drive, or climbing above the
// disc's root with "..".
QString leavesTheDisc(const QString& name)
{
    if (name.startsWith(u'\\') || name.startsWith(u'/'))
        return QStringLiteral("is an absolute path");
    if (name.size() >= 2 && name[1] == u':' && name[0].isLetter())
        return QStringLiteral("names a drive");
    int depth = 0;
    for (const QString& part : name.split(QRegularExpression(QStringLiteral("[\\\\/]")), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".."))
            --depth;
        else if (part != QLatin1String("."))
            ++depth;
        if (depth < 0)
            return QStringLiteral("climbs above the disc's root with \"..\"");
    }
    return {};
}

void checkInfoFile(const QString& target, const QString& path, const QStringList& discFamilies, Report& report)
{
    QFile info(path);
    QString why;
    if (!platform::openForReading(info, why)) {
        report.warning(
            target, 1,
            QStringLiteral("the info file cannot be read; the menu says \"%1\"").arg(menu::infoErrorText(path, why)));
        return;
    }
    const QByteArray bytes = info.read(platform::kMaxInfoBytes);
    if (reportedAsUtf16(bytes, target, Severity::Warning,
                        QStringLiteral("the viewer reads it byte by byte and shows a mark between every two letters"),
                        report))
        return;
    checkInfoText(target, bytes, report);
    const QString decoded = platform::decodeInfoText(bytes);
    const QString missing = uncoveredCharacter(decoded, discFamilies);
    if (!missing.isEmpty()) {
        const qsizetype at = decoded.indexOf(missing.mid(1, missing.indexOf(u'`', 1) - 1));
        report.warning(target, int(decoded.left(std::max<qsizetype>(at, 0)).count(u'\n')) + 1,
                       QStringLiteral("%1 is in no font of a standard system nor of the disc: the viewer shows a "
                                      "box for it; put a font that has it in MENUDATA/FONTS")
                           .arg(missing));
    }
    if (info.size() > bytes.size())
        report.note(target, 1,
                    QStringLiteral("the viewer shows only the first %1 bytes of this %2-byte file")
                        .arg(bytes.size())
                        .arg(info.size()));
}

struct EntryContext {
    QString base;
    QSize box;
    CheckOptions options;
    QStringList discFonts;
    qint64 unpacked = 0;
};

void checkEntry(const CatalogueText& c, qsizetype e, EntryContext& context, Report& report)
{
    const QString names[] = {c.lists.packages[e], c.lists.infos[e], c.lists.pictures[e]};
    const bool archive = menu::isArchivePackage(context.base, names[0]);
    for (int field = 0; field < 3; ++field) {
        const int line = c.fieldLine(e * 4 + field);
        const QString leaves = leavesTheDisc(names[field]);
        if (!leaves.isEmpty()) {
            const QString message = QStringLiteral("the %1 %2 %3: it is found on this machine but not on the "
                                                   "burnt disc; name it from the disc's root")
                                        .arg(QLatin1String(kFieldNames[field]), code(names[field]), leaves);
            if (field == 0)
                report.error(c.file, line, message);
            else
                report.warning(c.file, line, message);
            continue;
        }
        const Resolved r = resolve(context.base, names[field]);
        if (!r.exists) {
            if (field == 0)
                report.error(c.file, line,
                             QStringLiteral("the package file %1 is missing: the menu says \"%2\"")
                                 .arg(code(names[field]),
                                      archive ? unpack::missingArchiveText(r.path)
                                              : platform::startFailureText(QLatin1String(platform::kFileNotFound),
                                                                           names[field])));
            else
                report.warning(
                    c.file, line,
                    QStringLiteral("the %1 %2 is missing: selecting %3 shows an error box")
                        .arg(QLatin1String(kFieldNames[field]), code(names[field]), code(c.lists.titles[e])));
            continue;
        }
        noteCase(c.disc, c.file, line, names[field], r, report);
        const QString target = discRelative(c.disc, r.path);
        if (field == 1)
            checkInfoFile(target, r.path, context.discFonts, report);
        else if (field == 2)
            checkPicture(target, r.path, context.box, report);
        else if (!archive)
            checkProgram(target, r.path, names[0], report);
        else if (context.options.archives)
            checkArchive(target, r.path, report, context.unpacked);
    }
}

// Two titles alike cannot be told apart in the list.
void checkTitles(const CatalogueText& c, qsizetype entries, Report& report)
{
    QHash<QString, qsizetype> seen;
    for (qsizetype e = 0; e < entries; ++e) {
        const QString& title = c.lists.titles[e];
        const auto first = seen.constFind(title);
        if (first == seen.cend()) {
            seen.insert(title, e);
            continue;
        }
        report.warning(c.file, c.fieldLine(e * 4 + 3),
                       QStringLiteral("the title %1 is the same as entry %2's (line %3): the user cannot tell them "
                                      "apart")
                           .arg(code(title))
                           .arg(first.value() + 1)
                           .arg(c.fieldLine(first.value() * 4 + 3)));
    }
}

// Titles are drawn in the list's font: a character no font has is a box there.
void checkTitleCharacters(const CatalogueText& c, qsizetype entries, const QStringList& discFamilies, Report& report)
{
    for (qsizetype e = 0; e < entries; ++e) {
        const QString missing = uncoveredCharacter(c.lists.titles[e], discFamilies);
        if (!missing.isEmpty())
            report.warning(c.file, c.fieldLine(e * 4 + 3),
                           QStringLiteral("the title %1 holds %2, which is in no font of a standard system nor of "
                                          "the disc: the list shows a box for it; put a font that has it in "
                                          "MENUDATA/FONTS")
                               .arg(code(c.lists.titles[e]), missing));
    }
}

} // namespace

void checkCatalogue(MenuState& state, Report& report, const CheckOptions& options)
{
    CatalogueText c;
    c.disc = state.disc();
    const QString path = platform::resolvePath(c.disc, QString::fromLatin1(menu::kCatalogueFile));
    c.file = discRelative(c.disc, path);
    noteLetterCase(c.disc, QString::fromLatin1(menu::kCatalogueFile), path, report);
    const QString menuSays = QStringLiteral("the menu ends with the box \"%1\": \"%2\"");
    if (!QFileInfo(path).isFile()) {
        report.error(c.file, QFileInfo::exists(path) ? 1 : 0,
                     menuSays.arg(QLatin1String(menu::kFileNotFound), QLatin1String(menu::kCatalogueErrorText)));
        return;
    }
    QByteArray bytes;
    QString error;
    if (!platform::readBoundedFile(path, platform::kMaxCatalogueBytes, bytes, error)) {
        report.error(c.file, 1, menuSays.arg(error, QLatin1String(menu::kCatalogueErrorText)));
        return;
    }
    if (reportedAsUtf16(bytes, c.file, Severity::Error,
                        QStringLiteral("the menu reads it byte by byte, so no name in it leads to a file"), report))
        return;
    c.text = platform::decodeDiscText(bytes);
    c.lines = LineIndex(c.text);
    const bool read = menu::parseCatalogue(c.text, c.lists, error, &c.trace);
    c.entries = c.lists.titles.size();
    report.addFact(QStringLiteral("%1 title%2").arg(c.entries).arg(c.entries == 1 ? "" : "s"));

    checkQuotes(c, report);
    const qsizetype sound = checkShiftedLines(c, report);
    if (sound == c.entries) {
        if (!read)
            checkPastEnd(c, error, report);
        else if (c.trace.end == menu::CatalogueTrace::End::EmptyField && !c.trace.fields.empty())
            checkEmptyField(c, report);
    }
    checkTitles(c, sound, report);

    // What each entry names, under the base folder.
    menu::MainFrm& mainFrm = state.forms().mainFrm();
    EntryContext context{state.baseFolder(),
                         QSize(mainFrm.Picture1.QWidget::width(), mainFrm.Picture1.QWidget::height()), options,
                         state.discFonts()};
    checkTitleCharacters(c, sound, context.discFonts, report);
    for (qsizetype e = 0; e < sound; ++e)
        checkEntry(c, e, context, report);
    if (context.unpacked > 0)
        report.addFact(QStringLiteral("%1 unpacked").arg(megabytes(context.unpacked)));
}

QString discRelative(const QString& disc, const QString& path)
{
    return QDir::fromNativeSeparators(QDir(disc).relativeFilePath(path));
}

void noteLetterCase(const QString& disc, const QString& name, const QString& resolved, Report& report)
{
    QString literal = name;
    literal.replace(u'\\', u'/');
    if (QFileInfo::exists(resolved) && !QFileInfo::exists(QDir(disc).filePath(literal)))
        report.note(discRelative(disc, resolved), 1,
                    QStringLiteral("the menu asks for %1 and finds this file only because letter case is ignored; "
                                   "fine for this menu, but the disc depends on it")
                        .arg(code(name)));
}

} // namespace tavimo::check
