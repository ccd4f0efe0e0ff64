// Extraction speed and memory of the layer against Info-ZIP "unzip -o -q" and "bsdtar -xf", on
// archives generated here:
//   small  20,000 files of 2-8 KB of text in 200 folders (about 100 MB)
//   tiny   100,000 files of 1 KB in 200 folders
//   large  one file of 1 GB (TAVIMO_BENCH_LARGE_MB sets another size)
//   mixed  about 3,000 text and incompressible files, a few of 20-40 MB (about 300 MB)
// Each round runs the three extractors in a rotating order, so each ratio is a pair measured
// side by side; the medians and ranges of the ratios over the rounds are printed, with the
// user-interface thread's CPU time of the layer's runs and the time the question before a second
// run takes (the count of existing files). Then the peak resident set of one run over 1 (the idle
// baseline, Qt included) / 1,000 / 10,000 / 100,000 files of 1 KB, each run in a child process
// started from a small process of its own (its own getrusage), against bsdtar's on the same archive.
//
// The layer runs as the menu runs it: through the extraction run's library calls, with the status
// records going to a hidden text box that a 1 ms timer reads and parses as the progress window does.
// Without archive names every archive runs, and the memory table ("memory").
//
// Usage: tavimo_bench_unzip [work folder] [rounds] [archive names...]
#include "headlessqt.h"
#include "platform/timezone.h"
#include "unpack/statusrecord.h"
#include "unpack/unzipapi.h"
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

#include <archive.h>
#include <archive_entry.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

struct Generated {
    int files = 0;
    qint64 bytes = 0;
};

class Filler {
public:
    explicit Filler(uint64_t seed) : rng_(seed) {}

    // Text of words drawn from a small vocabulary: compresses about as well as documentation.
    void text(std::string& out, size_t size)
    {
        static const char* words[] = {"install", "the",   "setup",  "program",  "game",   "level",
                                      "music",   "data",  "readme", "version",  "copy",   "folder",
                                      "disk",    "menu",  "sound",  "graphics", "driver", "options",
                                      "player",  "score", "config", "release",  "notes",  "file"};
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

// Packs generated files straight into a ZIP with libarchive's writer (deflated, sizes and times
// set), without a source tree on disk.
class ZipOut {
public:
    explicit ZipOut(const QString& path)
    {
        a_ = archive_write_new();
        archive_write_set_format_zip(a_);
        archive_write_set_options(a_, "zip:compression=deflate,zip:compression-level=1");
        ok_ = archive_write_open_filename(a_, QFile::encodeName(path).constData()) == ARCHIVE_OK;
    }
    ~ZipOut()
    {
        if (a_)
            archive_write_free(a_);
    }

    // A large file is written in pieces from fill(piece, size).
    bool add(const std::string& name, int64_t size, const std::function<void(std::string&, size_t)>& fill)
    {
        if (!ok_)
            return false;
        archive_entry* e = archive_entry_new();
        archive_entry_set_pathname(e, name.c_str());
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_perm(e, 0644);
        archive_entry_set_size(e, size);
        archive_entry_set_mtime(e, 1700000000, 0);
        ok_ = archive_write_header(a_, e) == ARCHIVE_OK;
        archive_entry_free(e);
        std::string piece;
        for (int64_t left = size; ok_ && left > 0;) {
            const size_t n = size_t(std::min<int64_t>(left, 4 << 20));
            fill(piece, n);
            ok_ = archive_write_data(a_, piece.data(), n) == la_ssize_t(n);
            left -= int64_t(n);
        }
        ++generated.files;
        generated.bytes += size;
        return ok_;
    }

    bool close()
    {
        ok_ = ok_ && archive_write_close(a_) == ARCHIVE_OK;
        return ok_;
    }

    Generated generated;

private:
    archive* a_ = nullptr;
    bool ok_ = false;
};

bool makeFiles(const QString& path, int count, size_t lo, size_t hi, Generated* g)
{
    ZipOut zip(path);
    Filler fill(count * 7919u + lo);
    bool ok = true;
    for (int i = 0; i < count && ok; ++i) {
        const size_t size = fill.between(lo, hi);
        ok = zip.add("PACKAGE/D" + std::to_string(i % 200) + "/FILE" + std::to_string(i) + ".TXT", int64_t(size),
                     [&](std::string& out, size_t n) { fill.text(out, n); });
    }
    ok = ok && zip.close();
    *g = zip.generated;
    return ok;
}

bool makeLarge(const QString& path, int64_t size, Generated* g)
{
    ZipOut zip(path);
    Filler fill(99);
    // Text compresses like a large data file of a game: some 3:1.
    const bool ok =
        zip.add("PACKAGE/DATA/LARGE.DAT", size, [&](std::string& out, size_t n) { fill.text(out, n); }) && zip.close();
    *g = zip.generated;
    return ok;
}

// A few thousand text and incompressible files, a few of 20-40 MB, packed by Info-ZIP zip as
// packages are made: text deflated, incompressible data stored.
bool makeMixed(const QString& zipProgram, const QString& work, const QString& path, Generated* generated)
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
    bool ok = add("PACKAGE/DATA/INTRO.DAT", false, 40u << 20) && add("PACKAGE/DATA/LEVELS.DAT", true, 30u << 20) &&
              add("PACKAGE/MOVIES/END.DAT", false, 20u << 20);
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
    // The peers get the environment a program the menu starts would get.
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setProcessEnvironment(tavimo::platform::programEnvironment());
    process.start(program, args);
    const bool finished = process.waitForFinished(-1);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    const int code = finished && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    if (code != 0) {
        std::fprintf(stderr, "%s failed (exit code %d)\n", qPrintable(program), code);
        return -1;
    }
    return seconds;
}

// CPU time of the calling thread so far, in seconds.
double threadCpuSeconds()
{
    struct rusage usage;
    ::getrusage(RUSAGE_THREAD, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The user-interface thread's CPU time in the last run through extractAsTheMenuDoes: the nested
// event loop, the status records' delivery and the 1 ms status display.
double lastUiCpuSeconds = 0;

// The extraction run's calls, as the browser's OK command makes them.
bool extractAsTheMenuDoes(const QString& archivePath, const QString& target)
{
    const double cpuBefore = threadCpuSeconds();
    QLineEdit text; // hidden, as the progress window's status box
    double fill = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const auto apply = tavimo::unpack::parseStatusRecord(text.text());
        if (apply.firstFillPercent)
            fill += *apply.firstFillPercent;
    });
    timer.start(1);
    tavimo::unpack::UnzipApi& unzip = tavimo::unpack::realUnzip();
    unzip.addUNZIP_ArchiveName(archivePath);
    unzip.addUNZIP_RestoreStructure(-1);
    unzip.addUNZIP_ExtractTo(target);
    unzip.addUNZIP_Overwrite(11);
    unzip.addUNZIP_SetWindowHandle(&text);
    const int32_t result = unzip.addUNZIP();
    lastUiCpuSeconds = threadCpuSeconds() - cpuBefore;
    if (result != kUnzipFinished) {
        const auto outcome = unzip.lastOutcome();
        std::fprintf(stderr, "layer failed: %s: %s\n", qPrintable(outcome.entry), qPrintable(outcome.reason));
        return false;
    }
    return true;
}

double runLayer(const QString& archivePath, const QString& target)
{
    QElapsedTimer clock;
    clock.start();
    if (!extractAsTheMenuDoes(archivePath, target))
        return -1;
    return double(clock.nsecsElapsed()) / 1e9;
}

// Peak resident set in MB of one child process; -1 when it failed. A child keeps the peak of the
// process it was forked from, so the measured program is started from a small process of its own:
// this program again, started afresh, in its "--peak" role. firstLine: what the child printed first.
double childPeakMb(const std::vector<std::string>& argv, QByteArray* firstLine = nullptr)
{
    QStringList args{QStringLiteral("--peak")};
    for (const std::string& a : argv)
        args << QString::fromStdString(a);
    QProcess measure;
    measure.setProcessEnvironment(tavimo::platform::programEnvironment());
    measure.start(QCoreApplication::applicationFilePath(), args);
    if (!measure.waitForFinished(-1) || measure.exitCode() != 0)
        return -1;
    bool ok = false;
    const QList<QByteArray> lines = measure.readAllStandardOutput().trimmed().split('\n');
    if (firstLine && lines.size() > 1)
        *firstLine = lines.first();
    const double kb = lines.last().toDouble(&ok);
    return ok ? kb / 1024.0 : -1;
}

// The "--peak" role: runs argv, prints its peak resident set in KB.
int peakOf(char** argv)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execv(argv[0], argv);
        ::_exit(127);
    }
    int status = 0;
    struct rusage usage;
    if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return 1;
    std::printf("%ld\n", long(usage.ru_maxrss));
    return 0;
}

struct Stats {
    double median = 0, low = 0, high = 0;
};

Stats stats(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    if (v.empty())
        return {};
    return {v[v.size() / 2], v.front(), v.back()};
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 2 && std::strcmp(argv[1], "--peak") == 0)
        return peakOf(argv + 2);
    // As the menu does: the layer's runs read the time zone once.
    tavimo::platform::readTimeZoneOncePerRun();
    // The child of a memory measurement: one run; prints the user-interface thread's CPU seconds.
    if (argc == 4 && std::strcmp(argv[1], "--layer-once") == 0) {
        tavimo::bench::prepareHeadlessQt();
        QApplication app(argc, argv);
        if (!extractAsTheMenuDoes(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3])))
            return 1;
        std::printf("%.3f\n", lastUiCpuSeconds);
        return 0;
    }

    tavimo::bench::prepareHeadlessQt();
    QApplication app(argc, argv);
    const QString base = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 9;
    QStringList only;
    for (int i = 3; i < argc; ++i)
        only << QString::fromLocal8Bit(argv[i]);
    auto wanted = [&](const QString& name) { return only.isEmpty() || only.contains(name); };

    QTemporaryDir work(base + "/tavimo-bench-unzip-XXXXXX");
    if (!work.isValid()) {
        std::fprintf(stderr, "cannot create a work folder in %s\n", qPrintable(base));
        return 1;
    }
    // TAVIMO_BENCH_KEEP=1 keeps the archives for profiling one extractor on its own.
    work.setAutoRemove(qEnvironmentVariableIntValue("TAVIMO_BENCH_KEEP") == 0);
    const QString zipProgram = QStandardPaths::findExecutable("zip");
    const QString unzip = QStandardPaths::findExecutable("unzip");
    const QString bsdtar = QStandardPaths::findExecutable("bsdtar");
    if (unzip.isEmpty() || bsdtar.isEmpty()) {
        std::fprintf(stderr, "unzip and bsdtar are needed as references\n");
        return 1;
    }
    const int64_t largeMb = qEnvironmentVariableIsSet("TAVIMO_BENCH_LARGE_MB")
                                ? qEnvironmentVariableIntValue("TAVIMO_BENCH_LARGE_MB")
                                : 1024;

    struct Archive {
        QString name;
        std::function<bool(const QString& path, Generated*)> make;
    };
    const std::vector<Archive> archives = {
        {"small", [](const QString& p, Generated* g) { return makeFiles(p, 20000, 2048, 8192, g); }},
        {"tiny", [](const QString& p, Generated* g) { return makeFiles(p, 100000, 1024, 1024, g); }},
        {"large", [&](const QString& p, Generated* g) { return makeLarge(p, largeMb << 20, g); }},
        {"mixed",
         [&](const QString& p, Generated* g) {
             if (zipProgram.isEmpty()) {
                 std::fprintf(stderr, "the zip program is needed for the mixed archive\n");
                 return false;
             }
             return makeMixed(zipProgram, work.path(), p, g);
         }},
    };

    std::printf("%-6s %7s %9s   %-26s %-26s\n", "", "files", "MB", "layer / unzip", "layer / bsdtar");
    std::printf("%-6s %7s %9s   %-26s %-26s\n", "", "", "", "median (range)", "median (range)");
    std::fflush(stdout);
    for (const Archive& a : archives) {
        if (!wanted(a.name))
            continue;
        const QString path = work.filePath(a.name + ".zip");
        Generated generated;
        if (!a.make(path, &generated)) {
            std::fprintf(stderr, "cannot make the %s archive\n", qPrintable(a.name));
            return 1;
        }
        struct Tool {
            std::function<double(const QString&)> run;
            std::vector<double> times;
        };
        std::vector<double> uiCpu;
        Tool tools[3] = {
            {[&](const QString& out) { return runLayer(path, out); }, {}},
            {[&](const QString& out) {
                 return runProgram(unzip, {"-o", "-q", path, "-d", out});
             },
             {}},
            {[&](const QString& out) {
                 QDir().mkpath(out);
                 return runProgram(bsdtar, {"-xf", path, "-C", out});
             },
             {}},
        };
        for (int round = 0; round < rounds; ++round) {
            for (int k = 0; k < 3; ++k) {
                Tool& tool = tools[(k + round) % 3]; // each tool takes each place in turn
                const QString out = work.filePath(QStringLiteral("out"));
                ::sync(); // the previous run's writes are not charged to this one
                const double seconds = tool.run(out);
                if (seconds < 0)
                    return 1;
                const Generated got = measureTree(out);
                if (got.files != generated.files || got.bytes != generated.bytes) {
                    std::fprintf(stderr, "%s: wrote %d files, %lld bytes; expected %d, %lld\n", qPrintable(a.name),
                                 got.files, (long long)got.bytes, generated.files, (long long)generated.bytes);
                    return 1;
                }
                tool.times.push_back(seconds);
                if (&tool == &tools[0])
                    uiCpu.push_back(lastUiCpuSeconds);
                QDir(out).removeRecursively();
            }
        }
        std::vector<double> vsUnzip, vsBsdtar;
        for (int r = 0; r < rounds; ++r) {
            vsUnzip.push_back(tools[0].times[r] / tools[1].times[r]);
            vsBsdtar.push_back(tools[0].times[r] / tools[2].times[r]);
        }
        const Stats u = stats(vsUnzip), b = stats(vsBsdtar), t = stats(tools[0].times);
        char us[64], bs[64];
        std::snprintf(us, sizeof us, "%.2f (%.2f-%.2f)", u.median, u.low, u.high);
        std::snprintf(bs, sizeof bs, "%.2f (%.2f-%.2f)", b.median, b.low, b.high);
        std::printf("%-6s %7d %9.1f   %-26s %-26s layer %.3f s (unzip %.3f, bsdtar %.3f), UI thread CPU %.3f s\n",
                    qPrintable(a.name), generated.files, generated.bytes / 1e6, us, bs, t.median,
                    stats(tools[1].times).median, stats(tools[2].times).median, stats(uiCpu).median);
        // The question before a run into a folder that already holds the files: how long it takes.
        {
            const QString out = work.filePath(QStringLiteral("out"));
            if (runLayer(path, out) < 0)
                return 1;
            addUNZIP_ArchiveName(QFile::encodeName(path).constData());
            addUNZIP_ExtractTo(QFile::encodeName(out).constData());
            QElapsedTimer clock;
            clock.start();
            const int64_t existing = addUNZIP_CountExisting();
            std::printf("%-6s counting the %lld existing files before a second run: %.3f s\n", qPrintable(a.name),
                        (long long)existing, double(clock.nsecsElapsed()) / 1e9);
            QDir(out).removeRecursively();
        }
        std::fflush(stdout);
        if (work.autoRemove())
            QFile::remove(path);
    }
    std::printf("(%d pairs each; goals: tiny at most 0.90 of unzip, every other archive at most 0.80 of each peer)\n\n",
                rounds);

    if (wanted("memory")) {
        std::printf("peak resident set, files of 1 KB (one child process each)\n");
        std::printf("%8s %10s %10s %12s\n", "files", "layer MB", "bsdtar MB", "UI CPU s");
        const std::string self = QCoreApplication::applicationFilePath().toStdString();
        // One file: what the process takes with the layer idle, Qt's share included.
        for (int count : {1, 1000, 10000, 100000}) {
            const QString path = work.filePath(QStringLiteral("rss%1.zip").arg(count));
            Generated g;
            if (!makeFiles(path, count, 1024, 1024, &g))
                return 1;
            const QString out = work.filePath(QStringLiteral("out"));
            QByteArray ui;
            const double layer = childPeakMb({self, "--layer-once", path.toStdString(), out.toStdString()}, &ui);
            QDir(out).removeRecursively();
            QDir().mkpath(out);
            const double tar = childPeakMb({bsdtar.toStdString(), "-xf", path.toStdString(), "-C", out.toStdString()});
            QDir(out).removeRecursively();
            QFile::remove(path);
            std::printf("%8d %10.1f %10.1f %12s\n", count, layer, tar, ui.constData());
            std::fflush(stdout);
        }
        std::printf("(goal: the layer at most 32 MB for 100,000 files)\n");
    }
    return 0;
}
