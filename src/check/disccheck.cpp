// The bitmap set, the music, the disc as a whole, and the checker's order of work.
#include "check/checker.h"
#include "check/menustate.h"

#include "music/backgroundmusic.h"
#include "musiclib/engine.h"
#include "platform/budgets.h"
#include "platform/paths.h"
#include "platform/programs.h"
#include "startup/module1.h"
#include "windowkit/skinwindow.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QtEndian>

#include <elf.h>

#include <cstring>

namespace tavimo::check {

namespace {

const char* windowWords(FormId id)
{
    switch (id) {
    case FormId::MainFrm: return "the main window";
    case FormId::InitFrm: return "the message window";
    case FormId::ViewNfoFrm: return "the info viewer";
    case FormId::BrowseFrm: return "the folder browser";
    case FormId::MakeDirFrm: return "the new-folder window";
    case FormId::UnzipFrm: return "the progress window";
    }
    return "";
}

quint32 le32(const QByteArray& b, int at)
{
    return at + 4 <= b.size() ? qFromLittleEndian<quint32>(b.constData() + at) : 0;
}
quint16 le16(const QByteArray& b, int at)
{
    return at + 2 <= b.size() ? qFromLittleEndian<quint16>(b.constData() + at) : 0;
}

// The libraries an ELF file asks for (DT_NEEDED), for 64- and 32-bit little-endian files.
QStringList neededLibraries(const QString& path, bool& isElf)
{
    QStringList needed;
    QFile file(path);
    isElf = false;
    if (!file.open(QIODevice::ReadOnly))
        return needed;
    const QByteArray b = file.readAll();
    if (!b.startsWith("\x7F"
                      "ELF") ||
        b.size() < 52 || b[5] != ELFDATA2LSB)
        return needed;
    isElf = true;
    const bool is64 = b[4] == ELFCLASS64;
    const auto word = [&](qint64 at) -> quint64 {
        if (at < 0 || at + (is64 ? 8 : 4) > b.size())
            return 0;
        return is64 ? qFromLittleEndian<quint64>(b.constData() + at) : le32(b, int(at));
    };
    const quint64 phoff = is64 ? word(32) : le32(b, 28);
    const int phentsize = le16(b, is64 ? 54 : 42);
    const int phnum = le16(b, is64 ? 56 : 44);
    quint64 dynOff = 0, dynSize = 0;
    std::vector<std::pair<quint64, quint64>> loads; // vaddr, offset
    std::vector<quint64> loadSizes;
    for (int i = 0; i < phnum; ++i) {
        const qint64 p = qint64(phoff) + qint64(i) * phentsize;
        const quint32 type = le32(b, int(p));
        const quint64 offset = is64 ? word(p + 8) : le32(b, int(p + 4));
        const quint64 vaddr = is64 ? word(p + 16) : le32(b, int(p + 8));
        const quint64 filesz = is64 ? word(p + 32) : le32(b, int(p + 16));
        if (type == PT_DYNAMIC) {
            dynOff = offset;
            dynSize = filesz;
        } else if (type == PT_LOAD) {
            loads.push_back({vaddr, offset});
            loadSizes.push_back(filesz);
        }
    }
    const auto toOffset = [&](quint64 address) -> qint64 {
        for (size_t i = 0; i < loads.size(); ++i) {
            if (address >= loads[i].first && address < loads[i].first + loadSizes[i])
                return qint64(address - loads[i].first + loads[i].second);
        }
        return -1;
    };
    const int entry = is64 ? 16 : 8;
    quint64 strtab = 0;
    std::vector<quint64> names;
    for (quint64 at = dynOff; dynSize && at + entry <= dynOff + dynSize; at += entry) {
        const quint64 tag = word(qint64(at));
        const quint64 value = word(qint64(at) + entry / 2);
        if (tag == DT_NULL)
            break;
        if (tag == DT_NEEDED)
            names.push_back(value);
        else if (tag == DT_STRTAB)
            strtab = value;
    }
    const qint64 strings = toOffset(strtab);
    if (strings < 0)
        return needed;
    for (quint64 n : names) {
        const qint64 at = strings + qint64(n);
        if (at >= b.size())
            continue;
        needed << QString::fromLatin1(b.constData() + at, int(qstrnlen(b.constData() + at, uint(b.size() - at))));
    }
    return needed;
}

bool systemHasLibrary(const QString& name)
{
    static const char* const folders[] = {"/lib",
                                          "/usr/lib",
                                          "/lib64",
                                          "/usr/lib64",
                                          "/lib/x86_64-linux-gnu",
                                          "/usr/lib/x86_64-linux-gnu",
                                          "/lib/i386-linux-gnu",
                                          "/usr/lib/i386-linux-gnu",
                                          "/usr/local/lib"};
    for (const char* folder : folders) {
        if (QFileInfo::exists(QLatin1String(folder) + u'/' + name))
            return true;
    }
    return false;
}

bool translucent(const QImage& image)
{
    if (!image.hasAlphaChannel())
        return false;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(row[x]) < 255)
                return true;
        }
    }
    return false;
}

// A highlighted image (EXIT2.BMP) is shown over its normal one (EXIT1.BMP), and a bar's fill
// (PROGRESS2.BMP) over its track (PROGRESS1.BMP): of another size, the one below shows at the edges.
void checkPairedImage(MenuState& state, const MenuState::Bitmap& bitmap, bool first, Report& report)
{
    const QString file = QString::fromLatin1(bitmap.load->file);
    if (!first || !file.endsWith(QLatin1String("2.BMP")))
        return;
    const QString partner = file.left(file.size() - 5) + QStringLiteral("1.BMP");
    for (const MenuState::Bitmap& other : state.bitmaps()) {
        if (QString::fromLatin1(other.load->file) != partner || other.image.isNull())
            continue;
        if (other.image.size() != bitmap.image.size())
            report.warning(discRelative(state.disc(), bitmap.path), 1,
                           QStringLiteral("the bitmap is %1x%2 px but %3, which it is drawn over, is %4x%5 px: the "
                                          "two do not cover each other")
                               .arg(bitmap.image.width())
                               .arg(bitmap.image.height())
                               .arg(code(discRelative(state.disc(), other.path)))
                               .arg(other.image.width())
                               .arg(other.image.height()));
        return;
    }
}

// The disc's own autorun.sh is run as `sh autorun.sh` or by the system itself: a Windows line end
// breaks either, and the menu never starts.
void checkAutorun(const QString& path, Report& report)
{
    QByteArray bytes;
    QString error;
    if (!platform::readBoundedFile(path, platform::kMaxCatalogueBytes, bytes, error)) {
        report.error(QStringLiteral("autorun.sh"), 1, QStringLiteral("autorun.sh cannot be read: %1").arg(error));
        return;
    }
    const qsizetype cr = bytes.indexOf('\r');
    if (cr >= 0) {
        report.error(QStringLiteral("autorun.sh"), int(bytes.left(cr).count('\n')) + 1,
                     QStringLiteral("autorun.sh has Windows line ends: `sh autorun.sh` stops with a syntax error "
                                    "and the system looks for an interpreter whose name ends in CR, so the menu "
                                    "never starts; save it with Unix line ends (LF)"));
        return;
    }
    const platform::ProgramStart plan = platform::planProgramStart(path, platform::StartRules::AnySystem);
    if (!plan.error.isEmpty() && plan.error != QLatin1String(platform::kNotAProgram))
        report.error(QStringLiteral("autorun.sh"), 1,
                     QStringLiteral("the menu never starts: %1")
                         .arg(platform::startFailureText(plan.error, QStringLiteral("autorun.sh"))));
}

} // namespace

QString utf16Form(const QByteArray& bytes)
{
    if (bytes.startsWith("\xFF\xFE"))
        return QStringLiteral("UTF-16 LE");
    if (bytes.startsWith("\xFE\xFF"))
        return QStringLiteral("UTF-16 BE");
    // Without a mark: Latin text in UTF-16 has a zero byte beside nearly every letter, and text
    // in bytes has none.
    qsizetype zeros[2] = {0, 0};
    const qsizetype n = std::min<qsizetype>(bytes.size(), 4096) & ~qsizetype(1);
    for (qsizetype i = 0; i < n; ++i)
        zeros[i % 2] += bytes[i] == '\0';
    if (n < 4)
        return {};
    if (zeros[1] * 3 > n / 2 && zeros[0] * 10 < n / 2)
        return QStringLiteral("UTF-16 LE");
    if (zeros[0] * 3 > n / 2 && zeros[1] * 10 < n / 2)
        return QStringLiteral("UTF-16 BE");
    return {};
}

bool reportedAsUtf16(const QByteArray& bytes, const QString& file, Severity severity, const QString& consequence,
                     Report& report)
{
    const QString form = utf16Form(bytes);
    if (form.isEmpty())
        return false;
    report.add(file, 1, severity,
               QStringLiteral("the file is saved as %1: %2; save it as UTF-8").arg(form, consequence));
    return true;
}

QString imageDamage(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray b = file.readAll();
    if (b.startsWith("BM") && b.size() >= 30) {
        const quint32 offset = le32(b, 10);
        const quint32 header = le32(b, 14);
        if (header < 40)
            return {};
        const qint64 width = qint32(le32(b, 18));
        const qint64 height = qAbs(qint32(le32(b, 22)));
        const int bits = le16(b, 28);
        const quint32 compression = le32(b, 30);
        if (compression != 0 && compression != 3) // run-length data has no fixed size
            return {};
        const qint64 row = ((width * bits + 31) / 32) * 4;
        const qint64 wanted = qint64(offset) + row * height;
        if (b.size() < wanted) {
            const qint64 rows = row > 0 ? std::max<qint64>(0, b.size() - offset) / row : 0;
            return QStringLiteral("the file is cut short: it holds %1 of its %2 rows of pixels (%3 of %4 bytes), "
                                  "and the menu draws the missing rows black")
                .arg(rows)
                .arg(height)
                .arg(b.size())
                .arg(wanted);
        }
        return {};
    }
    if (b.startsWith("\x89PNG")) {
        if (!b.contains("IEND"))
            return QStringLiteral("the PNG file has no end chunk (IEND): it is cut short and shows only in part");
        return {};
    }
    if (b.startsWith("\xFF\xD8")) {
        if (!b.trimmed().endsWith("\xFF\xD9"))
            return QStringLiteral("the JPEG file has no end marker: it is cut short and shows only in part");
        return {};
    }
    if (b.startsWith("GIF8") && !b.endsWith(';'))
        return QStringLiteral("the GIF file has no trailer: it is cut short and shows only in part");
    return {};
}

void checkBitmaps(MenuState& state, Report& report)
{
    const QString disc = state.disc();
    QSet<QString> seen;
    for (const MenuState::Bitmap& bitmap : state.bitmaps()) {
        const QString file = discRelative(disc, bitmap.path);
        const bool first = !seen.contains(file);
        seen.insert(file);
        if (bitmap.image.isNull()) {
            if (first)
                report.error(file, QFileInfo::exists(bitmap.path) ? 1 : 0,
                             QStringLiteral("the menu ends with \"%1\"")
                                 .arg(startup::bitmapErrorText(*bitmap.load, bitmap.path, bitmap.error)));
            continue;
        }
        if (first) {
            noteLetterCase(disc, QString::fromLatin1(bitmap.load->file), bitmap.path, report);
            const QString damage = imageDamage(bitmap.path);
            if (!damage.isEmpty())
                report.warning(file, 1, damage);
        }
        if (*bitmap.load->control) {
            checkPairedImage(state, bitmap, first, report);
            continue;
        }
        if (first && translucent(bitmap.image))
            report.warning(file, 1,
                           QStringLiteral("the background has see-through pixels (an alpha channel): the menu draws "
                                          "it over the window's grey, washed out; save it without transparency"));
        // A background is drawn unscaled from the window's top-left corner.
        const windowkit::SkinWindow& window = state.forms().form(bitmap.load->form);
        const QSize picture = bitmap.image.size();
        const QSize size = window.size();
        if (picture == size || sizeInPixels(state, bitmap.load->form))
            continue;
        const bool small = picture.width() < size.width() || picture.height() < size.height();
        report.warning(file, 1,
                       QStringLiteral("the bitmap is %1x%2 px but %3 is %4x%5 px: %6")
                           .arg(picture.width())
                           .arg(picture.height())
                           .arg(QLatin1String(windowWords(bitmap.load->form)))
                           .arg(size.width())
                           .arg(size.height())
                           .arg(small ? QStringLiteral("part of the window shows no background")
                                      : QStringLiteral("the menu cuts it at the window's edges")));
    }
}

void checkMusic(const QString& disc, Report& report)
{
    const QString path = platform::resolvePath(disc, QStringLiteral("MENUDATA\\MUSIC.DAT"));
    const QString file = discRelative(disc, path);
    noteLetterCase(disc, QStringLiteral("MENUDATA\\MUSIC.DAT"), path, report);
    musiclib::Engine engine;
    const QByteArray name = path.toLocal8Bit();
    const std::int32_t module = engine.load(name.constData());
    if (module == 0) {
        report.warning(file, QFileInfo::exists(path) ? 1 : 0,
                       QStringLiteral("the music does not load: the menu shows the box \"%1\" and runs without "
                                      "music")
                           .arg(QLatin1String(music::kMusicErrorTitle)));
        return;
    }
    // As the menu sets it up: 50 channels at 300 percent.
    engine.setChannels(50);
    engine.setAmplification(300);
    engine.play(module, -1);
    constexpr int kRate = 44100;
    constexpr int kSeconds = 5;
    std::vector<std::int16_t> buffer(2 * 4410);
    int peak = 0;
    for (int block = 0; block < kSeconds * 10; ++block) {
        engine.render(buffer.data(), 4410, kRate);
        for (std::int16_t s : buffer)
            peak = std::max(peak, std::abs(int(s)));
    }
    if (peak == 0)
        report.warning(file, 1,
                       QStringLiteral("the music loads but is silent over its first %1 seconds").arg(kSeconds));
}

void checkWholeDisc(const QString& disc, Report& report)
{
    const QDir root(disc);
    const QString program = root.filePath(QStringLiteral("tavimo"));
    const QString autorun = root.filePath(QStringLiteral("autorun.sh"));
    if (!QFileInfo(program).isFile()) {
        // A disc's source: make-disc adds the program, its libraries and, when there is none, our
        // autorun.sh.
        report.note(QStringLiteral("tavimo"), 0,
                    QStringLiteral("no menu program beside MENUDATA: checked as a disc's source, to which "
                                   "scripts/make-disc adds the program, MENUDATA/LIB%1")
                        .arg(QFileInfo(autorun).isFile() ? QString() : QStringLiteral(" and autorun.sh")));
    } else if (!QFileInfo(autorun).isFile()) {
        report.warning(QStringLiteral("autorun.sh"), 0,
                       QStringLiteral("the disc has no autorun.sh: nothing offers to start the menu when the disc "
                                      "is inserted"));
    }
    if (QFileInfo(autorun).isFile())
        checkAutorun(autorun, report);

    // Carried libraries: every library that the program or a carried library needs must be
    // carried too, or be a system library.
    const QString libFolder = platform::resolvePath(disc, QStringLiteral("MENUDATA\\LIB"));
    if (QFileInfo(libFolder).isDir()) {
        QStringList files{program};
        QSet<QString> carried;
        for (const QFileInfo& info : QDir(libFolder).entryInfoList(QDir::Files)) {
            files << info.filePath();
            carried.insert(info.fileName());
        }
        for (const QString& path : files) {
            bool elf = false;
            for (const QString& needed : neededLibraries(path, elf)) {
                if (!carried.contains(needed) && !systemHasLibrary(needed))
                    report.error(discRelative(disc, path), 1,
                                 QStringLiteral("needs %1, which is neither in MENUDATA/LIB nor a system library")
                                     .arg(code(needed)));
            }
        }
    }

    qint64 total = 0;
    QDirIterator it(disc, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (!it.fileInfo().isSymLink())
            total += it.fileInfo().size();
    }
    constexpr qint64 kCd = 360'000LL * 2048; // an 80-minute CD-R's 360,000 sectors: "700 MB"
    constexpr qint64 kDvd = 4'700'000'000LL;
    const QString size = QString::number(double(total) / 1e6, 'f', total < 10'000'000 ? 1 : 0) + QStringLiteral(" MB");
    report.addFact(size + QStringLiteral(" on the disc"));
    if (total > kDvd)
        report.warning(QStringLiteral("."), 0,
                       QStringLiteral("the disc holds %1: more than a DVD (4.7 GB) takes").arg(size));
    else if (total > kCd)
        report.note(QStringLiteral("."), 0,
                    QStringLiteral("the disc holds %1: more than a CD (700 MB) takes, it needs a DVD").arg(size));
}

Report checkDisc(const QString& disc, const CheckOptions& options)
{
    Report report;
    const QFileInfo info(disc);
    if (!info.isDir()) {
        report.error(disc, 0, QStringLiteral("no such folder"));
        report.setUnreadable(true);
        return report;
    }
    if (!QFileInfo(platform::resolvePath(disc, QStringLiteral("MENUDATA"))).isDir()) {
        report.error(QStringLiteral("MENUDATA"), 0, QStringLiteral("the disc has no data folder MENUDATA"));
        report.setUnreadable(true);
        return report;
    }
    MenuState state(disc);
    checkSkin(state, report);
    report.orderFrom(0);
    const size_t catalogue = report.findings().size();
    checkBitmaps(state, report);
    checkCatalogue(state, report, options);
    report.orderFrom(catalogue);
    if (options.music)
        checkMusic(state.disc(), report);
    checkWholeDisc(state.disc(), report);
    return report;
}

} // namespace tavimo::check
