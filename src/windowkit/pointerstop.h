// What every control does with the pointer: it takes the pointer's moves itself, so that a move
// over a control is never mistaken for a move over the window behind it, and reports each one.
#pragma once

#include <QMouseEvent>
#include <QWidget>

namespace tavimo::windowkit {

// The Qt widget `Widget` as a control `Self`: each move of the pointer over it, pressed or not,
// is its mouseMoved signal (with its index, for a label of a pair), after the widget has done
// with the move what it does by itself (a list follows a held button, a text box selects).
template <class Widget, class Self>
class PointerStop : public Widget {
public:
    explicit PointerStop(QWidget* parent) : Widget(parent)
    {
        this->setMouseTracking(true);
        this->setAttribute(Qt::WA_NoMousePropagation);
    }

protected:
    void mouseMoveEvent(QMouseEvent* event) override
    {
        Widget::mouseMoveEvent(event);
        event->accept();
        Self* self = static_cast<Self*>(this);
        if constexpr (requires { self->mouseMoved(); })
            emit self->mouseMoved();
        else
            emit self->mouseMoved(self->Control::index());
    }
};

// A click as the controls count it: the left button pressed on the control and released over it.
class ClickWatch {
public:
    void pressed(QMouseEvent* event)
    {
        event->accept();
        m_pressed = event->button() == Qt::LeftButton;
    }
    // Whether this release ends a click on `widget`.
    bool released(const QWidget* widget, QMouseEvent* event)
    {
        event->accept();
        const bool click =
            m_pressed && event->button() == Qt::LeftButton && widget->rect().contains(event->position().toPoint());
        m_pressed = false;
        return click;
    }

private:
    bool m_pressed = false;
};

} // namespace tavimo::windowkit
