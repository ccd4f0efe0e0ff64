// How long a cancel takes: the progress window's cancel is pressed at a range of moments after
// the run starts, and the time from the press to the end of the run is measured. Each press is
// counted under the pass the run was in (the header pass reports no entry yet; the data pass
// reports each entry). The archives are made to make stopping hard: entries of zeros that
// inflate 1000:1, one archive written as to a pipe (sizes after the data) whose directory is
// lost, so that the header pass must inflate every entry to find the next, and one with a
// directory of 20 000 entries before the large ones.
//
// Counters: header_max_ms / data_max_ms, the longest stop seen in each pass, and header_runs /
// data_runs, how many presses fell in it; boxes counts boxes shown after a cancel (none should
// be). Runs on the offscreen platform unless another is set.
#include "headlessqt.h"
#include "menu/mainfrm.h"
#include "platform/dialogs.h"
#include "standins.h"
#include "startup/forms.h"
#include "unpack/browsefrm.h"
#include "unpack/unzipapi.h"
#include "unpack/unzipfrm.h"
#include "zipwriter.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

using namespace tavimo;

// Boxes are counted, not shown: a box would wait for a click.
class CountingDialogs final : public platform::Dialogs {
public:
    int boxes = 0;
    void runModal(QWidget&) override {}
    [[noreturn]] void endProgram(int code) override { std::exit(code); }

protected:
    void showCritical(const QString& title, const QString& text) override
    {
        ++boxes;
        std::fprintf(stderr, "box \"%s\": %s\n", qPrintable(title), qPrintable(text));
    }
};

constexpr std::int64_t kBig = std::int64_t(256) << 20;

std::vector<test::ZipEntry> entries(int manyFiles)
{
    std::vector<test::ZipEntry> list{{QStringLiteral("small.txt"), "small"}};
    for (int i = 0; i < manyFiles; ++i)
        list.push_back({QStringLiteral("many/%1/%2.txt").arg(i / 1000).arg(i), "x"});
    for (int i = 0; i < 4; ++i)
        list.push_back({QStringLiteral("zeros%1.bin").arg(i), {}, kBig});
    list.push_back({QStringLiteral("last.txt"), "last"});
    return list;
}

struct Disc {
    Disc()
    {
        QDir root(dir.path());
        root.mkpath(QStringLiteral("PACKAGES"));
        root.mkpath(QStringLiteral("MENUDATA"));
        QFile catalogue(root.filePath(QStringLiteral("MENUDATA/MENUDATA.INI")));
        catalogue.open(QIODevice::WriteOnly);
        catalogue.write(
            "PACKAGES\\PIPED.ZIP,PIPED.NFO,PIPED.BMP,Piped\r\nPACKAGES\\LISTED.ZIP,LISTED.NFO,LISTED.BMP,Listed\r\n");
        catalogue.close();
        noDirectory = root.filePath(QStringLiteral("PACKAGES/PIPED.ZIP"));
        withDirectory = root.filePath(QStringLiteral("PACKAGES/LISTED.ZIP"));
        ready = test::writeZip(noDirectory, entries(0), {true, false}) && test::writeZip(withDirectory, entries(20000));
        services.midas = &midas;
        services.unzip = &unpack::realUnzip();
        services.programFolder = dir.path();
        services.currentFolder = dir.path();
        forms = std::make_unique<Forms>(services);
        forms->mainFrm().Text1.setText(QDir::toNativeSeparators(dir.path()) + QDir::separator());
        QPixmap track(300, 15);
        track.fill(Qt::darkGray);
        forms->unzipFrm().Picture1.setPicture(track);
        forms->unzipFrm().Picture2.setPicture(track);
    }

    QTemporaryDir dir;
    QString noDirectory, withDirectory;
    bool ready = false;
    test::QuietMidas midas;
    Services services;
    std::unique_ptr<Forms> forms;
};

Disc* g_disc = nullptr;
CountingDialogs* g_dialogs = nullptr;

void cancelAtMoments(benchmark::State& state, const QString& package)
{
    Disc& d = *g_disc;
    if (!d.ready) {
        state.SkipWithError("could not write the archives");
        return;
    }
    CountingDialogs& dialogs = *g_dialogs;
    dialogs.boxes = 0;
    menu::MainFrm& main = d.forms->mainFrm();
    main.List2.clear();
    main.List2.addItem(package);
    main.List2.setListIndex(0);
    unpack::UnzipFrm& progress = d.forms->unzipFrm();

    double headerMax = 0, dataMax = 0;
    int headerRuns = 0, dataRuns = 0;
    for (auto _ : state) {
        for (const int moment : {1, 3, 10, 30, 60, 100, 150, 200, 300, 450, 600, 800}) {
            QTemporaryDir target;
            d.forms->browseFrm().Dir1.setPath(target.path());
            QElapsedTimer sincePress;
            bool pressed = false, inHeaderPass = false;
            // What the last run left in the status box would read as a record of this one.
            progress.Text1.setText(QString());
            QTimer::singleShot(moment, [&] {
                if (!progress.libraryCallActive())
                    return;
                inHeaderPass = !progress.Text1.text().startsWith(QStringLiteral("UNZIP|"));
                pressed = true;
                sincePress.start();
                progress.Cancel2_Click();
            });
            d.forms->browseFrm().okCommand();
            if (!pressed)
                continue; // the run was over before the moment came
            const double ms = sincePress.nsecsElapsed() / 1e6;
            (inHeaderPass ? headerMax : dataMax) = std::max(inHeaderPass ? headerMax : dataMax, ms);
            ++(inHeaderPass ? headerRuns : dataRuns);
            QCoreApplication::processEvents();
        }
    }
    state.counters["header_max_ms"] = headerMax;
    state.counters["header_runs"] = headerRuns;
    state.counters["data_max_ms"] = dataMax;
    state.counters["data_runs"] = dataRuns;
    state.counters["boxes"] = dialogs.boxes;
}

void BM_CancelWithoutDirectory(benchmark::State& state)
{
    cancelAtMoments(state, QStringLiteral("PACKAGES\\PIPED.ZIP"));
}
BENCHMARK(BM_CancelWithoutDirectory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_CancelWithDirectory(benchmark::State& state)
{
    cancelAtMoments(state, QStringLiteral("PACKAGES\\LISTED.ZIP"));
}
BENCHMARK(BM_CancelWithDirectory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    tavimo::bench::prepareHeadlessQt();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    CountingDialogs dialogs; // before the windows: loading them may already say something
    g_dialogs = &dialogs;
    platform::setDialogs(&dialogs);
    Disc d;
    g_disc = &d;
    benchmark::RunSpecifiedBenchmarks();
    g_disc = nullptr;
    benchmark::Shutdown();
    platform::setDialogs(nullptr);
    return 0;
}
