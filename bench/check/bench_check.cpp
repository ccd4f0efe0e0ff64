// How long an author waits for the checker on the sample disc: the full check (every archive read
// through, the music played for its first seconds), the quick check without those two, and the
// renders of every window.
//
//   tavimo_bench_check [runs] [disc folder]
//
// Prints the median of each in milliseconds.
#include "check/checker.h"
#include "check/render.h"
#include "headlessqt.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

double median(int runs, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        work();
        times.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    [[maybe_unused]] QTemporaryDir* runtime = tavimo::bench::prepareHeadlessQt();
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const QString disc = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(TAVIMO_SAMPLE_DISC);

    const double full = median(runs, [&] { tavimo::check::checkDisc(disc); });
    const double quick = median(runs, [&] { tavimo::check::checkDisc(disc, {false, false}); });
    QTemporaryDir out;
    const double render = median(runs, [&] {
        QString error;
        tavimo::check::renderDisc(disc, out.path(), error);
    });
    std::printf("check (full)   %8.1f ms\ncheck (quick)  %8.1f ms\nrender         %8.1f ms\n", full, quick, render);
    return 0;
}
