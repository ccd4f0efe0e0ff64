// The message window: one line of text that goes away when anything else takes the focus.
#pragma once

#include "windowkit/skinwindow.h"

namespace tavimo {
class Forms;
}

namespace tavimo::menu {

class InitFrm final : public windowkit::SkinWindow {
    Q_OBJECT
public:
    InitFrm(Forms& forms, QWidget* owner);

    windowkit::LabelPair Label1 = pair("Label1");

    // Sets both labels to `text` (face first), shows the window modeless and repaints it now.
    void showMessage(const QString& text);

    void Form_LostFocus();
};

} // namespace tavimo::menu
