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
#include <QPushButton>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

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

// After a box the focus goes back to the window that had it, or to the main window when that one
// is gone (the message window hides when the box comes up), as a window manager would hand it
// on; without one the next key would reach no window at all.
class FocusReturn {
public:
    FocusReturn() : m_before(QApplication::activeWindow()) {}
    ~FocusReturn()
    {
        QWidget* target = m_before && m_before->isVisible() ? m_before.data() : nullptr;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (target)
                break;
            if (w->isVisible() && w->windowType() == Qt::Window && !w->parentWidget())
                target = w;
        }
        if (target)
            target->activateWindow();
    }
    FocusReturn(const FocusReturn&) = delete;
    FocusReturn& operator=(const FocusReturn&) = delete;

private:
    QPointer<QWidget> m_before;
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
        const FocusReturn focusReturn;
        // Said on the error stream too: where the menu was started from a terminal, or its boxes
        // cannot be read back (a test of the real program), what went wrong stays on record.
        std::fprintf(stderr, "tavimo: box \"%s\": %s\n", qPrintable(title), qPrintable(text));
        std::fflush(stderr);
        QMessageBox box(QMessageBox::Critical, title, QString(), QMessageBox::Ok);
        box.setTextFormat(Qt::PlainText);
        box.setText(fittedLines(text, box.font()));
        box.exec();
    }

    int showQuestion(const QString& title, const QString& text, const QStringList& answers, int defaultAnswer,
                     int escapeAnswer) override
    {
        const FocusReturn focusReturn;
        QMessageBox box(QMessageBox::Question, title, QString());
        box.setTextFormat(Qt::PlainText);
        box.setText(fittedLines(text, box.font()));
        std::vector<QAbstractButton*> buttons;
        for (const QString& answer : answers)
            buttons.push_back(box.addButton(answer, QMessageBox::ActionRole));
        if (defaultAnswer >= 0 && defaultAnswer < int(buttons.size()))
            box.setDefaultButton(static_cast<QPushButton*>(buttons[defaultAnswer]));
        if (escapeAnswer >= 0 && escapeAnswer < int(buttons.size()))
            box.setEscapeButton(buttons[escapeAnswer]);
        box.exec();
        const auto chosen = std::find(buttons.begin(), buttons.end(), box.clickedButton());
        return chosen == buttons.end() ? escapeAnswer : int(chosen - buttons.begin());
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

int Dialogs::question(const QString& title, const QString& text, const QStringList& answers, int defaultAnswer,
                      int escapeAnswer)
{
    return showQuestion(elideMiddle(title, kMaxLabelChars), boxText(text), answers, defaultAnswer, escapeAnswer);
}

int Dialogs::showQuestion(const QString&, const QString&, const QStringList&, int, int escapeAnswer)
{
    return escapeAnswer;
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
