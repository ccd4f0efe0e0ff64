// How the skinned windows and their controls are presented to assistive technology.
#pragma once

#include <QWidget>

class QAccessibleInterface;

namespace tavimo::windowkit {

class TextBox;

// Makes the toolkit present the controls as what they are to the user; once per program.
void installAccessibility();

// Whether assistive technology meets `child` of its window at all: a control the user never sees
// (a hidden helper, the shadow of a caption, an image that only decorates) is left out.
bool presented(const QWidget* child);

// The text box's interface for assistive technology: see textboxaccessible.cpp.
QAccessibleInterface* makeTextBoxAccessible(TextBox* box);

// While one exists, what `object` does reaches no assistive technology: a hidden helper control
// changes its selection and text as the user works, and those changes are no news to the user.
// Every other object's news goes on as before. One thread, nested freely.
class QuietScope {
public:
    explicit QuietScope(const QObject* object);
    ~QuietScope();
    QuietScope(const QuietScope&) = delete;
    QuietScope& operator=(const QuietScope&) = delete;
};

// Runs `change`, which changes `widget`, quietly while the user cannot see the widget: a helper
// that is never shown, or a control of a window that is not open.
template <class Change>
void changeUnseenQuietly(const QWidget& widget, Change change)
{
    if (widget.isVisible()) {
        change();
        return;
    }
    const QuietScope quiet(&widget);
    change();
}

} // namespace tavimo::windowkit
