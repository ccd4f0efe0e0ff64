#include "testsupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

namespace tavimo::test {

DialogRecorder::DialogRecorder()
{
    platform::setDialogs(this);
}

DialogRecorder::~DialogRecorder()
{
    platform::setDialogs(nullptr);
}

void DialogRecorder::showCritical(const QString& title, const QString& text)
{
    QStringList visible;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible())
            visible << QString::fromLatin1(w->metaObject()->className());
    }
    boxes.push_back({title, text, visible});
    if (onCritical)
        onCritical(boxes.back());
}

int DialogRecorder::showQuestion(const QString& title, const QString& text, const QStringList& answers,
                                 int defaultAnswer, int escapeAnswer)
{
    questions.push_back({title, text, answers, defaultAnswer, escapeAnswer});
    return onQuestion ? onQuestion(questions.back()) : answer;
}

void DialogRecorder::runModal(QWidget& window)
{
    modals.push_back(&window);
    window.show();
    if (onModal)
        onModal(window);
    if (window.isVisible())
        window.hide();
}

void DialogRecorder::endProgram(int code)
{
    throw platform::ProgramEnded{code};
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    file.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QString dataPath(const QString& relative)
{
    return QDir(QStringLiteral(TAVIMO_TEST_DATA_ROOT)).filePath(relative);
}

} // namespace tavimo::test
