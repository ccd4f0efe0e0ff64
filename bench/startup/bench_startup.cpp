// Start-up to the first painted main window on the sample disc, against a minimal Qt program
// that shows one frameless window with a background bitmap. Each measurement is a fresh process
// (this program started again with a mode), so caches warmed by one run do not favour the other.
//
//   tavimo_bench_startup [runs] [disc folder]
//
// Prints the median of each and their ratio. Uses the platform plugin of the environment
// (offscreen when none is set).
#include "platform/application.h"
#include "platform/paths.h"
#include "startup/forms.h"
#include "startup/module1.h"
#include "menu/mainfrm.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

QElapsedTimer g_clock;

// Reports the time of the first paint of `widget` and ends the process.
class FirstPaint : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_done) {
            m_done = true;
            const double ms = g_clock.nsecsElapsed() / 1e6;
            QMetaObject::invokeMethod(qApp, [ms] {
                std::printf("%.3f\n", ms);
                std::fflush(stdout);
                std::_Exit(0);
            }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    bool m_done = false;
};

class Minimal : public QWidget {
public:
    explicit Minimal(const QString& bitmap) : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), m_picture(bitmap)
    {
        resize(m_picture.size());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).drawPixmap(0, 0, m_picture);
    }

private:
    QPixmap m_picture;
};

int child(int argc, char** argv, const QString& mode, const QString& disc)
{
    FirstPaint watcher;
    if (mode == QLatin1String("minimal")) {
        QApplication app(argc, argv);
        Minimal window(disc + QStringLiteral("/MENUDATA/GFX/MAIN.BMP"));
        window.installEventFilter(&watcher);
        window.show();
        return app.exec();
    }
    tavimo::platform::Application app(argc, argv);
    tavimo::Services services = tavimo::Services::real();
    services.programFolder = disc;
    services.currentFolder = disc;
    tavimo::Forms forms(services);
    forms.mainFrm().installEventFilter(&watcher);
    tavimo::startup::Main(forms);
    return app.exec();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    g_clock.start();
    if (argc >= 4 && QByteArray(argv[1]) == "--child")
        return child(argc, argv, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));

    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const QString disc = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(TAVIMO_SAMPLE_DISC);
    QTemporaryDir runtime;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")) && !env.contains(QStringLiteral("DISPLAY")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (!env.contains(QStringLiteral("XDG_RUNTIME_DIR")))
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    if (!env.contains(QStringLiteral("SDL_AUDIODRIVER")))
        env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));

    auto measure = [&](const QString& mode) {
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(QString::fromLocal8Bit(argv[0]), {QStringLiteral("--child"), mode, disc});
        if (!process.waitForFinished(30000) || process.exitCode() != 0) {
            std::fprintf(stderr, "%s run failed: %s\n", qPrintable(mode), process.readAllStandardError().constData());
            std::exit(1);
        }
        return process.readAllStandardOutput().trimmed().toDouble();
    };

    std::vector<double> tavimo, minimal;
    for (int i = 0; i < runs; ++i) {
        minimal.push_back(measure(QStringLiteral("minimal")));
        tavimo.push_back(measure(QStringLiteral("tavimo")));
    }
    const double t = median(tavimo), m = median(minimal);
    std::printf("platform: %s\n", qPrintable(env.value(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"))));
    std::printf("runs: %d\nminimal frameless window: %.1f ms (median)\ntavimo on the sample disc: %.1f ms (median)\n"
                "ratio: %.2f (goal: at most 1.20)\n",
                runs, m, t, m > 0 ? t / m : 0.0);
    return 0;
}
