// The message window: a line of text (or a few) that goes away when anything else takes the focus.
#pragma once

#include "windowkit/skinwindow.h"

namespace tavimo {
class FormDirectory;
}

namespace tavimo::menu {

class InitFrm final : public windowkit::SkinWindow {
    Q_OBJECT
public:
    InitFrm(FormDirectory& forms, QWidget* owner);

    windowkit::LabelPair Label1 = pair("Label1");

    // Sets both labels to `text` (face first), shows the window modeless and repaints it now.
    // The labels keep the whole text as their caption; what they draw is shortened in the
    // middle to the room they have, line by line.
    void showMessage(const QString& text);

    void Form_LostFocus();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Widens the labels by what the window has beyond its design width and fits their text.
    void fitLabels();
    void focusWindowChanged(QWindow* window);

    static constexpr qsizetype kMaxLines = 3;
    bool m_hadFocus = false;
};

} // namespace tavimo::menu
