// What the progress window costs: parsing one status record, one tick applying it to the window,
// and a whole extraction run through the browser's OK command (progress window shown, 1 ms tick)
// against the extraction layer called on its own with the same archive.
// Runs on the offscreen platform unless another is set.
#include "headlessqt.h"
#include "menu/mainfrm.h"
#include "standins.h"
#include "startup/forms.h"
#include "unpack/browsefrm.h"
#include "unpack/statusrecord.h"
#include "unpack/unzipapi.h"
#include "unpack/unzipfrm.h"
#include "unziplib/addunzip.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPixmap>
#include <QTemporaryDir>

#include <archive.h>
#include <archive_entry.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace {

using namespace tavimo;

const QString kRecordA =
    QStringLiteral("UNZIP|/disc/GAMES/DEMO.ZIP|12|Docs/Levels/level12.dat|400|262144|37.5|EXTRACTING||"
                   "62914560|23592960|");
const QString kRecordB =
    QStringLiteral("UNZIP|/disc/GAMES/DEMO.ZIP|13|Docs/Levels/level13.dat|400|262144|62.5|EXTRACTING||"
                   "62914560|24117248|");

// 400 files of 160 KB, half text-like, half incompressible, in 20 folders: about 62 MB.
bool writeArchive(const QString& path)
{
    std::unique_ptr<archive, decltype(&archive_write_free)> zip(archive_write_new(), archive_write_free);
    if (archive_write_set_format_zip(zip.get()) != ARCHIVE_OK ||
        archive_write_open_filename(zip.get(), path.toLocal8Bit().constData()) != ARCHIVE_OK)
        return false;
    std::mt19937 random(7);
    QByteArray data(160 * 1024, '\0');
    for (int i = 0; i < 400; ++i) {
        for (char& c : data)
            c = i % 2 ? static_cast<char>(random()) : "setup the game level music "[random() % 27];
        std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(), archive_entry_free);
        archive_entry_set_pathname(entry.get(),
                                   QStringLiteral("Folder%1/file%2.dat").arg(i % 20).arg(i).toUtf8().constData());
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_perm(entry.get(), 0644);
        archive_entry_set_size(entry.get(), data.size());
        if (archive_write_header(zip.get(), entry.get()) != ARCHIVE_OK ||
            archive_write_data(zip.get(), data.constData(), data.size()) != data.size())
            return false;
    }
    return archive_write_close(zip.get()) == ARCHIVE_OK;
}

struct Disc {
    Disc()
    {
        QDir(dir.path()).mkpath(QStringLiteral("MENUDATA"));
        QDir(dir.path()).mkpath(QStringLiteral("GAMES"));
        QFile catalogue(QDir(dir.path()).filePath(QStringLiteral("MENUDATA/MENUDATA.INI")));
        catalogue.open(QIODevice::WriteOnly);
        catalogue.write("GAMES\\DEMO.ZIP,GAMES\\DEMO.NFO,GAMES\\DEMO.BMP,Demo\r\n");
        catalogue.close();
        archivePath = QDir(dir.path()).filePath(QStringLiteral("GAMES/DEMO.ZIP"));
        ready = writeArchive(archivePath);
        services.midas = &midas;
        services.unzip = &unpack::realUnzip();
        services.programFolder = dir.path();
        services.currentFolder = dir.path();
        forms = std::make_unique<Forms>(services);
        forms->mainFrm().Text1.setText(QDir::toNativeSeparators(dir.path()) + QDir::separator());
        forms->mainFrm().List2.clear();
        forms->mainFrm().List2.addItem(QStringLiteral("GAMES\\DEMO.ZIP"));
        forms->mainFrm().List2.setListIndex(0);
        QPixmap track(300, 15);
        track.fill(Qt::darkGray);
        forms->unzipFrm().Picture1.setPicture(track);
        forms->unzipFrm().Picture2.setPicture(track);
        forms->browseFrm().Dir1.setPath(target.path());
    }

    QTemporaryDir dir, target;
    QString archivePath;
    bool ready = false;
    test::QuietMidas midas;
    Services services;
    std::unique_ptr<Forms> forms;
};

// Made in main, so that the windows go before the application object.
Disc* g_disc = nullptr;

Disc& disc()
{
    return *g_disc;
}

void BM_ParseStatusRecord(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(unpack::parseStatusRecord(kRecordA));
}
BENCHMARK(BM_ParseStatusRecord);

// A tick whose record changed since the last one, so every control is set anew.
void BM_TickApply(benchmark::State& state)
{
    unpack::UnzipFrm& progress = disc().forms->unzipFrm();
    bool flip = false;
    for (auto _ : state) {
        progress.Text1.setText(flip ? kRecordA : kRecordB);
        flip = !flip;
        progress.Timer1_Timer();
    }
}
BENCHMARK(BM_TickApply);

// The usual tick: the library has not written since the last one.
void BM_TickUnchanged(benchmark::State& state)
{
    unpack::UnzipFrm& progress = disc().forms->unzipFrm();
    progress.Text1.setText(kRecordA);
    progress.Timer1_Timer();
    for (auto _ : state)
        progress.Timer1_Timer();
}
BENCHMARK(BM_TickUnchanged);

void BM_RunThroughWindow(benchmark::State& state)
{
    Disc& d = disc();
    if (!d.ready) {
        state.SkipWithError("could not write the archive");
        return;
    }
    for (auto _ : state)
        d.forms->browseFrm().okCommand();
    state.SetBytesProcessed(state.iterations() * 400 * 160 * 1024);
}
BENCHMARK(BM_RunThroughWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_LayerAlone(benchmark::State& state)
{
    Disc& d = disc();
    if (!d.ready) {
        state.SkipWithError("could not write the archive");
        return;
    }
    QLineEdit statusBox;
    const QByteArray archive = d.archivePath.toLocal8Bit();
    const QByteArray target = d.target.path().toLocal8Bit();
    for (auto _ : state) {
        addUNZIP_ArchiveName(archive.constData());
        addUNZIP_RestoreStructure(-1);
        addUNZIP_ExtractTo(target.constData());
        addUNZIP_Overwrite(11);
        addUNZIP_SetWindowHandle(&statusBox);
        addUNZIP();
    }
    state.SetBytesProcessed(state.iterations() * 400 * 160 * 1024);
}
BENCHMARK(BM_LayerAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    tavimo::bench::prepareHeadlessQt();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Disc d;
    g_disc = &d;
    benchmark::RunSpecifiedBenchmarks();
    g_disc = nullptr;
    benchmark::Shutdown();
    return 0;
}
