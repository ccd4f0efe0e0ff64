// A skinned window: its controls from the layout, its size, its place and its showing.
#include "windowkit/skinwindow.h"

#include "platform/dialogs.h"
#include "windowkit/accessibility.h"
#include "windowkit/focusframe.h"
#include "windowkit/units.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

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
    case ControlKind::Timer: return false;
    default: return true;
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

// The pointer's arrival in the window counts as a move where it arrived: Qt on Windows turns the
// first move into a window into the arrival alone, so a pointer that came onto a button in one
// step would leave it dark until it moved again. Only arrivals the system reports are meant, not
// the ones Qt makes up when a window opens or closes over a pointer that stays where it is.
class ArrivalWatch final : public QObject {
public:
    explicit ArrivalWatch(QWidget& window) : QObject(&window), m_window(window) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Enter) {
            const auto* enter = static_cast<QEnterEvent*>(event);
            const QPoint at = enter->position().toPoint();
            QWidget* target = m_window.childAt(at);
            if (!target)
                target = &m_window;
            const QPointF local = target->mapFrom(&m_window, enter->position());
            QMouseEvent move(QEvent::MouseMove, local, enter->globalPosition(), Qt::NoButton, Qt::NoButton,
                             QGuiApplication::keyboardModifiers());
            QApplication::sendEvent(target, &move);
        }
        return false;
    }

private:
    QWidget& m_window;
};

} // namespace

SkinWindow::SkinWindow(const WindowLayout& layout, QWidget* owner)
    : QWidget(owner, (owner ? Qt::Dialog : Qt::Window) | Qt::FramelessWindowHint),
      m_name(QString::fromLatin1(layout.name)), m_placement(layout.placement)
{
    setObjectName(m_name);
    setAttribute(Qt::WA_OpaquePaintEvent);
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
    installAccessibility();
    m_focusFrame = makeFocusFrame(this);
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
    // From the area's edges: its centre() lies half a pixel up and left of the true centre, which
    // a scaled screen makes a whole device pixel or more.
    QWidget::move(area.topLeft() + QPoint((area.width() - width()) / 2, (area.height() - height()) / 2));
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

// The window paints every pixel itself (WA_OpaquePaintEvent), the background colour only where
// no opaque bitmap covers it: under the clip that leaves out the window's children, the fill of
// the whole window, once by the toolkit and once here, cost more of the first paint than the
// bitmap drawn over it.
void SkinWindow::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    QRegion uncovered = event->region();
    if (!m_background.isNull() && !m_background.hasAlphaChannel())
        uncovered -= QRect(QPoint(0, 0), m_background.deviceIndependentSize().toSize());
    const QColor colour = palette().color(QPalette::Window);
    for (const QRect& part : uncovered)
        painter.fillRect(part, colour);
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
    if (event->type() != QEvent::ActivationChange || !isVisible())
        return;
    if (!isActiveWindow()) {
        emit deactivated();
        return;
    }
    // A window with nothing in it to focus but that takes the focus itself (an alert) has it
    // whenever it is active, so that a screen reader reads it out.
    if (m_keyOrder.empty() && focusPolicy() != Qt::NoFocus) {
        clearFocus();
        setFocus(Qt::ActiveWindowFocusReason);
    }
}

void SkinWindow::closeEvent(QCloseEvent* event)
{
    // Windows are never destroyed or closed by the system; the window decides what a close means.
    event->ignore();
    emit closeRequested();
}

void SkinWindow::setVisible(bool visible)
{
    // Asked before hiding: by the time the window is hidden it has lost the activation already.
    const bool hadFocus = !visible && isVisible() && isActiveWindow();
    QWidget::setVisible(visible);
    if (visible && !m_arrivalWatch)
        if (QWindow* handle = windowHandle())
            handle->installEventFilter(m_arrivalWatch = new ArrivalWatch(*this));
    // The focus goes back to the window that opened this one, as a window manager would give it;
    // without one the keys would go nowhere. A window hidden because another took the focus
    // leaves that one alone.
    if (hadFocus) {
        if (QWidget* owner = parentWidget(); owner && owner->isVisible())
            owner->activateWindow();
    }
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

} // namespace tavimo::windowkit
