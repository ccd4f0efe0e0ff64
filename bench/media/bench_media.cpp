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
// Runs on the offscreen platform unless another is set.
#include "headlessqt.h"
#include "skinfile.h"
#include "standins.h"

#include "platform/dialogs.h"
#include "platform/text.h"
#include "skin/skinreader.h"
#include "startup/forms.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <QStringList>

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
        skin::ApplySkinLines(forms->forms(), lines);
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
        for (const QString& line : lines)
            skin::ApplySkinLine(forms->forms(), line);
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
        text = QStringLiteral("Can't load the picture file ") + QString(10000000, QLatin1Char('P'))
               + QStringLiteral(": File name too long");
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
