// What media made to hurt cost.
//
// Skins: a skin of valid lines made large by repeating the sample skin (every key, each with a
// value that fits), or by repeating the font lines that reach forty controls each. Start-up
// applies the whole file through ApplySkinLines, which brings each control's look up to date
// once at the end; BM_ApplySkinLineByLine applies the lines one at a time, each look at once,
// for comparison.
//
// Boxes: a critical box through the real dialog seam, shown and closed again, for a text of
// 10 MB on one line and for a million short lines (the seam also says each box on the error
// stream: run with 2>/dev/null).
//
// Labels: the message window and the main window's title for texts of 10 MB. The viewer: an
// info text of 1 MB, the most it shows.
//
// Runs on the offscreen platform unless another is set.
#include "headlessqt.h"
#include "skinfile.h"
#include "standins.h"

#include "menu/initfrm.h"
#include "menu/mainfrm.h"
#include "menu/viewnfofrm.h"
#include "platform/dialogs.h"
#include "platform/text.h"
#include "skin/skinreader.h"
#include "startup/forms.h"

#include <QApplication>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <benchmark/benchmark.h>

namespace {

using namespace tavimo;

enum SkinKind { kSample, kFontLines };

// About `bytes` of valid skin lines.
QStringList skinLines(SkinKind kind, qint64 bytes)
{
    const QByteArray unit = kind == kSample ? discgen::sampleSkin()
                                            : QByteArray("font=DejaVu Sans\r\nfontsize=9\r\nfontbold=true\r\n"
                                                         "forecolor=00FFFF\r\ntextbackcolor=102030\r\n");
    QByteArray skin;
    skin.reserve(bytes + unit.size());
    while (skin.size() < bytes)
        skin += unit;
    return platform::splitLines(platform::decodeDiscText(skin));
}

void setLabel(benchmark::State& state, const QStringList& lines)
{
    state.SetLabel(QStringLiteral("%1 lines").arg(lines.size()).toStdString());
    state.SetItemsProcessed(state.iterations() * lines.size());
}

void BM_ApplySkinLines(benchmark::State& state)
{
    const QStringList lines = skinLines(SkinKind(state.range(0)), state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        auto forms = std::make_unique<test::QuietForms>();
        state.ResumeTiming();
        skin::SkinLineError failed;
        skin::ApplySkinLines(forms->forms(), lines, failed);
        state.PauseTiming();
        forms.reset();
        state.ResumeTiming();
    }
    setLabel(state, lines);
}
BENCHMARK(BM_ApplySkinLines)
    ->ArgNames({"font_lines", "bytes"})
    ->Args({kSample, 4 << 20})
    ->Args({kFontLines, 4 << 20})
    ->Unit(benchmark::kMillisecond);

void BM_ApplySkinLineByLine(benchmark::State& state)
{
    const QStringList lines = skinLines(SkinKind(state.range(0)), state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        auto forms = std::make_unique<test::QuietForms>();
        state.ResumeTiming();
        QString error;
        for (const QString& line : lines)
            skin::ApplySkinLine(forms->forms(), line, error);
        state.PauseTiming();
        forms.reset();
        state.ResumeTiming();
    }
    setLabel(state, lines);
}
BENCHMARK(BM_ApplySkinLineByLine)
    ->ArgNames({"font_lines", "bytes"})
    ->Args({kSample, 256 << 10})
    ->Args({kFontLines, 256 << 10})
    ->Unit(benchmark::kMillisecond);

// Closes the box once it is up, from the event loop the box runs.
void closeTheBoxWhenShown()
{
    QTimer::singleShot(0, [] {
        if (QWidget* box = QApplication::activeModalWidget())
            box->close();
        else
            closeTheBoxWhenShown();
    });
}

void BM_CriticalBox(benchmark::State& state)
{
    QString text;
    if (state.range(0) == 0) {
        text = QStringLiteral("Can't load the picture file ") + QString(10000000, QLatin1Char('P')) +
               QStringLiteral(": File name too long");
    } else {
        for (int i = 0; i < 1000000; ++i)
            text += QStringLiteral("line %1\n").arg(i);
    }
    for (auto _ : state) {
        closeTheBoxWhenShown();
        platform::dialogs().critical(QStringLiteral("File name too long"), text);
    }
    state.SetLabel(state.range(0) == 0 ? "10 MB, one line" : "a million lines");
}
BENCHMARK(BM_CriticalBox)->ArgName("lines")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The message window and the main window's title pair, shown and drawn, for a package name and
// a skin title of 10 MB: a label lays out its whole text when it is drawn.
void BM_LabelWithLongText(benchmark::State& state)
{
    test::QuietForms forms;
    const QString name = QString(10000000, QLatin1Char('P')) + QStringLiteral(".EXE");
    for (auto _ : state) {
        menu::InitFrm& message = forms.forms().initFrm();
        message.showMessage(QStringLiteral("Executing ") + name);
        benchmark::DoNotOptimize(message.grab());
        message.hide();
        QString error;
        skin::ApplySkinLine(forms.forms(), QStringLiteral("maintitle=") + name, error);
        benchmark::DoNotOptimize(forms.forms().mainFrm().grab());
    }
    state.SetLabel("10 MB");
}
BENCHMARK(BM_LabelWithLongText)->Unit(benchmark::kMillisecond);

// The viewer opened on the most of an info file it shows (1 MB), as one line without a space or
// as lines of 80 characters: its text box lays the text out when it is shown. A line without a
// place to break at a word cost time in the square of its length (7 s for 128 KB).
void BM_ViewerWithLargeText(benchmark::State& state)
{
    test::QuietForms forms;
    menu::ViewNfoFrm& viewer = forms.forms().viewNfoFrm();
    QString text;
    if (state.range(0) == 0) {
        text = QString(1 << 20, QLatin1Char('x'));
    } else {
        const QString line = QString(79, QLatin1Char('x')) + QLatin1Char('\n');
        while (text.size() < (1 << 20))
            text += line;
    }
    for (auto _ : state) {
        viewer.Text1.setText(text);
        viewer.show();
        benchmark::DoNotOptimize(viewer.grab());
        viewer.hide();
    }
    state.SetLabel(state.range(0) == 0 ? "1 MB, one line" : "1 MB, lines of 80");
}
BENCHMARK(BM_ViewerWithLargeText)->ArgName("lines")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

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
