// The one seam through which the program shows message boxes, runs windows modally and ends.
// The default answers with real Qt dialogs; tests install a recorder that answers at once.
#pragma once

#include "platform/textfit.h" // elideMiddle, for labels that show texts from the medium

#include <QString>
#include <QStringList>

class QWidget;

namespace tavimo::platform {

class Dialogs {
public:
    virtual ~Dialogs() = default;

    // A box with the critical-error icon and a single OK button; returns once it is confirmed.
    // Texts often carry names from the medium, which can be of any length: the box gets them
    // shortened in the middle (boxText), so that its reason and its button stay on the screen
    // and its layout costs the same whatever the medium holds.
    void critical(const QString& title, const QString& text);

    // A question box with the given answers; returns the index of the one chosen. `defaultAnswer`
    // is the one Enter gives at once, `escapeAnswer` the one Esc or closing the box gives. Its
    // texts are shortened as a critical box's are.
    int question(const QString& title, const QString& text, const QStringList& answers, int defaultAnswer,
                 int escapeAnswer);

    // Shows `window` modally over its owner and returns when the window is hidden again.
    virtual void runModal(QWidget& window) = 0;

    // Ends the process at once with `code`. A recorder may throw ProgramEnded instead.
    [[noreturn]] virtual void endProgram(int code) = 0;

protected:
    // Show the boxes with texts already shortened. A seam that cannot ask answers with Esc's.
    virtual void showCritical(const QString& title, const QString& text) = 0;
    virtual int showQuestion(const QString& title, const QString& text, const QStringList& answers, int defaultAnswer,
                             int escapeAnswer);
};

// Thrown by recorders' endProgram so that tests can observe the end of the program.
struct ProgramEnded {
    int code;
};

Dialogs& dialogs();
// Installs `replacement` (not owned); nullptr restores the Qt default.
void setDialogs(Dialogs* replacement);

// Shows a critical box titled "Tavimo" that says what failed, then ends with exit code 1.
// This is the fate of every error that no handler catches.
[[noreturn]] void fatal(const QString& whatFailed);

} // namespace tavimo::platform
