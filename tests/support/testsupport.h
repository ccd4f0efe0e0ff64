// Helpers shared by the tests: a dialog recorder that answers at once, and temporary folders.
#pragma once

#include "platform/dialogs.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <vector>

#include <ostream>

// Readable QStrings in test failures.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace tavimo::test {

// Records every critical box and answers it at once. Modal windows are handed to `onModal`
// (when set), which drives the window; the window is hidden afterwards if it is still shown.
// endProgram throws platform::ProgramEnded.
class DialogRecorder final : public platform::Dialogs {
public:
    struct Box {
        QString title;
        QString text;
        // The class names of the top-level windows on screen when the box appeared.
        QStringList visibleWindows;
    };

    DialogRecorder();
    ~DialogRecorder() override;

    struct Question {
        QString title;
        QString text;
        QStringList answers;
        int defaultAnswer;
        int escapeAnswer;
    };

    void showCritical(const QString& title, const QString& text) override;
    // Answers `answer` (the first one unless set), or what `onQuestion` returns when set.
    int showQuestion(const QString& title, const QString& text, const QStringList& answers, int defaultAnswer,
                     int escapeAnswer) override;
    void runModal(QWidget& window) override;
    [[noreturn]] void endProgram(int code) override;

    std::vector<Box> boxes;
    std::vector<QWidget*> modals;
    std::function<void(QWidget&)> onModal;
    std::function<void(const Box&)> onCritical;
    std::vector<Question> questions;
    int answer = 0;
    std::function<int(const Question&)> onQuestion;
};

// Writes `bytes` to `path`, creating parent folders.
void writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);

// The folder with the checked-in test fixtures.
QString dataPath(const QString& relative);

} // namespace tavimo::test
