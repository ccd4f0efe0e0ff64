// The new-folder window: a name box with OK and cancel.
#pragma once

#include "windowkit/skinwindow.h"

namespace tavimo {
class FormDirectory;
}

namespace tavimo::unpack {

using windowkit::Image;
using windowkit::LabelPair;

class MakeDirFrm final : public windowkit::SkinWindow {
    Q_OBJECT
public:
    MakeDirFrm(FormDirectory& forms, QWidget* owner);

    // clang-format off
    windowkit::TextBox& Text1 = get<windowkit::TextBox>("Text1"); // the new folder's name
    LabelPair Oklabel     = pair("Oklabel");
    LabelPair Cancellabel = pair("Cancellabel");
    LabelPair Titlebar    = pair("Titlebar");
    Image&    Cancel2     = get<Image>("Cancel2");
    Image&    Cancel1     = get<Image>("Cancel1");
    Image&    Ok2         = get<Image>("Ok2");
    Image&    Ok1         = get<Image>("Ok1");
    // clang-format on

    void Form_MouseMove();
    void Ok1_MouseMove();
    void Oklabel_MouseMove(int index);
    void Cancel1_MouseMove();
    void Cancellabel_MouseMove(int index);
    void Ok2_Click();
    void Oklabel_Click(int index);
    void Cancel2_Click();
    void Cancellabel_Click(int index);
    void Text1_KeyPress(int keyAscii);

    // The commands behind the buttons.
    void okCommand(); // make the folder
    void cancelCommand();

private:
    void highlight(Image& image) { windowkit::showHighlight(image, {&Ok2, &Cancel2}); }

    FormDirectory& m_forms;
};

} // namespace tavimo::unpack
