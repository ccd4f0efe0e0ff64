// tavimo-check: tells a disc's author what the menu will do with the disc, before it is burnt.
//
//   tavimo-check [--json] [--quick] DISC   diagnostics "FILE:LINE: error|warning|note: message"
//   tavimo-check --render OUT DISC         PNG pictures of the menu's windows, drawn by the menu
//   tavimo-check --key-table               the skin keys as a Markdown table
//
// Exit status: 0 nothing would fail, 1 something would end the menu or fail a package, 2 the disc
// cannot be read (or the command line is wrong).
#include "check/checker.h"
#include "check/keytable.h"
#include "check/render.h"
#include "platform/timezone.h"

#include <QApplication>
#include <QTextStream>

#include <cstdio>

namespace {

int usage()
{
    std::fputs("usage: tavimo-check [--json] [--quick] DISC\n"
               "       tavimo-check --render OUT DISC\n"
               "       tavimo-check --key-table\n",
               stderr);
    return tavimo::check::kUnreadable;
}

void print(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

// Off screen there is no stacking of windows: the platform's note that raising one does nothing
// says nothing to an author.
void quietOffscreen(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("This plugin does not support")))
        return;
    std::fputs(qPrintable(qFormatLogMessage(type, context, message) + u'\n'), stderr);
}

} // namespace

int main(int argc, char** argv)
{
    // While the process is still one thread: the archives' times are read with the zone read once.
    tavimo::platform::readTimeZoneOncePerRun();
    // The windows are drawn off screen: no display is needed, and none is used unless asked for.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietOffscreen);
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication app(qtArgc, qtArgv);

    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);

    if (args == QStringList{QStringLiteral("--key-table")}) {
        print(tavimo::check::skinKeyTable());
        return 0;
    }
    if (args.size() == 3 && args[0] == QLatin1String("--render")) {
        QString error;
        const QStringList written = tavimo::check::renderDisc(args[2], args[1], error);
        if (!error.isEmpty()) {
            std::fprintf(stderr, "tavimo-check: %s\n", qPrintable(error));
            return tavimo::check::kUnreadable;
        }
        for (const QString& file : written)
            print(file + u'\n');
        return 0;
    }

    bool json = false;
    tavimo::check::CheckOptions options;
    QString disc;
    for (const QString& arg : args) {
        if (arg == QLatin1String("--json"))
            json = true;
        else if (arg == QLatin1String("--quick"))
            options.archives = options.music = false;
        else if (arg.startsWith(QLatin1String("--")) || !disc.isEmpty())
            return usage();
        else
            disc = arg;
    }
    if (disc.isEmpty())
        return usage();
    const tavimo::check::Report report = tavimo::check::checkDisc(disc, options);
    print(json ? report.json() : report.text());
    return report.exitStatus();
}
