#include "windowkit/skinwindow.h"

#include "platform/dialogs.h"
#include "windowkit/units.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QIconEngine>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QScreen>
#include <QShowEvent>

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

// Whether the keyboard last moved the focus; the focus frame shows only then, so that a user of
// the pointer sees the windows exactly as before. It is shared by all windows: a user who tabs
// in one window opens the next one with the keyboard too.
bool g_keyboardFocus = false;

// A dashed frame around the control that has the keyboard's focus. It takes no pointer events,
// so the pointer reaches the controls beneath it as if it were not there.
class FocusFrame final : public QWidget {
public:
    explicit FocusFrame(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("FocusFrame"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRect r = rect().adjusted(1, 1, -2, -2);
        // Light and dark together stay visible on any background bitmap.
        painter.setPen(QPen(QColor(0, 0, 0), 3));
        painter.drawRect(r);
        painter.setPen(QPen(QColor(255, 255, 255), 1, Qt::DashLine));
        painter.drawRect(r);
    }
};

// Hover buttons are images to the toolkit; a screen reader hears a button named by its caption,
// which it can press.
class HoverButtonAccessible final : public QAccessibleWidget {
public:
    explicit HoverButtonAccessible(Image* image) : QAccessibleWidget(image, QAccessible::Button) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return image()->buttonCaption();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override
    {
        if (action == pressAction())
            image()->press();
    }

private:
    Image* image() const { return static_cast<Image*>(widget()); }
};

QAccessibleInterface* hoverButtonFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String(Image::staticMetaObject.className())) {
        auto* image = static_cast<Image*>(object);
        if (image->isButton())
            return new HoverButtonAccessible(image);
    }
    return nullptr;
}

void installAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(hoverButtonFactory);
        return true;
    }();
    (void)installed;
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
    installAccessibility();
    m_focusFrame = new FocusFrame(this);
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

void SkinWindow::setKeyOrder(std::initializer_list<QWidget*> order, std::function<void()> resetHighlights)
{
    m_keyOrder.assign(order.begin(), order.end());
    m_resetHighlights = std::move(resetHighlights);
    QWidget* previous = nullptr;
    for (QWidget* stop : m_keyOrder) {
        stop->installEventFilter(this);
        if (auto* image = qobject_cast<Image*>(stop); image && image->buttonCaptionLabel())
            const_cast<Label*>(image->buttonCaptionLabel())->installEventFilter(this);
        if (previous)
            setTabOrder(previous, stop);
        previous = stop;
    }
    if (!m_keyOrder.empty())
        m_keyOrder.front()->setFocus(Qt::OtherFocusReason);
}

void SkinWindow::setAccessiblePurpose(QWidget& control, const QString& purpose)
{
    m_purposes.emplace_back(&control, purpose);
    updateAccessibleNames();
}

QString SkinWindow::titleText() const
{
    if (const Control* title = control(QStringLiteral("Titlebar"), 0)) {
        const QString text = title->caption().trimmed();
        if (!text.isEmpty() && text != QLatin1String("#"))
            return text;
    }
    return windowTitle();
}

void SkinWindow::updateAccessibleNames()
{
    const QString title = titleText();
    for (const auto& [widget, purpose] : m_purposes) {
        const QString name = title.isEmpty() ? purpose : title + QStringLiteral(": ") + purpose;
        widget->setAccessibleName(name);
        // A combo box is announced by its current entry on this system; the description says
        // what the entry is for.
        widget->setAccessibleDescription(name);
    }
}

void SkinWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && m_cancel) {
        event->accept();
        if (!event->isAutoRepeat())
            m_cancel();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool SkinWindow::focusNextPrevChild(bool next)
{
    g_keyboardFocus = true;
    QWidget* before = focusWidget();
    const bool moved = QWidget::focusNextPrevChild(next);
    // In a window with one stop, Tab stays where it is: it still shows the user where that is.
    if (auto* image = qobject_cast<Image*>(focusWidget()); image && image == before && image->isButton())
        image->keyFocused();
    placeFocusFrame();
    return moved;
}

void SkinWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Every showing starts the keyboard at the first stop, so that a user who cannot see the
    // window knows where the keys begin.
    if (!m_keyOrder.empty() && !event->spontaneous())
        m_keyOrder.front()->setFocus(Qt::ActiveWindowFocusReason);
    // The skin may have renamed the window since the names were given.
    updateAccessibleNames();
    placeFocusFrame();
}

void SkinWindow::setVisible(bool visible)
{
    // Asked before hiding: by the time the window is hidden it has lost the activation already.
    const bool hadFocus = !visible && isVisible() && isActiveWindow();
    QWidget::setVisible(visible);
    // The focus goes back to the window that opened this one, as a window manager would give it;
    // without one the keys would go nowhere. A window hidden because another took the focus
    // leaves that one alone.
    if (hadFocus) {
        if (QWidget* owner = parentWidget(); owner && owner->isVisible())
            owner->activateWindow();
    }
}

bool SkinWindow::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusIn: {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) {
            g_keyboardFocus = true;
            const auto* image = qobject_cast<Image*>(watched);
            // A button lights itself; any other stop is a reset area for the keyboard.
            if (!(image && image->isButton()) && m_resetHighlights)
                m_resetHighlights();
        } else if (reason == Qt::MouseFocusReason) {
            g_keyboardFocus = false;
        }
        placeFocusFrame();
        break;
    }
    case QEvent::FocusOut:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        placeFocusFrame();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void SkinWindow::placeFocusFrame()
{
    QWidget* focused = focusWidget();
    const bool ours = focused && std::find(m_keyOrder.begin(), m_keyOrder.end(), focused) != m_keyOrder.end();
    if (!g_keyboardFocus || !ours || !focused->isVisibleTo(this)) {
        m_focusFrame->hide();
        return;
    }
    QRect area = focused->geometry();
    if (const auto* image = qobject_cast<Image*>(focused)) {
        if (const Label* caption = image->buttonCaptionLabel(); caption && caption->isVisibleTo(this))
            area = area.united(caption->geometry());
    }
    m_focusFrame->setGeometry(area.adjusted(-3, -3, 3, 3));
    m_focusFrame->raise();
    m_focusFrame->show();
    m_focusFrame->update();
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

namespace {

// Draws the icon at whatever size the window system asks for, when it asks: a window system
// without a task bar never does, and the drawing stays off the way to the first window.
class DrawnIconEngine final : public QIconEngine {
public:
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override
    {
        const double size = std::min(rect.width(), rect.height());
        painter->save();
        painter->translate(rect.topLeft());
        painter->setRenderHint(QPainter::Antialiasing);
        const QRectF r(0.5, 0.5, size - 1.0, size - 1.0);
        QRadialGradient disc(r.center(), size / 2.0);
        disc.setColorAt(0.0, QColor(0xf4, 0xf0, 0xff));
        disc.setColorAt(0.55, QColor(0x8a, 0x9c, 0xf0));
        disc.setColorAt(1.0, QColor(0x3a, 0x2f, 0x8a));
        painter->setBrush(disc);
        painter->setPen(QPen(QColor(0x20, 0x1a, 0x50), std::max(1.0, size / 32.0)));
        painter->drawEllipse(r);
        painter->setBrush(QColor(0x20, 0x1a, 0x50));
        painter->drawEllipse(r.center(), size / 8.0, size / 8.0);
        // A play mark: the disc starts something.
        QPainterPath play;
        const double s = size / 6.0;
        const QPointF c = r.center() + QPointF(size / 4.0, -size / 4.0);
        play.moveTo(c + QPointF(-s / 2, -s / 1.6));
        play.lineTo(c + QPointF(s / 1.4, 0));
        play.lineTo(c + QPointF(-s / 2, s / 1.6));
        play.closeSubpath();
        painter->setBrush(QColor(0xff, 0xb0, 0x20));
        painter->drawPath(play);
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        return {QSize(16, 16), QSize(32, 32), QSize(48, 48), QSize(64, 64), QSize(128, 128)};
    }

    bool isNull() override { return false; }
    QIconEngine* clone() const override { return new DrawnIconEngine; }
    QString key() const override { return QStringLiteral("tavimo-drawn"); }
};

} // namespace

QIcon applicationIcon()
{
    return QIcon(new DrawnIconEngine);
}

} // namespace tavimo::windowkit
