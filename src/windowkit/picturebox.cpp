// A borderless picture box.
#include "windowkit/controls.h"

#include "windowkit/units.h"

#include <QPainter>

namespace tavimo::windowkit {

// Paints a background and, over it, an unscaled picture from the top left corner. With m_autoSize
// set, a new picture also sets the control's size.
PictureBox::PictureBox(QWidget* parent, const QString& name, bool autoSize)
    : PointerStop(parent), Control(this, autoSize ? ControlKind::AutoPictureBox : ControlKind::PictureBox, name, -1),
      m_autoSize(autoSize)
{}

void PictureBox::setPicture(const QPixmap& picture)
{
    m_picture = picture;
    if (m_autoSize) {
        // Device-independent size: 200 by 100 pixels at ratio 2 count as 100 by 50.
        const QSize size = picture.deviceIndependentSize().toSize();
        m_width = pixelsToTwips(size.width());
        m_height = pixelsToTwips(size.height());
        applyGeometry();
    }
    update();
}

void PictureBox::clearPicture()
{
    // The size stays as the last picture left it, even with m_autoSize.
    m_picture = QPixmap();
    update();
}

void PictureBox::applyLook()
{
    Control::applyLook();
    update();
}

void PictureBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Without a colour of its own, the box blends into its parent's window colour.
    const QPalette defaults = parentWidget() ? parentWidget()->palette() : palette();
    painter.fillRect(rect(), m_backColor ? colorFromValue(*m_backColor, defaults) : defaults.color(QPalette::Window));
    if (!m_picture.isNull())
        painter.drawPixmap(0, 0, m_picture); // unscaled; the widget's rectangle cuts it off
}

} // namespace tavimo::windowkit
