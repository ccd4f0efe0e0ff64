#include "platform/application.h"

#include "platform/dialogs.h"
#include "platform/signals.h"
#include "platform/style.h"

#include <exception>

namespace tavimo::platform {

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    surviveWriteSignals();
    useSkinStyle();
    setApplicationName(QStringLiteral("Tavimo"));
    setQuitOnLastWindowClosed(false);
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const ProgramEnded&) {
        throw;
    } catch (const std::exception& e) {
        fatal(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        fatal(QStringLiteral("An unexpected error occurred."));
    }
}

} // namespace tavimo::platform
