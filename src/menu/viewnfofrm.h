// The info viewer: the selected package's info text in a scrolling box, closed by OK.
#pragma once

#include "windowkit/skinwindow.h"

namespace tavimo {
class FormDirectory;
}

namespace tavimo::menu {

using windowkit::Image;
using windowkit::LabelPair;

class ViewNfoFrm final : public windowkit::SkinWindow {
    Q_OBJECT
public:
    ViewNfoFrm(FormDirectory& forms, QWidget* owner);

    // clang-format off
    windowkit::MultiLineTextBox& Text1 = get<windowkit::MultiLineTextBox>("Text1");
    LabelPair Oklabel  = pair("Oklabel");
    LabelPair Titlebar = pair("Titlebar");
    Image&    Ok2      = get<Image>("Ok2");
    Image&    Ok1      = get<Image>("Ok1");
    // clang-format on

    void Form_MouseMove();
    void Text1_MouseMove();
    void Ok1_MouseMove();
    void Oklabel_MouseMove(int index);
    void Ok2_Click();
    void Oklabel_Click(int index);
};

} // namespace tavimo::menu
