// Default implementation of the dialog seam over QMessageBox and a nested event loop.
#include "platform/dialogs.h"

#include "platform/textfit.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace tavimo::platform {

namespace {

// Quits a nested loop as soon as the watched window is hidden (or destroyed).
class HideWatcher : public QObject {
public:
    HideWatcher(QWidget& window, QEventLoop& loop) : m_loop(loop) { window.installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Hide)
            m_loop.quit();
        return false;
    }

private:
    QEventLoop& m_loop;
};

// The box wraps a line wider than about a thousand pixels, even inside a word; a line of a few
// hundred wide glyphs could still fill the screen, so each line is also held to a few rows.
QString fittedLines(const QString& text, const QFont& font)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int screenWidth = screen ? screen->availableGeometry().width() : 1024;
    const int maxWidth = 4 * std::clamp(screenWidth / 2, 200, 1000);
    const QFontMetrics metrics(font);
    QStringList lines = text.split(u'\n');
    for (QString& line : lines) {
        if (metrics.horizontalAdvance(line) > maxWidth)
            line = metrics.elidedText(line, Qt::ElideMiddle, maxWidth);
    }
    return lines.join(u'\n');
}

class QtDialogs final : public Dialogs {
public:
    void showCritical(const QString& title, const QString& text) override
    {
        // Said on the error stream too: where the menu was started from a terminal, or its boxes
        // cannot be read back (a test of the real program), what went wrong stays on record.
        std::fprintf(stderr, "tavimo: box \"%s\": %s\n", qPrintable(title), qPrintable(text));
        std::fflush(stderr);
        QMessageBox box(QMessageBox::Critical, title, QString(), QMessageBox::Ok);
        box.setTextFormat(Qt::PlainText);
        box.setText(fittedLines(text, box.font()));
        box.exec();
    }

    void runModal(QWidget& window) override
    {
        QPointer<QWidget> guard(&window);
        window.setWindowModality(Qt::ApplicationModal);
        window.show();
        window.raise();
        window.activateWindow();
        if (!window.isVisible())
            return;
        QEventLoop loop;
        HideWatcher watcher(window, loop);
        QObject::connect(&window, &QObject::destroyed, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::DialogExec);
        if (guard)
            guard->setWindowModality(Qt::NonModal);
    }

    [[noreturn]] void endProgram(int code) override
    {
        std::fflush(stdout);
        std::fflush(stderr);
        std::exit(code);
    }
};

QtDialogs& qtDialogs()
{
    static QtDialogs instance;
    return instance;
}

Dialogs* g_dialogs = nullptr;

} // namespace

void Dialogs::critical(const QString& title, const QString& text)
{
    showCritical(elideMiddle(title, kMaxLabelChars), boxText(text));
}

Dialogs& dialogs()
{
    return g_dialogs ? *g_dialogs : qtDialogs();
}

void setDialogs(Dialogs* replacement)
{
    g_dialogs = replacement;
}

void fatal(const QString& whatFailed)
{
    dialogs().critical(QStringLiteral("Tavimo"), whatFailed);
    dialogs().endProgram(1);
    std::abort(); // an endProgram that came back would leave the program in an unknown state
}

} // namespace tavimo::platform
