// The application object: an error that no handler catches ends the program with a message.
#pragma once

#include <QApplication>

namespace tavimo::platform {

class Application final : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace tavimo::platform
