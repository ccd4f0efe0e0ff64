#include "content.h"

#include "cp437.h"

#include <QBuffer>
#include <QStringList>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tavimo::discgen {

namespace {

// ---- text art ------------------------------------------------------------------------------------

constexpr int kBoxWidth = 64;

QString padded(const QString& text, int width)
{
    return text + QString(std::max<qsizetype>(0, width - text.size()), QLatin1Char(' '));
}

QString centred(const QString& text, int width)
{
    const qsizetype left = std::max<qsizetype>(0, (width - text.size()) / 2);
    return padded(QString(left, QLatin1Char(' ')) + text, width);
}

// A double-lined box with a heading, as info files of the time had them.
QString box(const QString& heading, const QStringList& body)
{
    const int inner = kBoxWidth - 2;
    QString out;
    out += u'╔' + QString(inner, u'═') + u'╗' + u'\n';
    out += u'║' + centred(heading, inner) + u'║' + u'\n';
    out += u'╠' + QString(inner, u'═') + u'╣' + u'\n';
    for (const QString& line : body)
        out += u'║' + padded(QStringLiteral("  ") + line, inner) + u'║' + u'\n';
    out += u'╚' + QString(inner, u'═') + u'╝' + u'\n';
    return out;
}

// A single-lined table of rows of cells.
QString table(const std::vector<QStringList>& rows)
{
    std::vector<qsizetype> widths;
    for (const QStringList& row : rows) {
        widths.resize(std::max<std::size_t>(widths.size(), static_cast<std::size_t>(row.size())));
        for (qsizetype i = 0; i < row.size(); ++i)
            widths[static_cast<std::size_t>(i)] = std::max(widths[static_cast<std::size_t>(i)], row[i].size() + 2);
    }
    auto rule = [&](QChar left, QChar middle, QChar right) {
        QString line = QStringLiteral("  ") + left;
        for (std::size_t i = 0; i < widths.size(); ++i)
            line += QString(widths[i], u'─') + (i + 1 < widths.size() ? middle : right);
        return line + u'\n';
    };
    QString out = rule(u'┌', u'┬', u'┐');
    for (const QStringList& row : rows) {
        QString line = QStringLiteral("  │");
        for (std::size_t i = 0; i < widths.size(); ++i) {
            const QString cell = qsizetype(i) < row.size() ? row[qsizetype(i)] : QString();
            line += padded(QLatin1Char(' ') + cell, int(widths[i])) + u'│';
        }
        out += line + u'\n';
    }
    return out + rule(u'└', u'┴', u'┘');
}

QString banner(const QString& word)
{
    return QStringLiteral("  ░▒▓█ ") + word + QStringLiteral(" █▓▒░\n");
}

QByteArray latin(const char* text)
{
    return QByteArray(text);
}

// ---- package contents ------------------------------------------------------------------------------

QByteArray badgePng()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    badge().save(&buffer, "PNG");
    return bytes;
}

// A short major chord that fades out: something to listen to in the extras.
QByteArray chordWav()
{
    constexpr int rate = 22050;
    constexpr int seconds = 3;
    constexpr int frames = rate * seconds;
    QByteArray pcm(frames * 2, Qt::Uninitialized);
    const double notes[] = {261.63, 329.63, 392.00, 523.25};
    for (int i = 0; i < frames; ++i) {
        const double t = double(i) / rate;
        double v = 0;
        for (const double f : notes)
            v += std::sin(2 * std::numbers::pi * f * t) + 0.3 * std::sin(4 * std::numbers::pi * f * t);
        v *= 0.18 * std::exp(-1.4 * t) * std::min(1.0, t * 200);
        const auto s = static_cast<qint16>(std::lround(std::clamp(v, -1.0, 1.0) * 32000));
        qToLittleEndian(s, pcm.data() + 2 * i);
    }
    QByteArray wav;
    auto u32 = [&wav](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        wav.append(b, 4);
    };
    auto u16 = [&wav](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        wav.append(b, 2);
    };
    wav.append("RIFF");
    u32(36 + quint32(pcm.size()));
    wav.append("WAVEfmt ");
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(rate);
    u32(rate * 2); // bytes a second
    u16(2);        // bytes a frame
    u16(16);       // bits a sample
    wav.append("data");
    u32(quint32(pcm.size()));
    return wav + pcm;
}

QByteArray csvTable()
{
    QByteArray out = "day,visitors,downloads,ratio\n";
    std::uint32_t x = 12345;
    for (int day = 1; day <= 365; ++day) {
        x = x * 1103515245u + 12345u;
        const int visitors = 200 + int((x >> 16) % 800);
        const int downloads = visitors / 3 + int((x >> 8) % 50);
        out += QByteArray::number(day) + ',' + QByteArray::number(visitors) + ',' + QByteArray::number(downloads) +
               ',' + QByteArray::number(double(downloads) / visitors, 'f', 3) + '\n';
    }
    return out;
}

Package starter()
{
    Package p;
    p.key = QStringLiteral("STARTER");
    p.title = QStringLiteral("Starter Kit");
    p.packageFile = QStringLiteral("PACKAGES\\STARTER.ZIP");
    p.infoFile = QStringLiteral("MENUDATA\\INFO\\STARTER.NFO");
    p.pictureFile = QStringLiteral("MENUDATA\\PICS\\STARTER.BMP");
    p.illustration = Illustration::Starter;
    p.files = {
        {QStringLiteral("Starter Kit/README.TXT"),
         latin("Starter Kit\n===========\n\n"
               "You have unpacked the first package of the Tavimo sample disc.\n"
               "The folders below came out of STARTER.ZIP exactly as they went in:\n\n"
               "  docs/   two short texts\n"
               "  art/    a small picture\n"
               "  bin/    a script that says hello\n"
               "  saves/  an empty folder, kept as an empty folder\n")},
        {QStringLiteral("Starter Kit/docs/GUIDE.TXT"),
         latin("How the menu works\n------------------\n\n"
               "1. Pick a title in the list: its picture appears on the right.\n"
               "2. \"Read info\" shows the package's info text.\n"
               "3. \"Unpack...\" asks for a folder and unpacks the archive there;\n"
               "   for a program the same button reads \"Run setup\" and starts it.\n"
               "4. \"Exit\" stops the music and ends the menu.\n")},
        {QStringLiteral("Starter Kit/docs/CHANGES.TXT"), latin("1.0  First release of the starter kit.\n"
                                                               "1.1  Added an empty saves folder and a picture.\n")},
        {QStringLiteral("Starter Kit/art/badge.png"), badgePng()},
        {QStringLiteral("Starter Kit/bin/hello.sh"),
         latin("#!/bin/sh\n# Says hello; it does nothing else.\necho \"Hello from the Tavimo starter kit\"\n"), 0755},
        {QStringLiteral("Starter Kit/saves/"), {}},
    };
    const QString art = box(QStringLiteral("S T A R T E R   K I T"),
                            {QStringLiteral("A small package to try the menu with: a few text"),
                             QStringLiteral("files, a picture and a tiny script, in nested folders."), QString(),
                             QStringLiteral("Press \"Unpack...\", pick a folder in the list"),
                             QStringLiteral("(double-click opens a folder) or make one with"),
                             QStringLiteral("\"New folder\", then press OK. A folder named"),
                             QStringLiteral("\"Starter Kit\" appears in the folder you chose.")}) +
                        QStringLiteral("\n") + banner(QStringLiteral("Contents")) + QStringLiteral("\n") +
                        table({{QStringLiteral("Starter Kit\\README.TXT"), QStringLiteral("what this is")},
                               {QStringLiteral("Starter Kit\\docs\\GUIDE.TXT"), QStringLiteral("how the menu works")},
                               {QStringLiteral("Starter Kit\\docs\\CHANGES.TXT"), QStringLiteral("version history")},
                               {QStringLiteral("Starter Kit\\art\\badge.png"), QStringLiteral("64 x 64 picture")},
                               {QStringLiteral("Starter Kit\\bin\\hello.sh"), QStringLiteral("says hello")},
                               {QStringLiteral("Starter Kit\\saves\\"), QStringLiteral("empty folder")}}) +
                        QStringLiteral("\n  Size: about 6 KB, one second to unpack.\n");
    p.info = toCp437(art);
    return p;
}

Package extras(const QByteArray& music)
{
    Package p;
    p.key = QStringLiteral("EXTRAS");
    p.title = QStringLiteral("Docs, Samples and Extras");
    // Written in lower case on purpose: the menu finds PACKAGES\EXTRAS.ZIP all the same.
    p.packageFile = QStringLiteral("packages\\extras.zip");
    p.infoFile = QStringLiteral("MENUDATA\\INFO\\EXTRAS.NFO");
    p.pictureFile = QStringLiteral("MENUDATA\\PICS\\EXTRAS.PNG");
    p.illustration = Illustration::Extras;
    p.files = {
        {QStringLiteral("extras/notes/Tips and Tricks.txt"),
         latin("Tips and tricks for disc authors\n\n"
               "* Every name in MENUDATA.INI is relative to the disc's root folder.\n"
               "* A title with a comma goes in double quotes, like this package's.\n"
               "* Letter case of names does not matter: on a case-sensitive system the\n"
               "  menu looks for a file or folder that differs only in case.\n"
               "* MENUSKIN.INI in MENUDATA\\GFX uses every key there is; copy it and change\n"
               "  the values rather than starting from nothing.\n")},
        {QStringLiteral("extras/samples/chord.wav"), chordWav()},
        {QStringLiteral("extras/data/visitors.csv"), csvTable()},
    };
    if (!music.isEmpty())
        p.files.push_back({QStringLiteral("extras/samples/tavimo-theme.mod"), music});
    const QString art = box(QStringLiteral("D O C S ,   S A M P L E S   &   E X T R A S"),
                            {QStringLiteral("Notes for disc authors, a sound sample, a table of"),
                             QStringLiteral("numbers and the menu's own background tune."), QString(),
                             QStringLiteral("Two things to notice in MENUDATA.INI:"),
                             QStringLiteral("  ■ the title has a comma, so it is in double quotes;"),
                             QStringLiteral("  ■ the package is named packages\\extras.zip in lower"),
                             QStringLiteral("    case, and the menu still finds PACKAGES\\EXTRAS.ZIP.")}) +
                        QStringLiteral("\n") + banner(QStringLiteral("Contents")) + QStringLiteral("\n") +
                        table({{QStringLiteral("extras\\notes\\Tips and Tricks.txt"), QStringLiteral("text")},
                               {QStringLiteral("extras\\samples\\chord.wav"), QStringLiteral("3 s of sound")},
                               {QStringLiteral("extras\\samples\\tavimo-theme.mod"), QStringLiteral("music module")},
                               {QStringLiteral("extras\\data\\visitors.csv"), QStringLiteral("a year in numbers")}});
    p.info = toCp437(art);
    return p;
}

Package bigData(int megabytes)
{
    Package p;
    p.key = QStringLiteral("BIGDATA");
    p.title = QStringLiteral("Big Data Pack (%1 MB)").arg(megabytes);
    p.packageFile = QStringLiteral("PACKAGES\\BIGDATA.ZIP");
    p.infoFile = QStringLiteral("MENUDATA\\INFO\\BIGDATA.NFO");
    p.pictureFile = QStringLiteral("MENUDATA\\PICS\\BIGDATA.BMP");
    p.illustration = Illustration::BigData;
    // Many small files rather than a few large ones: on a hard disk a few large files unpack in a
    // blink, while every file costs the unpacker a little time of its own, so this package takes
    // long enough to watch its bars and to press "Cancel" halfway.
    constexpr int chunkSize = 2048;
    constexpr int chunksPerFolder = 256;
    const int chunks = megabytes * (1024 * 1024 / chunkSize);
    p.files = {{QStringLiteral("bigdata/README.TXT"),
                latin("Pseudo-random bytes in many small files. They mean nothing; there are many of them\n"
                      "so that the progress bars have something to show.\n")}};
    for (int i = 0; i < chunks; ++i) {
        p.bulk.push_back({QStringLiteral("bigdata/block%1/chunk%2.bin")
                              .arg(i / chunksPerFolder + 1, 3, 10, QLatin1Char('0'))
                              .arg(i % chunksPerFolder + 1, 3, 10, QLatin1Char('0')),
                          chunkSize, 0xB16DA7A0ull + std::uint64_t(i)});
    }
    const QString art = box(QStringLiteral("B I G   D A T A   P A C K"),
                            {QStringLiteral("%1 MB of data that no packer can make smaller, in").arg(megabytes),
                             QStringLiteral("%1 small files: a package to watch being unpacked.").arg(chunks),
                             QString(), QStringLiteral("The upper bar follows the file being written, the"),
                             QStringLiteral("lower one the whole package. \"Cancel\" stops the"),
                             QStringLiteral("unpacking at once; what was written so far stays in"),
                             QStringLiteral("the folder, and the menu is ready again.")}) +
                        QStringLiteral("\n  ▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▒▒▒▒▒▒▒▒░░░░░░░░░░  this file\n"
                                       "  ▓▓▓▓▓▓▓▓▓▓▓▓▒▒▒▒▒▒░░░░░░░░░░░░░░░░░░░░░░░░░░  the whole pack\n");
    p.info = toCp437(art);
    return p;
}

Package setupProgram()
{
    Package p;
    p.key = QStringLiteral("SETUP");
    p.title = QStringLiteral("Tavimo Setup");
    p.packageFile = QStringLiteral("SETUP\\SETUP.SH");
    p.infoFile = QStringLiteral("MENUDATA\\INFO\\SETUP.NFO");
    p.pictureFile = QStringLiteral("MENUDATA\\PICS\\SETUP.PNG");
    p.illustration = Illustration::Setup;
    p.program = true;
    p.files = {{QStringLiteral("SETUP/SETUP.SH"),
                latin("#!/bin/sh\n"
                      "# The sample disc's setup program. It installs nothing: it leaves a note that it ran in\n"
                      "# the temporary folder and, where xmessage is installed, says so on the screen a moment\n"
                      "# later, as a real installer would take a moment to come up.\n"
                      "note=\"${TMPDIR:-/tmp}/tavimo-setup-ran.txt\"\n"
                      "{\n"
                      "  echo \"The Tavimo sample setup ran.\"\n"
                      "  echo \"program: $0\"\n"
                      "  echo \"folder: $(pwd)\"\n"
                      "} > \"$note\" || exit 1\n"
                      "if [ -n \"$DISPLAY\" ] && command -v xmessage >/dev/null 2>&1; then\n"
                      "  (sleep 1; exec xmessage -center -timeout 10 \"Tavimo sample setup: nothing was installed.\n"
                      "A note was left in $note\") >/dev/null 2>&1 &\n"
                      "fi\n"
                      "exit 0\n"),
                0755}};
    const QString art = box(QStringLiteral("T A V I M O   S E T U P"),
                            {QStringLiteral("This package is a program, not an archive, so the"),
                             QStringLiteral("button reads \"Run setup\" and starts it."), QString(),
                             QStringLiteral("It installs nothing. It writes a short note named"),
                             QStringLiteral("tavimo-setup-ran.txt into the temporary folder"),
                             QStringLiteral("($TMPDIR, else /tmp) and shows a message when"),
                             QStringLiteral("xmessage is there to show it.")}) +
                        QStringLiteral("\n") + banner(QStringLiteral("On a real disc")) +
                        QStringLiteral("\n  The catalogue names the installer, SETUP\\SETUP.SH here. The\n"
                                       "  menu starts it without a shell, from the disc's root folder,\n"
                                       "  and goes on at once.\n");
    p.info = toCp437(art);
    return p;
}

Package aboutProgram()
{
    Package p;
    p.key = QStringLiteral("ABOUT");
    p.title = QStringLiteral("About This Disc");
    p.packageFile = QStringLiteral("SETUP\\ABOUT.SH");
    p.infoFile = QStringLiteral("MENUDATA\\INFO\\ABOUT.NFO");
    p.pictureFile = QStringLiteral("MENUDATA\\PICS\\ABOUT.PNG");
    p.illustration = Illustration::About;
    p.program = true;
    p.files = {{QStringLiteral("SETUP/ABOUT.SH"),
                latin("#!/bin/sh\n"
                      "# Tells what the sample disc is; changes nothing.\n"
                      "text=\"The Tavimo sample disc: five packages, a skin that uses every key,\n"
                      "and music made by the project. Everything on it was generated at build time.\"\n"
                      "if [ -n \"$DISPLAY\" ] && command -v xmessage >/dev/null 2>&1; then\n"
                      "  exec xmessage -center -timeout 15 \"$text\"\n"
                      "fi\n"
                      "echo \"$text\"\n"),
                0755}};
    // This one is UTF-8 with a byte-order mark, which the viewer reads as UTF-8 instead of CP437.
    const QString text = QStringLiteral("┏━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━┓\n"
                                        "┃              A B O U T   T H I S   D I S C                 ┃\n"
                                        "┗━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━┛\n"
                                        "\n"
                                        "  This info file is UTF-8 with a byte-order mark; the others are\n"
                                        "  CP437. Both read right: Grüße, café, naïve, ½ and ±, ♪ ♫.\n"
                                        "\n"
                                        "  What lies on the disc\n"
                                        "  ─────────────────────\n"
                                        "  autorun.sh ............ offered by the desktop when the disc\n"
                                        "                          is mounted; it starts the menu\n"
                                        "  tavimo ................ the menu program\n"
                                        "  MENUDATA\\MENUDATA.INI . the catalogue: four fields a package\n"
                                        "  MENUDATA\\MUSIC.DAT .... the background tune (a module)\n"
                                        "  MENUDATA\\GFX\\ ......... 20 bitmaps and MENUSKIN.INI\n"
                                        "  MENUDATA\\INFO\\ ........ info texts like this one\n"
                                        "  MENUDATA\\PICS\\ ........ pictures, BMP or PNG\n"
                                        "  MENUDATA\\FONTS\\ ....... the skin's fonts and their licence\n"
                                        "  PACKAGES\\ ............. the ZIP archives\n"
                                        "  SETUP\\ ................ programs the menu starts\n"
                                        "\n"
                                        "  The catalogue\n"
                                        "  ─────────────\n"
                                        "  Each package is four fields, separated by commas or line\n"
                                        "  ends: the package file, the info file, the picture and the\n"
                                        "  title. A file that ends in ZIP is unpacked, anything else is\n"
                                        "  started as a program. A title with a comma goes in quotes.\n"
                                        "\n"
                                        "  The skin\n"
                                        "  ────────\n"
                                        "  MENUDATA\\GFX\\MENUSKIN.INI sets fonts, colours, captions, the\n"
                                        "  size of every window and the place of every control, in\n"
                                        "  twips (15 to the pixel). Start from this disc's copy: it\n"
                                        "  uses every key.\n"
                                        "\n"
                                        "  The music\n"
                                        "  ─────────\n"
                                        "  The tune was written by the project's own module generator,\n"
                                        "  like every picture and archive here was drawn and packed by\n"
                                        "  the disc generator. Nothing on this disc came from elsewhere.\n"
                                        "\n"
                                        "  This text is longer than the box on purpose: scroll down with\n"
                                        "  the scroll bar to reach its end.\n"
                                        "\n"
                                        "                           ─── end ───\n");
    p.info = QByteArray("\xEF\xBB\xBF") + text.toUtf8().replace("\n", "\r\n");
    return p;
}

} // namespace

void BulkStream::fill(char* buffer, std::size_t length)
{
    // xorshift64*: fast, and its output does not compress.
    std::size_t i = 0;
    while (i < length) {
        m_state ^= m_state >> 12;
        m_state ^= m_state << 25;
        m_state ^= m_state >> 27;
        const std::uint64_t v = m_state * 0x2545F4914F6CDD1Dull;
        for (int b = 0; b < 8 && i < length; ++b, ++i)
            buffer[i] = static_cast<char>(v >> (8 * b));
    }
}

std::vector<Package> samplePackages(const QByteArray& music, int bulkMegabytes)
{
    return {starter(), extras(music), bigData(bulkMegabytes), setupProgram(), aboutProgram()};
}

QByteArray catalogue(const std::vector<Package>& packages)
{
    QByteArray out;
    for (const Package& p : packages) {
        const QString title =
            p.title.contains(QLatin1Char(',')) ? QLatin1Char('"') + p.title + QLatin1Char('"') : p.title;
        out += QStringList{p.packageFile, p.infoFile, p.pictureFile, title}.join(QLatin1Char(',')).toUtf8() + "\r\n";
    }
    return out;
}

QByteArray autorunScript()
{
    return latin("#!/bin/sh\n"
                 "# Desktops offer to run this when the disc is mounted. The menu finds its data\n"
                 "# folder MENUDATA relative to the current folder, so start it from here.\n"
                 "cd \"$(dirname \"$0\")\" || exit 1\n"
                 "exec ./tavimo\n");
}

} // namespace tavimo::discgen
