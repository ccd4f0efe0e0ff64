// A label: the face or the shadow of a pair, or a plain label.
#include "windowkit/controls.h"

#include "platform/textfit.h"
#include "windowkit/controllook.h"

namespace tavimo::windowkit {

Label::Label(QWidget* parent, const QString& name, int index, bool centred)
    : PointerStop(parent), Control(this, ControlKind::Label, name, index)
{
    setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setAlignment(centred ? Qt::AlignHCenter | Qt::AlignTop : Qt::AlignLeft | Qt::AlignTop);
}

void Label::setCaption(const QString& text)
{
    // A caption can come from the medium whole (a skin line, a package name in a message) and a
    // label lays out all of its text whenever it is drawn: it shows a cut of it, while the
    // caption reads back as set, for the commands that compare captions.
    Control::setCaption(text);
    setText(platform::elideMiddle(text, platform::kMaxLabelChars));
    // A screen reader reads the caption whole, however it is cut to fit.
    setAccessibleName(text);
}

void Label::applyLook()
{
    Control::applyLook();
    setRole(this, QPalette::WindowText, m_foreColor);
}

void Label::mousePressEvent(QMouseEvent* event)
{
    m_clicks.pressed(event);
}

void Label::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_clicks.released(this, event))
        emit clicked(Control::index());
}

} // namespace tavimo::windowkit
