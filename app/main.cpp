// Tavimo: the autorun menu of a disc. It takes no command line; everything it shows comes from
// the data folder beside it.
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/disclibs.h"
#include "platform/fonts.h"
#include "platform/timezone.h"
#include "startup/forms.h"
#include "startup/module1.h"
#include "unziplib/charactertype.h"

#include <exception>

int main(int argc, char** argv)
{
    // While the process is still one thread.
    tavimo::platform::readTimeZoneOncePerRun();
    const tavimo::platform::FontConfigWarmUp fontConfiguration;
    // The menu takes no command line: not even the toolkit's own options reach Qt.
    int qtArgc = argc > 0 ? 1 : 0;
    char* qtArgv[] = {argc > 0 ? argv[0] : nullptr, nullptr};
    tavimo::platform::useDiscLibraries();
    tavimo::platform::Application app(qtArgc, qtArgv);
    tavimo::platform::restorePlatformChoice();
    // After Qt has taken the user's locale: archive names must not depend on it.
    tavimo::unziplib::useUtf8CharacterType();
    try {
        tavimo::Forms forms(tavimo::Services::real());
        tavimo::startup::Main(forms);
        return tavimo::platform::Application::exec();
    } catch (const std::exception& e) {
        tavimo::platform::fatal(QString::fromLocal8Bit(e.what()));
    }
}
