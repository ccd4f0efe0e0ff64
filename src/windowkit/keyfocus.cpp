// The keyboard in a skinned window: the way Tab takes, Esc, and the frame that shows the focus.
#include "windowkit/skinwindow.h"

#include "windowkit/focusframe.h"

#include <QKeyEvent>
#include <QPainter>
#include <QShowEvent>

#include <algorithm>

namespace tavimo::windowkit {

namespace {

// Whether the keyboard last moved the focus; the focus frame shows then, and from the start, when
// nothing has moved it yet: a user who cannot use the pointer must see where the keys begin. A
// click hides it, so that a user of the pointer sees the windows as before. It is shared by all
// windows: a user who tabs in one window opens the next one with the keyboard too.
bool g_keyboardFocus = true;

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

} // namespace

QWidget* makeFocusFrame(QWidget* window)
{
    return new FocusFrame(window);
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

void SkinWindow::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    const bool closing = key == Qt::Key_Escape ||
                         (m_closesOnEnter && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space));
    if (closing && plain && m_cancel) {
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
    if (!m_keyOrder.empty() && !event->spontaneous()) {
        m_keyOrder.front()->setFocus(Qt::ActiveWindowFocusReason);
        // What was lit when the window last went away belongs to that time: nothing is lit but
        // what the pointer or the keys light from now on.
        if (m_resetHighlights)
            m_resetHighlights();
    }
    // The skin may have renamed the window since the names were given.
    updateAccessibleNames();
    placeFocusFrame();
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
    case QEvent::Hide: placeFocusFrame(); break;
    default: break;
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

} // namespace tavimo::windowkit
