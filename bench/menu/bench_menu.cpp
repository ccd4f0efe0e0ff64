// How long a large catalogue takes: the field reader on its own, the main window's load step
// that fills the four lists, and the first showing and painting of the window with them; and
// how long selecting a title with names of megabytes takes.
// Runs on the offscreen platform unless another is set.
#include "headlessqt.h"
#include "menu/catalogue.h"
#include "menu/mainfrm.h"
#include "platform/dialogs.h"
#include "platform/text.h"
#include "standins.h"
#include "startup/forms.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

#include <benchmark/benchmark.h>

namespace {

using namespace tavimo;

QByteArray catalogueBytes(int entries)
{
    QByteArray bytes;
    for (int i = 0; i < entries; ++i)
        bytes += QStringLiteral("GAMES\\DEMO%1.ZIP,GAMES\\DEMO%1.NFO,GAMES\\DEMO%1.BMP,\"Demo %1, the game\"\r\n")
                     .arg(i)
                     .toLatin1();
    return bytes;
}

struct Disc {
    explicit Disc(int entries)
    {
        QDir(dir.path()).mkpath(QStringLiteral("MENUDATA"));
        QFile file(QDir(dir.path()).filePath(QStringLiteral("MENUDATA/MENUDATA.INI")));
        file.open(QIODevice::WriteOnly);
        file.write(catalogueBytes(entries));
        services.midas = &midas;
        services.programFolder = dir.path();
        services.currentFolder = dir.path();
    }
    QTemporaryDir dir;
    test::QuietMidas midas;
    Services services;
};

void BM_ParseCatalogue(benchmark::State& state)
{
    const QString text = platform::decodeDiscText(catalogueBytes(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        menu::CatalogueLists lists;
        QString error;
        menu::parseCatalogue(text, lists, error);
        benchmark::DoNotOptimize(lists.titles.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ParseCatalogue)->Arg(10000)->Unit(benchmark::kMillisecond);

// The main window's creation and load step: the file read and the four lists filled.
void BM_LoadStep(benchmark::State& state)
{
    Disc disc(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Forms forms(disc.services);
        benchmark::DoNotOptimize(forms.mainFrm().List1.listCount());
    }
}
BENCHMARK(BM_LoadStep)->Arg(10000)->Unit(benchmark::kMillisecond);

// The load step followed by showing the window and painting it once.
void BM_LoadAndShow(benchmark::State& state)
{
    Disc disc(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Forms forms(disc.services);
        menu::MainFrm& main = forms.mainFrm();
        main.show();
        main.repaint();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(main.List1.listCount());
    }
}
// 100 000 entries: the most a catalogue may hold.
BENCHMARK(BM_LoadAndShow)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Answers every box at once and counts them.
class CountingDialogs final : public platform::Dialogs {
public:
    CountingDialogs() { platform::setDialogs(this); }
    ~CountingDialogs() override { platform::setDialogs(nullptr); }
    void runModal(QWidget&) override {}
    [[noreturn]] void endProgram(int code) override { std::exit(code); }
    int boxes = 0;

protected:
    void showCritical(const QString&, const QString&) override { ++boxes; }
};

// Selecting a title whose package and picture names are 10 MB each (the picture's of two million
// folders): the path lookup and the box that says the picture is missing.
void BM_SelectionStepWithLongNames(benchmark::State& state)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("MENUDATA"));
    QFile file(QDir(dir.path()).filePath(QStringLiteral("MENUDATA/MENUDATA.INI")));
    file.open(QIODevice::WriteOnly);
    file.write(QByteArray(10000000, 'P') + ".ZIP,INFO.NFO," + QByteArray("PICS\\").repeated(2000000) +
               "X.BMP,Long\r\n");
    file.close();
    test::QuietMidas midas;
    Services services;
    services.midas = &midas;
    services.programFolder = dir.path();
    services.currentFolder = dir.path();
    CountingDialogs dialogs;
    Forms forms(services);
    menu::MainFrm& main = forms.mainFrm();
    main.List1.setListIndex(0);
    for (auto _ : state)
        main.selectionStep();
    benchmark::DoNotOptimize(dialogs.boxes);
}
BENCHMARK(BM_SelectionStepWithLongNames)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    tavimo::bench::prepareHeadlessQt();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
