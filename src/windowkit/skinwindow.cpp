#include "windowkit/skinwindow.h"

#include "platform/dialogs.h"
#include "windowkit/units.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QScreen>

#include <algorithm>

namespace tavimo::windowkit {

void LabelPair::setCaption(const QString& text) const
{
    m_labels[0]->setCaption(text);
    m_labels[1]->setCaption(text);
}

namespace {

bool drawnAboveLabels(ControlKind kind)
{
    switch (kind) {
    case ControlKind::Label:
    case ControlKind::Image:
    case ControlKind::Timer:
        return false;
    default:
        return true;
    }
}

Control* makeControl(QWidget* parent, const ControlRow& row)
{
    const QString name = QString::fromLatin1(row.name);
    switch (row.kind) {
    case ControlKind::Label: return new Label(parent, name, row.index, row.centred);
    case ControlKind::Image: return new Image(parent, name);
    case ControlKind::PictureBox: return new PictureBox(parent, name, false);
    case ControlKind::AutoPictureBox: return new PictureBox(parent, name, true);
    case ControlKind::ListBox: return new ListBox(parent, name);
    case ControlKind::TextBox: return new TextBox(parent, name, row.border);
    case ControlKind::MultiLineTextBox: return new MultiLineTextBox(parent, name);
    case ControlKind::DriveList: return new DriveList(parent, name);
    case ControlKind::DirList: return new DirList(parent, name);
    case ControlKind::Timer: break;
    }
    return nullptr;
}

// A window is drawn into a backing store of its full size: one the skin makes 30000 pixels a
// side would take gigabytes. No screen shows more than twice the largest screen there is.
QSize windowPixels(double widthTwips, double heightTwips)
{
    int largest = 0;
    for (const QScreen* screen : QGuiApplication::screens())
        largest = std::max({largest, screen->geometry().width(), screen->geometry().height()});
    const int limit = std::min(kMaxWindowSide, 2 * std::max(largest, 1024));
    return {std::clamp(twipsToPixels(widthTwips), 1, limit), std::clamp(twipsToPixels(heightTwips), 1, limit)};
}

} // namespace

SkinWindow::SkinWindow(const WindowLayout& layout, QWidget* owner)
    : QWidget(owner, (owner ? Qt::Dialog : Qt::Window) | Qt::FramelessWindowHint),
      m_name(QString::fromLatin1(layout.name)), m_placement(layout.placement)
{
    setObjectName(m_name);
    setMouseTracking(true);
    setWindowTitle(QString::fromLatin1(layout.caption));
    if (layout.onTaskBar)
        setWindowIcon(applicationIcon());
    setAttribute(Qt::WA_QuitOnClose, layout.onTaskBar);

    // Later children are drawn above earlier ones, so the row listed first is created last.
    for (auto it = layout.controls.rbegin(); it != layout.controls.rend(); ++it) {
        const ControlRow& row = *it;
        const QString name = QString::fromLatin1(row.name);
        if (row.kind == ControlKind::Timer) {
            m_timers[name] = new Timer(this, name);
            continue;
        }
        Control* control = makeControl(this, row);
        control->setBounds(row.left, row.top, row.width, row.height);
        if (row.caption)
            control->setCaption(QString::fromUtf8(row.caption));
        if (row.fontName)
            control->setFontName(QString::fromLatin1(row.fontName));
        if (row.fontSize > 0)
            control->setFontSize(row.fontSize);
        if (row.foreColor)
            control->setForeColor(*row.foreColor);
        if (row.backColor)
            control->setBackColor(*row.backColor);
        control->setVisible(row.shown);
        m_controls.insert(m_controls.begin(), control);
        m_byName[{name, row.index}] = control;
    }
    // Lists, text boxes, picture boxes and the drive and directory lists stay above every label
    // and image, keeping their own order among themselves.
    for (auto it = m_controls.rbegin(); it != m_controls.rend(); ++it) {
        if (drawnAboveLabels((*it)->kind()))
            (*it)->widget()->raise();
    }
    m_width = layout.width;
    m_height = layout.height;
    resize(windowPixels(m_width, m_height));
}

void SkinWindow::setFormWidth(double twips)
{
    m_width = twips;
    resize(windowPixels(m_width, m_height));
}

void SkinWindow::setFormHeight(double twips)
{
    m_height = twips;
    resize(windowPixels(m_width, m_height));
}

void SkinWindow::setBackground(const QPixmap& picture)
{
    m_background = picture;
    update();
}

Control* SkinWindow::control(const QString& name, int index) const
{
    const auto it = m_byName.find({name, index});
    return it == m_byName.end() ? nullptr : it->second;
}

Timer* SkinWindow::timer(const QString& name) const
{
    const auto it = m_timers.find(name);
    return it == m_timers.end() ? nullptr : it->second;
}

void SkinWindow::centre()
{
    QRect area;
    if (m_placement == Placement::CentreOwner && parentWidget() && parentWidget()->isVisible())
        area = parentWidget()->frameGeometry();
    else if (QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
        area = screen->geometry();
    if (area.isNull())
        return;
    QWidget::move(area.center() - QPoint(width() / 2, height() / 2));
}

void SkinWindow::showModeless()
{
    centre();
    show();
    raise();
    activateWindow();
    refresh();
}

void SkinWindow::showModal()
{
    centre();
    platform::dialogs().runModal(*this);
}

void SkinWindow::refresh()
{
    if (isVisible())
        repaint();
}

void SkinWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    if (!m_background.isNull())
        painter.drawPixmap(0, 0, m_background);
}

void SkinWindow::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    emit mouseMoved();
}

void SkinWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow())
        emit deactivated();
}

void SkinWindow::closeEvent(QCloseEvent* event)
{
    // Windows are never destroyed or closed by the system; the window decides what a close means.
    event->ignore();
    emit closeRequested();
}

void showHighlight(Image& image, std::initializer_list<Image*> set)
{
    for (Image* other : set) {
        if (other != &image && other->visible())
            other->setVisible(false);
    }
    if (!image.visible())
        image.setVisible(true);
}

void hideHighlights(std::initializer_list<Image*> set)
{
    for (Image* image : set) {
        if (image->visible())
            image->setVisible(false);
    }
}

QIcon applicationIcon()
{
    QIcon icon;
    for (const int size : {16, 32, 48, 64, 128}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(0.5, 0.5, size - 1.0, size - 1.0);
        QRadialGradient disc(r.center(), size / 2.0);
        disc.setColorAt(0.0, QColor(0xf4, 0xf0, 0xff));
        disc.setColorAt(0.55, QColor(0x8a, 0x9c, 0xf0));
        disc.setColorAt(1.0, QColor(0x3a, 0x2f, 0x8a));
        p.setBrush(disc);
        p.setPen(QPen(QColor(0x20, 0x1a, 0x50), std::max(1.0, size / 32.0)));
        p.drawEllipse(r);
        p.setBrush(QColor(0x20, 0x1a, 0x50));
        p.drawEllipse(r.center(), size / 8.0, size / 8.0);
        // A play mark: the disc starts something.
        QPainterPath play;
        const double s = size / 6.0;
        const QPointF c = r.center() + QPointF(size / 4.0, -size / 4.0);
        play.moveTo(c + QPointF(-s / 2, -s / 1.6));
        play.lineTo(c + QPointF(s / 1.4, 0));
        play.lineTo(c + QPointF(-s / 2, s / 1.6));
        play.closeSubpath();
        p.setBrush(QColor(0xff, 0xb0, 0x20));
        p.drawPath(play);
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace tavimo::windowkit
