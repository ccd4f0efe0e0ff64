// Writes the Tavimo sample disc: the skin's 20 bitmaps and MENUSKIN.INI, the catalogue, info
// texts and pictures, three ZIP packages (one of them large), two small programs, the music and
// the autorun script. Everything is made here; nothing is downloaded or copied from elsewhere.
//
//   tavimo_discgen --out DIR [--music FILE] [--sources DIR] [--big-mb N]
//
// --music names the module to play (written as MENUDATA/MUSIC.DAT); --sources writes the files
// of the two small archives a second time, unpacked, so tests can compare an extraction with them.
// The output is the same on every run. The menu program itself is copied beside MENUDATA by the
// build, not by this tool.
#include "artwork.h"
#include "content.h"
#include "skinfile.h"
#include "zipwriter.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <stdexcept>

using namespace tavimo::discgen;

namespace {

// Turns a catalogue name ("PACKAGES\STARTER.ZIP") into the file's place under `root`.
QString onDisc(const QString& root, const QString& catalogueName)
{
    QString relative = catalogueName;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The catalogue may spell a name in another case than the file (the menu matches it); the
    // file itself is written in upper case, as discs of the time had it.
    return QDir(root).filePath(relative.toUpper());
}

void writeFile(const QString& path, const QByteArray& bytes, int permissions = 0644)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write " + path.toStdString() + ": " + file.errorString().toStdString());
    if (file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString() + ": " + file.errorString().toStdString());
    file.close();
    QFileDevice::Permissions perms =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    if (permissions & 0111)
        perms |= QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    file.setPermissions(perms);
}

void writeImage(const QString& path, const QImage& image, const char* format)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!image.save(path, format))
        throw std::runtime_error("cannot write the picture " + path.toStdString());
}

void writeArchive(const QString& path, const Package& package)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The large package is stored: its bytes do not compress, and deflating them only costs time.
    ZipWriter zip(path, package.bulk.empty() ? ZipWriter::Compression::Deflate : ZipWriter::Compression::Store);
    for (const PackageFile& file : package.files) {
        if (file.path.endsWith(QLatin1Char('/')))
            zip.addFolder(file.path);
        else
            zip.addFile(file.path, file.data, file.permissions);
    }
    for (const BulkFile& bulk : package.bulk) {
        BulkStream stream(bulk.seed);
        zip.addFile(bulk.path, bulk.size, [&stream](char* buffer, std::size_t length) { stream.fill(buffer, length); });
    }
    zip.close();
}

void writeSources(const QString& root, const Package& package)
{
    const QString folder = QDir(root).filePath(package.key);
    QDir(folder).removeRecursively();
    for (const PackageFile& file : package.files) {
        const QString path = QDir(folder).filePath(file.path);
        if (file.path.endsWith(QLatin1Char('/')))
            QDir().mkpath(path);
        else
            writeFile(path, file.data, file.permissions);
    }
}

QByteArray readInput(const char* what, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(std::string("cannot read the ") + what + " " + path.toStdString() + ": " +
                                 file.errorString().toStdString());
    return file.readAll();
}

// The faces of DejaVu that the sample skin names (its captions are bold, the viewer's text is
// not; the other weight of each is there for authors who change the bold keys).
const char* const kSkinFonts[] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSansMono.ttf",
                                  "DejaVuSansMono-Bold.ttf"};

struct DiscInputs {
    QString music;       // a module, or empty
    QString autorun;     // the autorun script to put at the root, or empty for the built-in one
    QString fonts;       // the folder holding the DejaVu files, or empty
    QString fontLicence; // DejaVu's licence, put beside the fonts
};

void writeDisc(const QString& root, const DiscInputs& inputs, const QString& sourcesRoot, int bulkMegabytes)
{
    const QString& musicPath = inputs.music;
    const QString gfx = QDir(root).filePath(QStringLiteral("MENUDATA/GFX"));
    for (const NamedImage& bitmap : skinBitmaps())
        writeImage(QDir(gfx).filePath(bitmap.file), bitmap.image, "BMP");
    writeFile(QDir(gfx).filePath(QStringLiteral("MENUSKIN.INI")), sampleSkin());

    QByteArray music;
    if (!musicPath.isEmpty()) {
        music = readInput("music module", musicPath);
        writeFile(QDir(root).filePath(QStringLiteral("MENUDATA/MUSIC.DAT")), music);
    }

    const std::vector<Package> packages = samplePackages(music, bulkMegabytes);
    writeFile(QDir(root).filePath(QStringLiteral("MENUDATA/MENUDATA.INI")), catalogue(packages));
    for (const Package& package : packages) {
        writeFile(onDisc(root, package.infoFile), package.info);
        const QString picture = onDisc(root, package.pictureFile);
        writeImage(picture, packagePicture(package.illustration, package.title),
                   picture.endsWith(QLatin1String(".PNG")) ? "PNG" : "BMP");
        if (package.program) {
            for (const PackageFile& file : package.files)
                writeFile(onDisc(root, file.path), file.data, file.permissions);
        } else {
            writeArchive(onDisc(root, package.packageFile), package);
            if (!sourcesRoot.isEmpty() && package.bulk.empty())
                writeSources(sourcesRoot, package);
        }
    }
    writeFile(QDir(root).filePath(QStringLiteral("autorun.sh")),
              inputs.autorun.isEmpty() ? autorunScript() : readInput("autorun script", inputs.autorun), 0755);

    // The skin's fonts travel with the disc, so its captions look the same on every machine.
    if (!inputs.fonts.isEmpty()) {
        const QString fonts = QDir(root).filePath(QStringLiteral("MENUDATA/FONTS"));
        for (const char* font : kSkinFonts)
            writeFile(QDir(fonts).filePath(QString::fromLatin1(font)),
                      readInput("font", QDir(inputs.fonts).filePath(QString::fromLatin1(font))));
        if (inputs.fontLicence.isEmpty())
            throw std::runtime_error("the fonts need their licence beside them (--font-licence)");
        writeFile(QDir(fonts).filePath(QStringLiteral("DEJAVU-LICENSE.TXT")),
                  readInput("font licence", inputs.fontLicence));
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Drawing text needs fonts, not a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt wants a private runtime folder and complains on build machines that have none.
    QTemporaryDir runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtime.isValid())
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes the Tavimo sample disc."));
    parser.addHelpOption();
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("The disc's root folder."),
                                 QStringLiteral("DIR"));
    const QCommandLineOption music(QStringLiteral("music"), QStringLiteral("The music module to put on the disc."),
                                   QStringLiteral("FILE"));
    const QCommandLineOption sources(QStringLiteral("sources"),
                                     QStringLiteral("Also write the small packages' files, unpacked, here."),
                                     QStringLiteral("DIR"));
    const QCommandLineOption bigMb(QStringLiteral("big-mb"), QStringLiteral("Size of the large package (default 40)."),
                                   QStringLiteral("N"), QStringLiteral("40"));
    const QCommandLineOption autorun(QStringLiteral("autorun"),
                                     QStringLiteral("The autorun script to put at the disc's root."),
                                     QStringLiteral("FILE"));
    const QCommandLineOption fonts(QStringLiteral("fonts"),
                                   QStringLiteral("The folder of the DejaVu fonts to put into MENUDATA/FONTS."),
                                   QStringLiteral("DIR"));
    const QCommandLineOption fontLicence(
        QStringLiteral("font-licence"), QStringLiteral("The fonts' licence, put beside them."), QStringLiteral("FILE"));
    parser.addOptions({out, music, sources, bigMb, autorun, fonts, fontLicence});
    parser.process(app);

    bool sizeOk = false;
    const int megabytes = parser.value(bigMb).toInt(&sizeOk);
    if (!parser.isSet(out) || !sizeOk || megabytes < 1) {
        std::fprintf(stderr, "tavimo_discgen: --out DIR is required and --big-mb takes a whole number above 0\n");
        return 2;
    }
    const QString root = QDir(parser.value(out)).absolutePath();
    try {
        const DiscInputs inputs{parser.value(music), parser.value(autorun), parser.value(fonts),
                                parser.value(fontLicence)};
        writeDisc(root, inputs, parser.isSet(sources) ? QDir(parser.value(sources)).absolutePath() : QString(),
                  megabytes);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tavimo_discgen: %s\n", e.what());
        return 1;
    }
    if (!parser.isSet(music))
        std::fprintf(stderr, "tavimo_discgen: no --music given; the disc has no MENUDATA/MUSIC.DAT\n");
    std::printf("tavimo_discgen: wrote the sample disc to %s\n", qPrintable(QDir::toNativeSeparators(root)));
    return 0;
}
