// An image, and the hover button it becomes for the keyboard and screen readers.
#include "windowkit/controls.h"

#include "windowkit/units.h"

#include <QKeyEvent>
#include <QPainter>

namespace tavimo::windowkit {

Image::Image(QWidget* parent, const QString& name) : PointerStop(parent), Control(this, ControlKind::Image, name, -1)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void Image::setPicture(const QPixmap& picture)
{
    m_picture = picture;
    const QSize size = picture.deviceIndependentSize().toSize();
    m_width = pixelsToTwips(size.width());
    m_height = pixelsToTwips(size.height());
    applyGeometry();
    update();
}

void Image::setButton(const Label* caption, std::function<void()> press)
{
    m_buttonCaption = caption;
    m_press = std::move(press);
    // Tab only: a click goes on landing where it always did and moves no focus.
    setFocusPolicy(m_press ? Qt::TabFocus : Qt::NoFocus);
}

QString Image::buttonCaption() const
{
    return m_buttonCaption ? m_buttonCaption->caption() : QString();
}

void Image::press()
{
    if (m_press)
        m_press();
}

void Image::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (isButton() && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) &&
        event->modifiers() == Qt::NoModifier) {
        event->accept();
        // A held key must not press the same button again in the window it opens.
        if (!event->isAutoRepeat())
            press();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Image::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // Only a move of the keyboard's own lights the button: the focus coming back with its window
    // leaves the highlights as the pointer left them.
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
        keyFocused();
}

void Image::paintEvent(QPaintEvent*)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_picture);
}

void Image::mousePressEvent(QMouseEvent* event)
{
    m_clicks.pressed(event);
}

void Image::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_clicks.released(this, event))
        emit clicked();
}

} // namespace tavimo::windowkit
