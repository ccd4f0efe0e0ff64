// The checker over small discs with one mistake each: every disc gives exactly the one finding
// its mistake calls for, and the exit status that goes with it.
#include "check/checker.h"
#include "check/keytable.h"

#include "fixturedisc.h"
#include "testsupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include <archive.h>
#include <archive_entry.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

namespace tavimo::check {
namespace {

using test::FixtureDisc;
using test::writeFile;

struct ZipEntry {
    std::string name;
    QByteArray data;
    std::string symlink; // makes the entry a link
};

// A ZIP archive written by libarchive, stored without compression so its data can be spoilt.
QByteArray zipOf(const std::vector<ZipEntry>& entries)
{
    std::vector<char> buffer(1 << 20);
    size_t used = 0;
    archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    archive_write_set_format_option(a, "zip", "compression", "store");
    archive_write_open_memory(a, buffer.data(), buffer.size(), &used);
    for (const ZipEntry& e : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.name.c_str());
        if (e.symlink.empty()) {
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_size(entry, e.data.size());
        } else {
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_symlink(entry, e.symlink.c_str());
        }
        archive_entry_set_perm(entry, 0644);
        archive_write_header(a, entry);
        if (e.symlink.empty())
            archive_write_data(a, e.data.constData(), size_t(e.data.size()));
        archive_entry_free(entry);
    }
    archive_write_close(a);
    archive_write_free(a);
    return QByteArray(buffer.data(), qsizetype(used));
}

QByteArray bmp(int width, int height, QRgb colour = 0x336699)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor::fromRgb(colour));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// A four-channel module with one empty pattern: it loads, and plays nothing.
QByteArray silentModule()
{
    QByteArray mod(20 + 31 * 30, '\0');
    mod.replace(0, 6, "silent");
    mod += char(1);   // song length
    mod += char(127); // restart
    mod += QByteArray(128, '\0');
    mod += "M.K.";
    mod += QByteArray(64 * 4 * 4, '\0');
    return mod;
}

// Text as a Windows editor saves "Unicode": UTF-16, little-endian with its mark unless told.
QByteArray utf16(const QByteArray& text, bool bigEndian = false, bool mark = true)
{
    QByteArray out = mark ? QByteArray(bigEndian ? "\xFE\xFF" : "\xFF\xFE") : QByteArray();
    for (char c : text)
        out += bigEndian ? QByteArray(1, '\0') + c : QByteArray(1, c) + '\0';
    return out;
}

const QByteArray kReadme = "A small package for the checker's tests.\r\n";
const QByteArray kEntry = "GAMES\\DEMO.ZIP,GAMES\\DEMO.NFO,GAMES\\DEMO.BMP,Demo\r\n";
const QByteArray kSecond = "GAMES\\DEMO.ZIP,GAMES\\DEMO.NFO,GAMES\\DEMO.BMP,Demo two\r\n";

// A disc that checks clean: the fixture's bitmaps at the windows' own sizes, an empty skin, one
// title with its archive, info text and picture, the music, autorun.sh and the program.
class CleanDisc : public FixtureDisc {
public:
    static constexpr char kCaptions[] = "unpackbutton=Unpack\r\nsetupbutton=Set up\r\n";

    CleanDisc() : FixtureDisc(kEntry)
    {
        setSkin({});
        write(QStringLiteral("GAMES/DEMO.ZIP"),
              zipOf({{"demo/readme.txt", kReadme, {}}, {"demo/data.bin", QByteArray(4000, 'x'), {}}}));
        write(QStringLiteral("GAMES/DEMO.NFO"), "Demo: a small package.\r\n");
        write(QStringLiteral("GAMES/DEMO.BMP"), bmp(64, 48));
        write(QStringLiteral("MENUDATA/MUSIC.DAT"),
              test::readFile(test::dataPath(QStringLiteral("music/tavimo-theme.mod"))));
        write(QStringLiteral("autorun.sh"), "#!/bin/sh\ncd \"$(dirname \"$0\")\" && exec ./tavimo\n");
        write(QStringLiteral("tavimo"), "#!/bin/sh\n");
        for (const char* name : {"autorun.sh", "tavimo"})
            QFile::setPermissions(path(QLatin1String(name)),
                                  QFile::permissions(path(QLatin1String(name))) | QFile::ExeOwner);
    }
    // A skin the action button's two captions are added to, below its own lines.
    void setSkin(const QByteArray& skin) const { FixtureDisc::setSkin(skin + kCaptions); }
    QString file(const QString& relative) const { return QDir(root()).filePath(relative); }
    // The title's package made the program GAMES/SETUP.SH holding `bytes`.
    void program(const QByteArray& bytes, bool executable = true)
    {
        write(QStringLiteral("MENUDATA/MENUDATA.INI"), QByteArray(kEntry).replace("DEMO.ZIP", "SETUP.SH"));
        write(QStringLiteral("GAMES/SETUP.SH"), bytes);
        QFile::setPermissions(file(QStringLiteral("GAMES/SETUP.SH")),
                              QFile::ReadOwner | QFile::WriteOwner |
                                  (executable ? QFile::ExeOwner : QFile::Permissions()));
    }
};

struct Case {
    const char* name;
    std::function<void(CleanDisc&)> spoil;
    // The one finding, "%DISC%" standing for the disc's folder and "{*}" for any text.
    const char* finding;
    int status;
};

QRegularExpression pattern(const QString& expected, const QString& disc)
{
    QString text = expected;
    text.replace(QLatin1String("%DISC%"), disc);
    const QStringList parts = text.split(QLatin1String("{*}"));
    QStringList escaped;
    for (const QString& part : parts)
        escaped << QRegularExpression::escape(part);
    return QRegularExpression(u'^' + escaped.join(QLatin1String(".*")) + u'$');
}

QStringList findingLines(const Report& report)
{
    QStringList lines = report.text().split(u'\n', Qt::SkipEmptyParts);
    lines.removeLast(); // the summary
    return lines;
}

const Case
    kCases[] =
        {
            // Skin lines the menu ignores although they look like keys.
            {"misspelt key", [](CleanDisc& d) { d.setSkin("mainfrmwidht=9600\r\n"); },
             "MENUDATA/GFX/MENUSKIN.INI:1: warning: `mainfrmwidht` is no key, so this line changes nothing; did you mean `mainfrmwidth`?",
             0},
            {"blanks around a key", [](CleanDisc& d) { d.setSkin("; sizes\r\nfontsize = 14\r\n"); },
             "MENUDATA/GFX/MENUSKIN.INI:2: warning: blanks around the key: the menu takes a key only at the very start of the line and right before its \"=\", so this line changes nothing; did you mean `fontsize=14`?",
             0},
            {"frm for form", [](CleanDisc& d) { d.setSkin("unzipfrmwidth=8400\r\n"); },
             "MENUDATA/GFX/MENUSKIN.INI:1: warning: `unzipfrmwidth` is no key, so this line changes nothing; did you mean `unzipformwidth`?",
             0},
            {"a group header", [](CleanDisc& d) { d.setSkin("[ViewNfoFrm]\r\n"); },
             "MENUDATA/GFX/MENUSKIN.INI:1: warning: `[ViewNfoFrm]` changes nothing: the menu reads no groups, so each key below it applies to the windows the key itself names",
             0},
            {"whole-line key in capitals", [](CleanDisc& d) { d.setSkin("viewnfofontbold=TRUE\r\n"); },
             "MENUDATA/GFX/MENUSKIN.INI:1: warning: the menu takes this key only exactly as `viewnfofontbold=true`, in lower case with nothing before or after it, so this line changes nothing",
             0},
            {"whole-line key with a blank after it", [](CleanDisc& d) { d.setSkin("viewnfofontbold=false \r\n"); },
             "MENUDATA/GFX/MENUSKIN.INI:1: warning: the menu takes this key only exactly as `viewnfofontbold=false`, in lower case with nothing before or after it, so this line changes nothing",
             0},
            {"fontbold=false", [](CleanDisc& d) { d.setSkin("fontbold=false\r\n"); },
             "MENUDATA/GFX/MENUSKIN.INI:1: note: the menu knows only `fontbold=true`; this line changes nothing, which is what it asks for (leave it out)",
             0},
            {"a key set twice", [](CleanDisc& d) { d.setSkin("maintitle=One\r\nmaintitle=Two\r\n"); },
             "MENUDATA/GFX/MENUSKIN.INI:2: warning: `maintitle=` is set again (first on line 1); this later line wins",
             0},
            {"a note after a caption", [](CleanDisc& d) { d.setSkin("maintitle=My Disc ; the title\r\n"); },
             "MENUDATA/GFX/MENUSKIN.INI:1: warning: the menu takes the rest of the line as the value, notes included: it reads `My Disc ; the title`; put the note on a line of its own",
             0},
            // Values that end the menu.
            {"a number that is none", [](CleanDisc& d) { d.setSkin("\r\nfontsize=big\r\n"); },
             "MENUDATA/GFX/MENUSKIN.INI:2: error: the menu ends with \"Skin file %DISC%/MENUDATA/GFX/MENUSKIN.INI, line 2: \"fontsize=big\": \"fontsize=\" needs a number: \"big\" is not a number\"",
             1},
            {"a colour with #", [](CleanDisc& d) { d.setSkin("forecolor=#FFFFFF\r\n"); },
             "MENUDATA/GFX/MENUSKIN.INI:1: error: the menu ends with \"Skin file %DISC%/MENUDATA/GFX/MENUSKIN.INI, line 1: \"forecolor=#FFFFFF\": \"forecolor=\" needs a colour: \"#FFFFFF\" is not bare hexadecimal digits (BBGGRR, no \"&H\" or \"#\")\"",
             1},
            {"no skin file", [](CleanDisc& d) { d.remove(QStringLiteral("MENUDATA/GFX/MENUSKIN.INI")); },
             "MENUDATA/GFX/MENUSKIN.INI: error: the menu ends with \"Cannot read the skin file %DISC%/MENUDATA/GFX/MENUSKIN.INI: {*}\"",
             1},
            // What the skin does to the windows.
            {"a font name with a blank after it", [](CleanDisc& d) { d.setSkin("font=DejaVu Sans \r\n"); },
             "MENUDATA/GFX/MENUSKIN.INI:1: warning: the font `DejaVu Sans ` is neither installed nor in MENUDATA/FONTS: the menu draws these texts in another face, with other widths (the menu keeps the blanks around the name; `DejaVu Sans` without them is there)",
             0},
            {"a font that is not there", [](CleanDisc& d) { d.setSkin("font=Tavimo Nonexistent Sans\r\n"); },
             "MENUDATA/GFX/MENUSKIN.INI:1: warning: the font `Tavimo Nonexistent Sans` is neither installed nor in MENUDATA/FONTS: the menu draws these texts in another face, with other widths",
             0},
            {"a caption wider than its label", [](CleanDisc& d) { d.setSkin("exitbutton=Leave this disc now\r\n"); },
             "MENUDATA/GFX/MENUSKIN.INI:1: warning: the caption `Leave this disc now` is {*} px wide in {*}, wider than its label MainFrm.Exitlabel(0) of 73 px: the menu clips it; make `exitbuttonwidth=` at least {*}",
             0},
            {"a button outside its window", [](CleanDisc& d) { d.setSkin("mainfrmexitbuttonleft=20000\r\n"); },
             "MENUDATA/GFX/MENUSKIN.INI:1: warning: MainFrm.Exit2 lies outside its window: it covers 1333..1351 x 328..346 px of a 673x458 px window, and the menu cuts it at the edge",
             0},
            {"captions in the background's colour",
             [](CleanDisc& d) {
                 const QColor c = QImage(d.file(QStringLiteral("MENUDATA/GFX/MAIN.BMP"))).pixelColor(0, 0);
                 d.setSkin(QStringLiteral("forecolor=%1\r\n")
                               .arg((c.blue() << 16) | (c.green() << 8) | c.red(), 6, 16, QLatin1Char('0'))
                               .toLatin1());
             },
             "MENUDATA/GFX/MENUSKIN.INI:1: warning: the caption of {*}(0) is drawn in {*} over a background of about {*} (BBGGRR): nearly the same colour, so it can hardly be read",
             0},
            {"a window size in pixels", [](CleanDisc& d) { d.setSkin("; main window\r\nmainfrmwidth=673\r\n"); },
             "MENUDATA/GFX/MENUSKIN.INI:2: warning: `mainfrmwidth=673` makes the window 45 px wide: a size in pixels? Sizes are in twips, 15 to the pixel (\u00D715: 10095)",
             0},
            {"a picture box moved over the title list", [](CleanDisc& d) { d.setSkin("mainfrmpictleft=2400\r\n"); },
             "MENUDATA/GFX/MENUSKIN.INI:1: warning: MainFrm.{*} and MainFrm.{*} overlap (160..233 x 88..232 px): one hides part of the other",
             0},
            {"another window's key", [](CleanDisc& d) { d.setSkin("makedirdrivetop=600\r\n"); },
             "MENUDATA/GFX/MENUSKIN.INI:1: warning: `makedirdrivetop` is no key, so this line changes nothing: that window has no such setting, but `browserdrivetop` does this for its own window",
             0},
            {"captions taller than their labels", [](CleanDisc& d) { d.setSkin("buttonheight=90\r\n"); },
             "MENUDATA/GFX/MENUSKIN.INI:1: warning: a line of {*} is {*} px tall, taller than the label MainFrm.UnpackLabel(0) of 6 px: the menu cuts the caption off at the bottom; make `buttonheight=` at least {*} (so are 9 more labels this line reaches)",
             0},
            // How far the catalogue is read.
            {"a trailing comma",
             [](CleanDisc& d) {
                 d.write(QStringLiteral("MENUDATA/MENUDATA.INI"), kEntry.trimmed() + ",\r\n" + kSecond);
             },
             "MENUDATA/MENUDATA.INI:1: warning: the comma at the end of this line leaves an empty field after it, which ends the catalogue quietly: the menu shows 1 title and reads nothing below",
             0},
            {"an empty line between entries",
             [](CleanDisc& d) { d.write(QStringLiteral("MENUDATA/MENUDATA.INI"), kEntry + "\r\n" + kSecond); },
             "MENUDATA/MENUDATA.INI:2: warning: this empty line is an empty field, which ends the catalogue quietly: the menu shows 1 title and reads nothing below",
             0},
            {"an empty field",
             [](CleanDisc& d) {
                 d.write(QStringLiteral("MENUDATA/MENUDATA.INI"),
                         kEntry + "GAMES\\DEMO.ZIP,,GAMES\\DEMO.BMP,Demo two\r\n");
             },
             "MENUDATA/MENUDATA.INI:2: warning: the info file of entry 2 is empty, which ends the catalogue quietly: the menu shows 1 title and reads nothing below",
             0},
            {"an unclosed quote",
             [](CleanDisc& d) {
                 d.write(QStringLiteral("MENUDATA/MENUDATA.INI"),
                         kEntry.trimmed().replace(",Demo", ",\"Demo") + "\r\n" + kSecond);
             },
             "MENUDATA/MENUDATA.INI:1: warning: this quote is never closed: the title of entry 1 runs to the end of the file (line 2), taking in every line below",
             0},
            {"a blank after the last entry",
             [](CleanDisc& d) { d.write(QStringLiteral("MENUDATA/MENUDATA.INI"), kEntry + " "); },
             "MENUDATA/MENUDATA.INI:2: error: a blank after the last entry is read as the start of another entry, and the menu ends with the box \"Input past end of file\": \"The MENUDATA.INI file in not setup correctly.\"",
             1},
            {"an end-of-file character",
             [](CleanDisc& d) { d.write(QStringLiteral("MENUDATA/MENUDATA.INI"), kEntry + "\x1A"); },
             "MENUDATA/MENUDATA.INI:2: error: the end-of-file character (Ctrl-Z, 0x1A) after the last entry is read as the start of another entry, and the menu ends with the box \"Input past end of file\": \"The MENUDATA.INI file in not setup correctly.\"",
             1},
            {"an entry cut short",
             [](CleanDisc& d) {
                 d.write(QStringLiteral("MENUDATA/MENUDATA.INI"), kEntry + "GAMES\\DEMO.ZIP,GAMES\\DEMO.NFO");
             },
             "MENUDATA/MENUDATA.INI:2: error: entry 2 has only 2 of its 4 fields, and the menu ends with the box \"Input past end of file\": \"The MENUDATA.INI file in not setup correctly.\"",
             1},
            {"no catalogue", [](CleanDisc& d) { d.remove(QStringLiteral("MENUDATA/MENUDATA.INI")); },
             "MENUDATA/MENUDATA.INI: error: the menu ends with the box \"File not found\": \"The MENUDATA.INI file in not setup correctly.\"",
             1},
            {"a catalogue found by its letter case",
             [](CleanDisc& d) {
                 QFile::rename(d.file(QStringLiteral("MENUDATA/MENUDATA.INI")),
                               d.file(QStringLiteral("MENUDATA/menudata.ini")));
             },
             "MENUDATA/menudata.ini:1: note: the menu asks for `MENUDATA\\MENUDATA.INI` and finds this file only because letter case is ignored; fine for this menu, but the disc depends on it",
             0},
            // Where a line holds more or fewer fields than an entry: said once, at that line.
            {"a line of three fields",
             [](CleanDisc& d) {
                 d.write(QStringLiteral("MENUDATA/MENUDATA.INI"),
                         QByteArray(kEntry).replace("GAMES\\DEMO.BMP,", "") + kSecond);
             },
             "MENUDATA/MENUDATA.INI:1: error: line 1 has 3 fields; an entry has 4, so the menu reads every entry below it shifted by 1 field",
             1},
            {"a title with a comma not in quotes",
             [](CleanDisc& d) {
                 d.write(QStringLiteral("MENUDATA/MENUDATA.INI"),
                         QByteArray(kEntry).replace(",Demo", ",Demo, the game") + kSecond);
             },
             "MENUDATA/MENUDATA.INI:1: error: line 1 has 5 fields; an entry has 4, so the menu reads every entry below it shifted by 1 field; a title with a comma goes in double quotes (\"Docs, Samples and Extras\")", 1},
            // Text files saved as UTF-16: one finding, no storm after it.
            {"a catalogue in UTF-16",
             [](CleanDisc& d) { d.write(QStringLiteral("MENUDATA/MENUDATA.INI"), utf16(kEntry)); },
             "MENUDATA/MENUDATA.INI:1: error: the file is saved as UTF-16 LE: the menu reads it byte by byte, so no name in it leads to a file; save it as UTF-8",
             1},
            {"a skin in UTF-16",
             [](CleanDisc& d) { d.setSkin(utf16("maintitle=My Disc\r\nfontsize=big\r\nmainfrmwidht=9600\r\n")); },
             "MENUDATA/GFX/MENUSKIN.INI:1: warning: the file is saved as UTF-16 LE: the menu reads it byte by byte and finds no key in it, so the skin changes nothing; save it as UTF-8",
             0},
            {"an info text in UTF-16 without its mark",
             [](CleanDisc& d) {
                 d.write(QStringLiteral("GAMES/DEMO.NFO"), utf16("Demo: a small package.\r\n", true, false));
             },
             "GAMES/DEMO.NFO:1: warning: the file is saved as UTF-16 BE: the viewer reads it byte by byte and shows a mark between every two letters; save it as UTF-8",
             0},
            // Names that work on the author's machine and not on the burnt disc.
            {"a package above the disc's root",
             [](CleanDisc& d) {
                 d.write(QStringLiteral("MENUDATA/MENUDATA.INI"),
                         QByteArray(kEntry).replace("GAMES\\DEMO.ZIP", "GAMES\\..\\..\\DEMO.ZIP"));
             },
             "MENUDATA/MENUDATA.INI:1: error: the package file `GAMES\\..\\..\\DEMO.ZIP` climbs above the disc's root with \"..\": it is found on this machine but not on the burnt disc; name it from the disc's root",
             1},
            {"a package by its absolute path",
             [](CleanDisc& d) {
                 d.write(QStringLiteral("MENUDATA/MENUDATA.INI"),
                         QByteArray(kEntry).replace("GAMES\\DEMO.ZIP", "\\GAMES\\DEMO.ZIP"));
             },
             "MENUDATA/MENUDATA.INI:1: error: the package file `\\GAMES\\DEMO.ZIP` is an absolute path: it is found on this machine but not on the burnt disc; name it from the disc's root",
             1},
            {"an info file on a drive",
             [](CleanDisc& d) {
                 d.write(QStringLiteral("MENUDATA/MENUDATA.INI"),
                         QByteArray(kEntry).replace("GAMES\\DEMO.NFO", "C:\\GAMES\\DEMO.NFO"));
             },
             "MENUDATA/MENUDATA.INI:1: warning: the info file `C:\\GAMES\\DEMO.NFO` names a drive: it is found on this machine but not on the burnt disc; name it from the disc's root",
             0},
            {"two titles alike",
             [](CleanDisc& d) { d.write(QStringLiteral("MENUDATA/MENUDATA.INI"), kEntry + kEntry); },
             "MENUDATA/MENUDATA.INI:2: warning: the title `Demo` is the same as entry 1's (line 1): the user cannot tell them apart",
             0},
            // What the entries name.
            {"a missing package", [](CleanDisc& d) { d.remove(QStringLiteral("GAMES/DEMO.ZIP")); },
             "MENUDATA/MENUDATA.INI:1: error: the package file `GAMES\\DEMO.ZIP` is missing: the menu says \"Error: Can't find %DISC%/GAMES/DEMO.ZIP\"",
             1},
            {"a name with a zero byte",
             [](CleanDisc& d) {
                 d.write(QStringLiteral("MENUDATA/MENUDATA.INI"),
                         QByteArray(kEntry).replace("DEMO.ZIP", QByteArray("DE\0MO.ZIP", 9)));
             },
             "MENUDATA/MENUDATA.INI:1: error: the package file `GAMES\\DE\\x00MO.ZIP` is missing: the menu says \"Error: Can't find %DISC%/GAMES/DE\\u0000MO.ZIP\"",
             1},
            {"a missing info file", [](CleanDisc& d) { d.remove(QStringLiteral("GAMES/DEMO.NFO")); },
             "MENUDATA/MENUDATA.INI:1: warning: the info file `GAMES\\DEMO.NFO` is missing: selecting `Demo` shows an error box",
             0},
            {"a name found by its letter case",
             [](CleanDisc& d) {
                 d.write(QStringLiteral("MENUDATA/MENUDATA.INI"), QByteArray(kEntry).replace("DEMO.NFO", "demo.nfo"));
             },
             "MENUDATA/MENUDATA.INI:1: note: `GAMES\\demo.nfo` is found only because letter case is ignored (on the disc: `GAMES/DEMO.NFO`); fine for this menu, but the disc depends on it",
             0},
            {"an info file with a UTF-8 mark but other bytes",
             [](CleanDisc& d) {
                 d.write(QStringLiteral("GAMES/DEMO.NFO"), "\xEF\xBB\xBF"
                                                           "Demo\r\nCaf\xE9s\r\n");
             },
             "GAMES/DEMO.NFO:1: warning: the file begins with a UTF-8 byte-order mark but is no valid UTF-8: the viewer shows replacement marks",
             0},
            {"an info file in Windows-1252",
             [](CleanDisc& d) { d.write(QStringLiteral("GAMES/DEMO.NFO"), "Demo\r\nCaf\xE9s of M\xFCnchen\r\n"); },
             "GAMES/DEMO.NFO:2: warning: the text is neither UTF-8 nor CP437 art but another code page (Windows-1252?): the viewer shows `Caf\xC3\xA9s` as `Caf\xCE\x98s`; save it as UTF-8 with a byte-order mark",
             0},
            {"a title no font has",
             [](CleanDisc& d) {
                 d.write(QStringLiteral("MENUDATA/MENUDATA.INI"),
                         QByteArray(kEntry).replace(",Demo", ",Demo \xE3\x83\x87\xE3\x83\xA2"));
             },
             "MENUDATA/MENUDATA.INI:1: warning: the title `Demo \xE3\x83\x87\xE3\x83\xA2` holds `\xE3\x83\x87` (U+30C7), which is in no font of a standard system nor of the disc: the list shows a box for it; put a font that has it in MENUDATA/FONTS",
             0},
            {"an info text no font has",
             [](CleanDisc& d) { d.write(QStringLiteral("GAMES/DEMO.NFO"), "Demo\r\n\xE3\x83\x87\xE3\x83\xA2\r\n"); },
             "GAMES/DEMO.NFO:2: warning: `\xE3\x83\x87` (U+30C7) is in no font of a standard system nor of the disc: the viewer shows a box for it; put a font that has it in MENUDATA/FONTS",
             0},
            {"a picture that does not load",
             [](CleanDisc& d) { d.write(QStringLiteral("GAMES/DEMO.BMP"), "not a picture"); },
             "GAMES/DEMO.BMP:1: warning: the picture does not load; the menu says \"Can't load the picture file %DISC%/GAMES/DEMO.BMP: {*}\"",
             0},
            {"a picture larger than its box",
             [](CleanDisc& d) { d.write(QStringLiteral("GAMES/DEMO.BMP"), bmp(200, 100)); },
             "GAMES/DEMO.BMP:1: warning: the picture is 200x100 px, larger than the picture box (129x153 px): the menu cuts it at the box's right and bottom edges",
             0},
            {"a label width in pixels", [](CleanDisc& d) { d.setSkin("exitbutton=Exit\r\nexitbuttonwidth=60\r\n"); },
             "MENUDATA/GFX/MENUSKIN.INI:2: warning: the caption `Exit` is {*} px wide in {*}, wider than its label MainFrm.Exitlabel(0) of 4 px: the menu clips it; make `exitbuttonwidth=` at least {*} (a size in pixels? Sizes are in twips, \u00D715: 900)",
             0},
            {"a font size of 0", [](CleanDisc& d) { d.setSkin("fontsize=0\r\n"); },
             "MENUDATA/GFX/MENUSKIN.INI:1: warning: a font size of 0 points: no font has it, so the menu draws these texts in the system's default size; give a size such as 10",
             0},
            {"a width that clips its caption",
             [](CleanDisc& d) { d.setSkin("exitbutton=Exit\r\nexitbuttonwidth=150\r\n"); },
             "MENUDATA/GFX/MENUSKIN.INI:2: warning: the caption `Exit` is {*} px wide in {*}, wider than its label MainFrm.Exitlabel(0) of 10 px: the menu clips it; make `exitbuttonwidth=` at least {*}",
             0},
            {"no caption for the action button",
             [](CleanDisc& d) {
                 d.FixtureDisc::setSkin("unpackbutton=Unpack\r\n");
                 d.program("#!/bin/sh\n");
             },
             "MENUDATA/GFX/MENUSKIN.INI: warning: the skin sets no `setupbutton=`: the action button reads \"Text2\" whenever a program is selected",
             0},
            // The bitmap set.
            {"a background with see-through pixels",
             [](CleanDisc& d) {
                 QImage image(673, 458, QImage::Format_ARGB32);
                 image.fill(QColor(0x33, 0x66, 0x99, 128));
                 image.save(d.file(QStringLiteral("MENUDATA/GFX/MAIN.BMP")), "PNG");
             },
             "MENUDATA/GFX/MAIN.BMP:1: warning: the background has see-through pixels (an alpha channel): the menu draws it over the window's grey, washed out; save it without transparency",
             0},
            {"a missing bitmap", [](CleanDisc& d) { d.remove(QStringLiteral("MENUDATA/GFX/EXIT1.BMP")); },
             "MENUDATA/GFX/EXIT1.BMP: error: the menu ends with \"Cannot load the bitmap MENUDATA\\GFX\\EXIT1.BMP (%DISC%/MENUDATA/GFX/EXIT1.BMP): {*}\"",
             1},
            {"a truncated bitmap",
             [](CleanDisc& d) {
                 const QByteArray b = test::readFile(d.file(QStringLiteral("MENUDATA/GFX/VIEWER.BMP")));
                 d.write(QStringLiteral("MENUDATA/GFX/VIEWER.BMP"), b.left(b.size() / 2));
             },
             "MENUDATA/GFX/VIEWER.BMP:1: warning: the file is cut short: it holds 246 of its 493 rows of pixels (476265 of 952530 bytes), and the menu draws the missing rows black",
             0},
            {"a background smaller than its window",
             [](CleanDisc& d) { d.write(QStringLiteral("MENUDATA/GFX/MAIN.BMP"), bmp(600, 458)); },
             "MENUDATA/GFX/MAIN.BMP:1: warning: the bitmap is 600x458 px but the main window is 673x458 px: part of the window shows no background",
             0},
            {"a highlight of another size",
             [](CleanDisc& d) { d.write(QStringLiteral("MENUDATA/GFX/EXIT2.BMP"), bmp(20, 18)); },
             "MENUDATA/GFX/EXIT2.BMP:1: warning: the bitmap is 20x18 px but `MENUDATA/GFX/EXIT1.BMP`, which it is drawn over, is 18x18 px: the two do not cover each other",
             0},
            {"a bitmap found by its letter case",
             [](CleanDisc& d) {
                 QFile::rename(d.file(QStringLiteral("MENUDATA/GFX/OK1.BMP")),
                               d.file(QStringLiteral("MENUDATA/GFX/ok1.bmp")));
             },
             "MENUDATA/GFX/ok1.bmp:1: note: the menu asks for `MENUDATA\\GFX\\OK1.BMP` and finds this file only because letter case is ignored; fine for this menu, but the disc depends on it",
             0},
            // Packages.
            {"an empty archive", [](CleanDisc& d) { d.write(QStringLiteral("GAMES/DEMO.ZIP"), zipOf({})); },
             "GAMES/DEMO.ZIP:1: warning: the archive holds nothing: unpacking it writes no file", 0},
            {"a damaged archive",
             [](CleanDisc& d) {
                 QByteArray z = test::readFile(d.file(QStringLiteral("GAMES/DEMO.ZIP")));
                 z[z.indexOf("small package")] = 'S';
                 d.write(QStringLiteral("GAMES/DEMO.ZIP"), z);
             },
             "GAMES/DEMO.ZIP:1: error: unpacking would fail at `demo/readme.txt`: {*}", 1},
            {"an entry that climbs out",
             [](CleanDisc& d) {
                 d.write(QStringLiteral("GAMES/DEMO.ZIP"),
                         zipOf({{"demo/readme.txt", kReadme, {}}, {"../outside.txt", kReadme, {}}}));
             },
             "GAMES/DEMO.ZIP:1: error: unpacking would fail at `../outside.txt`: refused for safety: {*}", 1},
            {"a link that leads out",
             [](CleanDisc& d) {
                 d.write(QStringLiteral("GAMES/DEMO.ZIP"),
                         zipOf({{"demo/readme.txt", kReadme, {}}, {"demo/etc", {}, "/etc"}}));
             },
             "GAMES/DEMO.ZIP:1: error: unpacking would fail at `demo/etc`: refused for safety: {*}", 1},
            {"a program without the execute bit",
             [](CleanDisc& d) {
                 d.program("\x7F"
                           "ELF\x02\x01\x01",
                           false);
             },
             "GAMES/SETUP.SH:1: error: the program lacks the execute permission: the menu cannot start it (set it with chmod +x, and keep it when the disc is made)",
             1},
            {"a script without #!", [](CleanDisc& d) { d.program("echo hi\n"); },
             "GAMES/SETUP.SH:1: error: the program is no executable file and its first line is no `#!` line: the system cannot start it (Exec format error)",
             1},
            {"a script without the execute bit", [](CleanDisc& d) { d.program("#!/bin/sh\necho hi\n", false); },
             "GAMES/SETUP.SH:1: note: the script lacks the execute permission: the menu starts it through `/bin/sh`",
             0},
            {"a script with Windows line ends", [](CleanDisc& d) { d.program("#!/bin/sh\r\necho hi\r\n"); },
             "GAMES/SETUP.SH:1: error: the program cannot start; the menu says \"Can't start the program GAMES\\SETUP.SH: Windows line end in the \"#!\" line: the system looks for \"/bin/sh\\r\"\"; save it with Unix line ends (LF)",
             1},
            {"a byte-order mark before #!", [](CleanDisc& d) { d.program("\xEF\xBB\xBF#!/bin/sh\necho hi\n"); },
             "GAMES/SETUP.SH:1: error: the program cannot start; the menu says \"The program's first line starts with a byte-order mark before \"#!\" (saved as UTF-8 with BOM), so the system does not see its interpreter: GAMES\\SETUP.SH\"; save it as UTF-8 without a byte-order mark",
             1},
            {"an interpreter no standard system has",
             [](CleanDisc& d) { d.program("#!/usr/bin/python2\nprint 'hi'\n"); }, "GAMES/SETUP.SH:1: error: the program cannot start; the menu says \"Can't start the program GAMES\\SETUP.SH: Interpreter /usr/bin/python2 is not on Debian 12, which has no Python 2 (it has /usr/bin/python3)\"",
             1},
            {"an interpreter on the disc named without its path",
             [](CleanDisc& d) {
                 d.program("#!mytool\n");
                 d.write(QStringLiteral("mytool"), "#!/bin/sh\n");
             },
             "GAMES/SETUP.SH:1: error: the program cannot start; the menu says \"Can't start the program GAMES\\SETUP.SH: Interpreter path not absolute: mytool (the system does not search for it)\"",
             1},
            {"a program that is a named pipe",
             [](CleanDisc& d) {
                 d.program({});
                 d.remove(QStringLiteral("GAMES/SETUP.SH"));
                 ::mkfifo(QFile::encodeName(d.file(QStringLiteral("GAMES/SETUP.SH"))).constData(), 0644);
             },
             "GAMES/SETUP.SH:1: error: the program cannot start; the menu says \"Not a program file but a named pipe, a device or a socket: GAMES\\SETUP.SH\"",
             1},
            // Music and the disc as a whole.
            {"music that is no module",
             [](CleanDisc& d) { d.write(QStringLiteral("MENUDATA/MUSIC.DAT"), "no module"); },
             "MENUDATA/MUSIC.DAT:1: warning: the music does not load: the menu shows the box \"Music Init Error!\" and runs without music",
             0},
            {"silent music", [](CleanDisc& d) { d.write(QStringLiteral("MENUDATA/MUSIC.DAT"), silentModule()); },
             "MENUDATA/MUSIC.DAT:1: warning: the music loads but is silent over its first 5 seconds", 0},
            {"autorun.sh with Windows line ends",
             [](CleanDisc& d) {
                 d.write(QStringLiteral("autorun.sh"), "#!/bin/sh\r\ncd \"$(dirname \"$0\")\" && exec ./tavimo\r\n");
             },
             "autorun.sh:1: error: autorun.sh has Windows line ends: `sh autorun.sh` stops with a syntax error and the system looks for an interpreter whose name ends in CR, so the menu never starts; save it with Unix line ends (LF)",
             1},
            {"a disc's source",
             [](CleanDisc& d) {
                 d.remove(QStringLiteral("tavimo"));
                 d.remove(QStringLiteral("autorun.sh"));
             },
             "tavimo: note: no menu program beside MENUDATA: checked as a disc's source, to which scripts/make-disc adds the program, MENUDATA/LIB and autorun.sh",
             0},
            {"no autorun.sh", [](CleanDisc& d) { d.remove(QStringLiteral("autorun.sh")); },
             "autorun.sh: warning: the disc has no autorun.sh: nothing offers to start the menu when the disc is inserted",
             0},
            // Sizes are the files' own; sparse files make a large disc cheaply.
            {"more than a CD",
             [](CleanDisc& d) {
                 QFile f(d.file(QStringLiteral("PACKAGES/FILL.BIN")));
                 QDir().mkpath(d.file(QStringLiteral("PACKAGES")));
                 f.open(QIODevice::WriteOnly);
                 f.resize(750'000'000);
             },
             ".: note: the disc holds 75{*} MB: more than a CD (700 MB) takes, it needs a DVD", 0},
            {"more than a DVD",
             [](CleanDisc& d) {
                 QFile f(d.file(QStringLiteral("PACKAGES/FILL.BIN")));
                 QDir().mkpath(d.file(QStringLiteral("PACKAGES")));
                 f.open(QIODevice::WriteOnly);
                 f.resize(4'800'000'000LL);
             },
             ".: warning: the disc holds 480{*} MB: more than a DVD (4.7 GB) takes", 0},
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

class BrokenDisc : public ::testing::TestWithParam<Case> {};

TEST_P(BrokenDisc, GivesExactlyItsFinding)
{
    const Case& c = GetParam();
    CleanDisc disc;
    c.spoil(disc);
    const Report report = checkDisc(disc.root());
    const QStringList lines = findingLines(report);
    ASSERT_EQ(lines.size(), 1) << report.text().toStdString();
    EXPECT_TRUE(pattern(QString::fromUtf8(c.finding), disc.root()).match(lines[0]).hasMatch())
        << "want: " << c.finding << "\ngot:  " << lines[0].toStdString();
    EXPECT_EQ(report.exitStatus(), c.status);
}

INSTANTIATE_TEST_SUITE_P(Mistakes, BrokenDisc, ::testing::ValuesIn(kCases), [](const auto& tested) {
    std::string name;
    for (const char* p = tested.param.name; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

TEST(Checker, CleanDiscGivesNothing)
{
    CleanDisc disc;
    const Report report = checkDisc(disc.root());
    EXPECT_TRUE(report.findings().empty()) << report.text().toStdString();
    EXPECT_EQ(report.exitStatus(), kClean);
    EXPECT_THAT(report.summary().toStdString(), ::testing::HasSubstr("1 title"));
}

// The viewer reads UTF-8 with or without a mark, and CP437 art as CP437: none of them is a mistake.
TEST(Checker, InfoTextsTheViewerReadsRightGiveNothing)
{
    for (const QByteArray& text :
         {QByteArray("Demo\r\nCaf\xC3\xA9 edition\r\n"),
          QByteArray("\xEF\xBB\xBF"
                     "Demo\r\nCaf\xC3\xA9 edition\r\n"),
          QByteArray("\xC9\xCD\xCD\xBB\r\n\xBA Demo \xBA\r\n\xC8\xCD\xCD\xBC\r\n"),
          QByteArray("\xD0\x94\xD0\xB5\xD0\xBC\xD0\xBE \xCE\x94\xCE\xB5\xCE\xBC\xCE\xBF\r\n")}) {
        CleanDisc disc;
        disc.write(QStringLiteral("GAMES/DEMO.NFO"), text);
        const Report report = checkDisc(disc.root());
        EXPECT_TRUE(report.findings().empty()) << report.text().toStdString();
    }
}

TEST(Checker, SampleDiscHasNoErrorAndNoWarning)
{
    const QString disc = QStringLiteral(TAVIMO_SAMPLE_DISC);
    if (!QFileInfo::exists(disc + QStringLiteral("/MENUDATA")))
        GTEST_SKIP() << "the sample disc is not built";
    const Report report = checkDisc(disc);
    EXPECT_EQ(report.count(Severity::Error), 0) << report.text().toStdString();
    EXPECT_EQ(report.count(Severity::Warning), 0) << report.text().toStdString();
    EXPECT_EQ(report.exitStatus(), kClean);
}

// The libraries a disc carries: each one they need must be carried too, or be on the system. A
// system library copied onto the disc needs only system libraries; the same copy asking for a
// library that exists nowhere is reported.
TEST(Checker, CarriedLibrariesMustBeComplete)
{
    QString library;
    for (const char* candidate : {"/lib/x86_64-linux-gnu/libz.so.1", "/usr/lib/x86_64-linux-gnu/libz.so.1",
                                  "/usr/lib/libz.so.1", "/lib64/libz.so.1"}) {
        if (QFileInfo::exists(QLatin1String(candidate))) {
            library = QLatin1String(candidate);
            break;
        }
    }
    if (library.isEmpty())
        GTEST_SKIP() << "no libz.so.1 to copy";
    const QByteArray bytes = test::readFile(library);
    ASSERT_TRUE(bytes.contains(QByteArray("libc.so.6\0", 10)));

    CleanDisc complete;
    complete.write(QStringLiteral("MENUDATA/LIB/libz.so.1"), bytes);
    EXPECT_TRUE(checkDisc(complete.root()).findings().empty()) << checkDisc(complete.root()).text().toStdString();

    CleanDisc incomplete;
    incomplete.write(QStringLiteral("MENUDATA/LIB/libz.so.1"),
                     QByteArray(bytes).replace(QByteArray("libc.so.6\0", 10), QByteArray("libq.so.6\0", 10)));
    const Report report = checkDisc(incomplete.root());
    EXPECT_EQ(findingLines(report),
              QStringList{QStringLiteral("MENUDATA/LIB/libz.so.1:1: error: needs `libq.so.6`, which is neither in "
                                         "MENUDATA/LIB nor a system library")});
    EXPECT_EQ(report.exitStatus(), kWouldFail);
}

// The program itself: exit statuses, the summary line and the JSON form.
struct ProgramRun {
    int status;
    QString out;
};

ProgramRun runChecker(const QStringList& args)
{
    QProcess process;
    process.start(QStringLiteral(TAVIMO_CHECK_PROGRAM), args);
    process.waitForFinished(120000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput())};
}

TEST(CheckerProgram, ExitStatusSaysHowBadTheDiscIs)
{
    CleanDisc clean;
    EXPECT_EQ(runChecker({clean.root()}).status, 0);

    CleanDisc broken;
    broken.write(QStringLiteral("MENUDATA/MENUDATA.INI"), kEntry + " ");
    const ProgramRun run = runChecker({broken.root()});
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.out.toStdString(), ::testing::StartsWith("MENUDATA/MENUDATA.INI:2: error: "));
    EXPECT_THAT(run.out.toStdString(), ::testing::HasSubstr("1 error, 0 warnings, 0 notes"));

    QTemporaryDir empty;
    EXPECT_EQ(runChecker({empty.path()}).status, 2);
    EXPECT_EQ(runChecker({empty.path() + QStringLiteral("/nothing")}).status, 2);
    EXPECT_EQ(runChecker({}).status, 2);
}

TEST(CheckerProgram, JsonCarriesTheSameFindings)
{
    CleanDisc disc;
    disc.setSkin("mainfrmwidht=9600\r\n");
    const ProgramRun run = runChecker({QStringLiteral("--json"), disc.root()});
    EXPECT_EQ(run.status, 0);
    const QJsonObject root = QJsonDocument::fromJson(run.out.toUtf8()).object();
    ASSERT_EQ(root[QStringLiteral("findings")].toArray().size(), 1);
    const QJsonObject finding = root[QStringLiteral("findings")].toArray()[0].toObject();
    EXPECT_EQ(finding[QStringLiteral("file")].toString(), QStringLiteral("MENUDATA/GFX/MENUSKIN.INI"));
    EXPECT_EQ(finding[QStringLiteral("line")].toInt(), 1);
    EXPECT_EQ(finding[QStringLiteral("severity")].toString(), QStringLiteral("warning"));
    EXPECT_EQ(root[QStringLiteral("warnings")].toInt(), 1);

    // Finding for finding the text's lines, a file that is not there without a line in both.
    disc.remove(QStringLiteral("autorun.sh"));
    const QJsonArray findings =
        QJsonDocument::fromJson(runChecker({QStringLiteral("--json"), disc.root()}).out.toUtf8())
            .object()[QStringLiteral("findings")]
            .toArray();
    QStringList fromJson;
    for (const QJsonValue& value : findings) {
        const QJsonObject f = value.toObject();
        const QString where = f[QStringLiteral("line")].isNull() ? f[QStringLiteral("file")].toString()
                                                                 : QStringLiteral("%1:%2")
                                                                       .arg(f[QStringLiteral("file")].toString())
                                                                       .arg(f[QStringLiteral("line")].toInt());
        fromJson << QStringLiteral("%1: %2: %3")
                        .arg(where, f[QStringLiteral("severity")].toString(), f[QStringLiteral("message")].toString());
    }
    QStringList text = runChecker({disc.root()}).out.split(u'\n', Qt::SkipEmptyParts);
    text.removeLast();
    EXPECT_EQ(fromJson, text);
    EXPECT_THAT(text.join(u'\n').toStdString(), ::testing::HasSubstr("autorun.sh: warning: "));
}

TEST(CheckerProgram, RendersEveryWindowAndAContactSheet)
{
    CleanDisc disc;
    disc.write(QStringLiteral("MENUDATA/MENUDATA.INI"),
               kEntry + "GAMES\\SETUP.SH,GAMES\\DEMO.NFO,GAMES\\DEMO.BMP,Setup\r\n");
    QTemporaryDir out;
    const ProgramRun run = runChecker({QStringLiteral("--render"), out.path(), disc.root()});
    ASSERT_EQ(run.status, 0) << run.out.toStdString();
    QStringList files = QDir(out.path()).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    EXPECT_EQ(files, (QStringList{"browser.png", "contact-sheet.png", "main-title-1.png", "main-title-2.png",
                                  "main.png", "message.png", "new-folder.png", "progress-half.png",
                                  "progress-start.png", "viewer-1.png", "viewer-2.png"}));
    // Drawn at the windows' sizes: the fixture's bitmaps are the design-time sizes.
    EXPECT_EQ(QImage(QDir(out.path()).filePath(QStringLiteral("main.png"))).size(), QSize(673, 458));
    EXPECT_EQ(QImage(QDir(out.path()).filePath(QStringLiteral("message.png"))).size(), QSize(452, 99));
    // A title selected shows its picture in the picture box.
    const QImage selected(QDir(out.path()).filePath(QStringLiteral("main-title-1.png")));
    EXPECT_EQ(selected.pixel(5040 / 15 + 10, 1320 / 15 + 10), QColor::fromRgb(0x336699).rgb());

    // The contact sheet shows the pictures in the order written, four to a row, all at one
    // scale: a small window stays small beside the main window.
    const QImage sheet(QDir(out.path()).filePath(QStringLiteral("contact-sheet.png")));
    QStringList shots = run.out.split(u'\n', Qt::SkipEmptyParts);
    shots.removeLast();
    QSize largest;
    for (const QString& shot : shots)
        largest = largest.expandedTo(QImage(shot).size());
    const double scale = 340.0 / std::max(largest.width(), largest.height());
    const int cellWidth = int(largest.width() * scale + 0.5), cellHeight = int(largest.height() * scale + 0.5);
    for (int i = 0; i < shots.size(); ++i) {
        const int x0 = 10 + (i % 4) * (cellWidth + 10), y = 10 + (i / 4) * (cellHeight + 30) + cellHeight / 2;
        int drawn = 0;
        for (int x = x0; x < x0 + cellWidth; ++x)
            drawn += sheet.pixel(x, y) != qRgb(0x30, 0x30, 0x30);
        EXPECT_NEAR(drawn, QImage(shots[i]).width() * scale, 2) << shots[i].toStdString();
    }
}

// The README's key table is the code's: regenerate it with `tavimo-check --key-table`.
TEST(Readme, KeyTableMatchesTheCode)
{
    const QString readme = QString::fromUtf8(test::readFile(QStringLiteral(TAVIMO_README)));
    const QString begin = QStringLiteral("<!-- skin-keys:begin -->\n");
    const QString end = QStringLiteral("<!-- skin-keys:end -->");
    const qsizetype from = readme.indexOf(begin);
    const qsizetype to = readme.indexOf(end);
    ASSERT_GE(from, 0) << "README.md has no skin key table";
    ASSERT_GT(to, from);
    const QString table = readme.mid(from + begin.size(), to - from - begin.size());
    EXPECT_EQ(table, skinKeyTable()) << "README.md's skin key table differs from the code's; regenerate it with "
                                        "scripts/update-readme-keys";
}

} // namespace
} // namespace tavimo::check
