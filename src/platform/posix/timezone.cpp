#include "platform/timezone.h"

#include <cstdlib>

namespace tavimo::platform {
namespace {

constexpr char kVariable[] = "TZ";
bool addedForTheRun = false;

} // namespace

void readTimeZoneOncePerRun()
{
    if (addedForTheRun || std::getenv(kVariable))
        return;
    // An empty TZ would mean UTC, so only an unset one stands for the default zone.
    addedForTheRun = ::setenv(kVariable, ":/etc/localtime", 0) == 0;
}

QProcessEnvironment programEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (addedForTheRun)
        environment.remove(QString::fromLatin1(kVariable));
    return environment;
}

} // namespace tavimo::platform
