// The six real windows for skin tests, over library stand-ins that do nothing, in a temporary
// disc folder with a catalogue, and with every message box answered at once.
#pragma once

#include "startup/forms.h"
#include "support/standins.h"
#include "support/testsupport.h"
#include "unpack/unzipapi.h"
#include "windowkit/skinwindow.h"

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace tavimo::test {

class SkinForms {
public:
    // Creates all six windows, as start-up has them before it reads the skin file.
    SkinForms();
    ~SkinForms();

    Forms& forms() { return m_quiet.forms(); }
    windowkit::SkinWindow& form(FormId id) { return forms().form(id); }
    windowkit::Control& control(FormId id, const char* name, int index = -1);

    // Applies each line in turn, as start-up does with the skin file.
    void apply(const QStringList& lines);

    DialogRecorder dialogs;

private:
    QuietForms m_quiet; // after `dialogs`, which must answer before the windows come up
};

} // namespace tavimo::test
