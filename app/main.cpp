// Tavimo: the autorun menu of a disc. It takes no command line; everything it shows comes from
// the data folder beside it.
#include "platform/application.h"
#include "platform/dialogs.h"
#include "startup/forms.h"
#include "startup/module1.h"

#include <exception>

#include "platform/tracetmp.h"
int main(int argc, char** argv)
{
    tracetmp("main");
    // The menu takes no command line: not even the toolkit's own options reach Qt.
    int qtArgc = argc > 0 ? 1 : 0;
    char* qtArgv[] = {argc > 0 ? argv[0] : nullptr, nullptr};
    tavimo::platform::Application app(qtArgc, qtArgv);
    tracetmp("qapp");
    try {
        tavimo::Forms forms(tavimo::Services::real());
        tavimo::startup::Main(forms);
        tracetmp("main done");
        return tavimo::platform::Application::exec();
    } catch (const std::exception& e) {
        tavimo::platform::fatal(QString::fromLocal8Bit(e.what()));
    }
}
