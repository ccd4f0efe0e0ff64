// Tavimo: the autorun menu of a disc. It takes no command line; everything it shows comes from
// the data folder beside it.
#include "platform/application.h"
#include "platform/dialogs.h"
#include "startup/forms.h"
#include "startup/module1.h"

#include <exception>

int main(int argc, char** argv)
{
    tavimo::platform::Application app(argc, argv);
    try {
        tavimo::Forms forms(tavimo::Services::real());
        tavimo::startup::Main(forms);
        return tavimo::platform::Application::exec();
    } catch (const std::exception& e) {
        tavimo::platform::fatal(QString::fromLocal8Bit(e.what()));
    }
}
