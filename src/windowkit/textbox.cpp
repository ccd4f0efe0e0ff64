// A single-line text box.
#include "windowkit/controls.h"

#include "windowkit/accessibility.h"
#include "windowkit/controllook.h"

#include <QKeyEvent>

namespace tavimo::windowkit {

TextBox::TextBox(QWidget* parent, const QString& name, bool border)
    : PointerStop(parent), Control(this, ControlKind::TextBox, name, -1)
{
    setFrame(border);
}

// QLineEdit::setText is named in full because a bare setText in the lambda would call this method
// again without end.
void TextBox::setText(const QString& text)
{
    changeUnseenQuietly(*this, [&] { QLineEdit::setText(text); });
}

void TextBox::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // Both keys report 13 and go no further, so the base class never sees them.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        emit keyPressed(13);
        return;
    }
    // The base class edits first, so a listener reads the text as it is after the key.
    QLineEdit::keyPressEvent(event);
    const QString typed = event->text();
    if (typed.size() == 1)
        emit keyPressed(typed.front().unicode());
}

void TextBox::applyLook()
{
    Control::applyLook();
    setRole(this, QPalette::Text, m_foreColor);
    setRole(this, QPalette::Base, m_backColor);
}

} // namespace tavimo::windowkit
