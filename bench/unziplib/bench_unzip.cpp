// Times the extraction layer, Info-ZIP "unzip -o -q" and "bsdtar -xf" on the same generated archive
// of about 300 MB (a few thousand text and incompressible files, a few of 20-40 MB) and prints the
// median wall times as ratios of unzip's. The layer runs as the menu runs it: status records go to a
// hidden text box that a 1 ms timer re-reads.
#include "headlessqt.h"
#include "unziplib/addunzip.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

struct Generated
{
    int files = 0;
    qint64 bytes = 0;
};

class Filler
{
public:
    explicit Filler(uint64_t seed) : rng_(seed) {}

    // Text of words drawn from a small vocabulary: compresses about as well as documentation.
    void text(std::string& out, size_t size)
    {
        static const char* words[] = {"install", "the", "setup", "program", "game", "level", "music", "data",
                                      "readme", "version", "copy", "folder", "disk", "menu", "sound", "graphics",
                                      "driver", "options", "player", "score", "config", "release", "notes", "file"};
        out.clear();
        while (out.size() < size) {
            out += words[rng_() % std::size(words)];
            out += (rng_() % 12 == 0) ? "\n" : " ";
        }
        out.resize(size);
    }

    void random(std::string& out, size_t size)
    {
        out.resize(size);
        for (size_t i = 0; i < size; i += 8) {
            const uint64_t v = rng_();
            std::memcpy(out.data() + i, &v, std::min<size_t>(8, size - i));
        }
    }

    size_t between(size_t lo, size_t hi) { return lo + rng_() % (hi - lo + 1); }

private:
    std::mt19937_64 rng_;
};

// Writes the package's files into a tree and packs it with Info-ZIP zip, as packages are made:
// text deflated, incompressible data stored.
bool writeArchive(const QString& zipProgram, const QString& work, const QString& path, Generated* generated)
{
    const QString source = work + "/source";
    Filler fill(20240611);
    std::string data;
    auto add = [&](const QString& name, bool compressible, size_t size) {
        if (compressible)
            fill.text(data, size);
        else
            fill.random(data, size);
        const QString file = source + '/' + name;
        QDir().mkpath(QFileInfo(file).path());
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(data.data(), qint64(data.size())) != qint64(data.size())) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return false;
        }
        ++generated->files;
        generated->bytes += qint64(size);
        return true;
    };
    bool ok = add("PACKAGE/DATA/INTRO.DAT", false, 40u << 20) && add("PACKAGE/DATA/LEVELS.DAT", true, 30u << 20)
              && add("PACKAGE/MOVIES/END.DAT", false, 20u << 20);
    for (int i = 0; i < 2200 && ok; ++i)
        ok = add(QStringLiteral("PACKAGE/DOCS/D%1/TEXT%2.TXT").arg(i % 40).arg(i), true, fill.between(512, 90000));
    for (int i = 0; i < 900 && ok; ++i)
        ok = add(QStringLiteral("PACKAGE/BIN/B%1/DATA%2.BIN").arg(i % 25).arg(i), false, fill.between(1024, 220000));
    if (!ok)
        return false;
    QProcess zip;
    zip.setWorkingDirectory(source);
    zip.start(zipProgram, {"-r", "-q", path, "PACKAGE"});
    if (!zip.waitForFinished(-1) || zip.exitCode() != 0) {
        std::fprintf(stderr, "zip failed: %s\n", zip.readAllStandardError().constData());
        return false;
    }
    QDir(source).removeRecursively();
    return true;
}

Generated measureTree(const QString& root)
{
    Generated g;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++g.files;
        g.bytes += it.fileInfo().size();
    }
    return g;
}

double runProgram(const QString& program, const QStringList& args)
{
    QElapsedTimer clock;
    clock.start();
    const int code = QProcess::execute(program, args);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    if (code != 0) {
        std::fprintf(stderr, "%s failed (exit code %d)\n", qPrintable(program), code);
        return -1;
    }
    return seconds;
}

double runLayer(const QString& archivePath, const QString& target)
{
    QLineEdit text;  // hidden, as the progress window's status box
    qint64 ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ticks += text.text().split(QLatin1Char('|')).size(); });
    timer.start(1);
    QElapsedTimer clock;
    clock.start();
    addUNZIP_ArchiveName(QFile::encodeName(archivePath).constData());
    addUNZIP_RestoreStructure(-1);
    addUNZIP_ExtractTo(QFile::encodeName(target).constData());
    addUNZIP_Overwrite(11);
    addUNZIP_SetWindowHandle(&text);
    const int32_t result = addUNZIP();
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    if (result != kUnzipFinished) {
        std::fprintf(stderr, "layer failed: %s: %s\n", qPrintable(addUNZIP_LastOutcome().entry),
                     qPrintable(addUNZIP_LastOutcome().reason));
        return -1;
    }
    return seconds;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    tavimo::bench::prepareHeadlessQt();
    QApplication app(argc, argv);
    const QString base = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;

    QTemporaryDir work(base + "/tavimo-bench-unzip-XXXXXX");
    if (!work.isValid()) {
        std::fprintf(stderr, "cannot create a work folder in %s\n", qPrintable(base));
        return 1;
    }
    // TAVIMO_BENCH_KEEP=1 keeps the archive for profiling one extractor on its own.
    work.setAutoRemove(qEnvironmentVariableIntValue("TAVIMO_BENCH_KEEP") == 0);
    const QString zipProgram = QStandardPaths::findExecutable("zip");
    if (zipProgram.isEmpty()) {
        std::fprintf(stderr, "the zip program is needed to make the archive\n");
        return 1;
    }
    const QString archivePath = work.filePath("package.zip");
    Generated generated;
    std::printf("generating %s ...\n", qPrintable(archivePath));
    std::fflush(stdout);
    if (!writeArchive(zipProgram, work.path(), archivePath, &generated))
        return 1;
    std::printf("archive: %d files, %.1f MB unpacked, %.1f MB packed\n", generated.files, generated.bytes / 1e6,
                QFileInfo(archivePath).size() / 1e6);

    const QString unzip = QStandardPaths::findExecutable("unzip");
    const QString bsdtar = QStandardPaths::findExecutable("bsdtar");
    struct Tool
    {
        const char* name;
        std::function<double(const QString&)> run;
        std::vector<double> times;
    };
    std::vector<Tool> tools;
    tools.push_back({"layer (addUNZIP)", [&](const QString& out) { return runLayer(archivePath, out); }, {}});
    if (!unzip.isEmpty())
        tools.push_back({"unzip -o -q", [&](const QString& out) { return runProgram(unzip, {"-o", "-q", archivePath, "-d", out}); }, {}});
    if (!bsdtar.isEmpty())
        tools.push_back({"bsdtar -xf", [&](const QString& out) { QDir().mkpath(out); return runProgram(bsdtar, {"-xf", archivePath, "-C", out}); }, {}});

    for (int round = 0; round < rounds; ++round) {
        for (size_t k = 0; k < tools.size(); ++k) {
            Tool& tool = tools[(k + size_t(round)) % tools.size()];  // each tool takes each place in turn
            const QString out = work.filePath(QStringLiteral("out-%1").arg(round));
            ::sync();  // the previous run's writes are not charged to this one
            const double seconds = tool.run(out);
            if (seconds < 0)
                return 1;
            const Generated got = measureTree(out);
            if (got.files != generated.files || got.bytes != generated.bytes) {
                std::fprintf(stderr, "%s wrote %d files, %lld bytes; expected %d, %lld\n", tool.name, got.files,
                             (long long)got.bytes, generated.files, (long long)generated.bytes);
                return 1;
            }
            tool.times.push_back(seconds);
            QDir(out).removeRecursively();
        }
    }

    const double unzipTime = unzip.isEmpty() ? 0 : median(tools[1].times);
    std::printf("\n%-18s %10s %12s\n", "extractor", "median s", "vs unzip");
    for (const Tool& tool : tools) {
        const double t = median(tool.times);
        if (unzipTime > 0)
            std::printf("%-18s %10.3f %12.2f\n", tool.name, t, t / unzipTime);
        else
            std::printf("%-18s %10.3f %12s\n", tool.name, t, "-");
    }
    std::printf("(%d rounds; goal: layer at most 0.50 of unzip)\n", rounds);
    return 0;
}
