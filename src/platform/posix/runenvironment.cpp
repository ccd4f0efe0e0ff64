#include "platform/runenvironment.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <cstdlib>

#include <sys/stat.h>

namespace tavimo::platform {
namespace {

constexpr char kTimeZone[] = "TZ";
constexpr char kSessionBus[] = "DBUS_SESSION_BUS_ADDRESS";

// The variables this run set for itself, with the values it gave them.
QHash<QString, QString>& addedForTheRun()
{
    static QHash<QString, QString> added;
    return added;
}

void addForTheRun(const char* name, const char* value)
{
    if (!std::getenv(name) && ::setenv(name, value, 0) == 0)
        addedForTheRun().insert(QString::fromLatin1(name), QString::fromLatin1(value));
}

bool hasUserBus()
{
    // Where the D-Bus library looks when no address is given, before it would start a bus.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime)
        return false;
    const QByteArray socket = QByteArray(runtime) + "/bus";
    struct stat info {};
    return ::stat(socket.constData(), &info) == 0 && S_ISSOCK(info.st_mode);
}

} // namespace

void prepareRunEnvironment()
{
    // Only an unset TZ stands for the default zone (an empty one means UTC).
    addForTheRun(kTimeZone, ":/etc/localtime");
    // An address of a kind the library does not know fails at once, without a bus started.
    if (!hasUserBus())
        addForTheRun(kSessionBus, "disabled:");
}

QProcessEnvironment programEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (auto added = addedForTheRun().cbegin(); added != addedForTheRun().cend(); ++added) {
        if (environment.value(added.key()) == added.value())
            environment.remove(added.key());
    }
    return environment;
}

} // namespace tavimo::platform
