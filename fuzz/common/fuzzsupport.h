// Shared pieces of the fuzz targets: one headless Qt application, the six real windows over
// library stand-ins that do nothing, and a dialog seam that answers at once instead of blocking.
#pragma once

#include "platform/dialogs.h"
#include "standins.h"
#include "startup/forms.h"
#include "unpack/unzipapi.h"

#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tavimo::fuzz {

// Creates the one QApplication of the process on the offscreen platform. Call from
// LLVMFuzzerInitialize; later calls do nothing.
void startQt(int* argc, char*** argv);

// Counts boxes instead of showing them; ending the program throws platform::ProgramEnded, which
// no reader may provoke.
class SilentDialogs final : public platform::Dialogs {
public:
    void showCritical(const QString& title, const QString& text) override;
    void runModal(QWidget& window) override;
    [[noreturn]] void endProgram(int code) override;

    int boxes = 0;
};

// All six windows, created as start-up has them before the skin file is read, on a disc
// folder with a one-entry catalogue. Built once per process and reused for every input.
class FuzzForms {
public:
    static FuzzForms& instance();

    Forms& forms() { return m_quiet->forms(); }
    SilentDialogs dialogs;

private:
    FuzzForms();

    std::unique_ptr<test::QuietForms> m_quiet; // made once the dialog seam answers
};

// Stops the process so that libFuzzer records the input that broke a stated property.
[[noreturn]] void violated(const char* what);

QByteArray bytesOf(const std::uint8_t* data, std::size_t size);

} // namespace tavimo::fuzz
