// The progress window: a status line, two progress bars and a cancel button.
#pragma once

#include "windowkit/skinwindow.h"

namespace tavimo {
class FormDirectory;
}

namespace tavimo::unpack {

using windowkit::Image;
using windowkit::LabelPair;
using windowkit::PictureBox;

class UnzipFrm final : public windowkit::SkinWindow {
    Q_OBJECT
public:
    UnzipFrm(FormDirectory& forms, QWidget* owner);

    // clang-format off
    PictureBox&         Picture4    = get<PictureBox>("Picture4"); // fill of the second bar
    PictureBox&         Picture3    = get<PictureBox>("Picture3"); // fill of the first bar
    PictureBox&         Picture2    = get<PictureBox>("Picture2"); // track of the second bar
    PictureBox&         Picture1    = get<PictureBox>("Picture1"); // track of the first bar
    windowkit::Timer&   Timer1      = getTimer("Timer1"); // status display; busy state
    windowkit::TextBox& Text2       = get<windowkit::TextBox>("Text2"); // second bar total
    windowkit::TextBox& Text1       = get<windowkit::TextBox>("Text1"); // receives the status record
    LabelPair           StatusLabel = pair("StatusLabel");
    LabelPair           Cancellabel = pair("Cancellabel");
    LabelPair           Titlebar    = pair("Titlebar");
    Image&              Cancel2     = get<Image>("Cancel2");
    Image&              Cancel1     = get<Image>("Cancel1");
    // clang-format on

    void Form_MouseMove();
    void Cancel1_MouseMove();
    void Cancellabel_MouseMove(int index);
    void Cancel2_Click();
    void Cancellabel_Click(int index);
    void Timer1_Timer();

    // True while an extraction runs: the status display's timer ticks (Timer1's interval is not 0).
    bool busy() const { return Timer1.interval() != 0; }

    // The cancel command: abort the library and lift the busy guard.
    void cancelCommand();

    // True from the extraction run's call into the library until that call has returned. A
    // cancel lifts the busy guard at once, while the aborted call may still be winding down
    // beneath the handler that runs next; no second run may start inside it.
    bool libraryCallActive() const { return m_libraryCallActive; }
    void setLibraryCallActive(bool on) { m_libraryCallActive = on; }

private:
    FormDirectory& m_forms;
    bool m_libraryCallActive = false;
};

} // namespace tavimo::unpack
