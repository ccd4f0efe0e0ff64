// The single-line text box as assistive technology reads it.
//
// The toolkit's own interface for a line edit, in the version the disc carries, never returns
// when asked for the word at the very end of the text (a screen reader asks that whenever the
// caret is there): the menu spun for ever. This one answers every offset, clamped to the text.
#include "windowkit/accessibility.h"

#include "windowkit/controls.h"

#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

namespace tavimo::windowkit {

namespace {

// Keeps no copy of the text, caret or selection: each answer is read from the live box, so nothing
// here has to be refreshed after an edit. Offsets coming in pass through clampOffset before they
// reach the box or the base class.
class TextBoxAccessible final : public QAccessibleWidget,
                                public QAccessibleTextInterface,
                                public QAccessibleEditableTextInterface {
public:
    explicit TextBoxAccessible(TextBox* box) : QAccessibleWidget(box, QAccessible::EditableText) {}

    // The result is a void pointer and the two text interfaces are separate bases at their own
    // addresses, so each cast must name the very base that was asked for; returning a plain this
    // would hand out the wrong address.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return box()->text();
        return QAccessibleWidget::text(t);
    }
    void setText(QAccessible::Text t, const QString& text) override
    {
        if (t == QAccessible::Value)
            box()->setText(text);
        else
            QAccessibleWidget::setText(t, text);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = !box()->isReadOnly();
        s.readOnly = box()->isReadOnly();
        s.selectableText = true;
        s.focusable = box()->focusPolicy() != Qt::NoFocus;
        return s;
    }

    // ---- text
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        // A line edit has at most one selection, so index 0 is the sole valid one; otherwise both
        // offsets stay 0.
        if (selectionIndex != 0 || !box()->hasSelectedText())
            return;
        *startOffset = box()->selectionStart();
        *endOffset = *startOffset + int(box()->selectedText().size());
    }
    int selectionCount() const override { return box()->hasSelectedText() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex == 0)
            box()->deselect();
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex != 0)
            return;
        // QLineEdit wants a start and a length, not two ends. A range given backwards yields a
        // negative length, which it accepts: start 5 and end 2 give -3, selecting characters 2 to
        // 4 with the caret at 2.
        const int start = clampOffset(startOffset);
        box()->setSelection(start, clampOffset(endOffset) - start);
    }
    int cursorPosition() const override { return box()->cursorPosition(); }
    void setCursorPosition(int position) override { box()->setCursorPosition(clampOffset(position)); }
    QString text(int startOffset, int endOffset) const override
    {
        const int start = clampOffset(startOffset);
        // The length is held at 0 for a backward range, because mid takes -1 to mean everything up
        // to the end: start 3 and end 2 would otherwise return the whole rest of the text.
        return box()->text().mid(start, std::max(0, clampOffset(endOffset) - start));
    }
    int characterCount() const override { return int(box()->text().size()); }
    QRect characterRect(int offset) const override
    {
        const QString text = box()->text();
        const int at = clampOffset(offset);
        const QFontMetrics metrics(box()->font());
        const QRect inside = textArea();
        const int x = inside.left() + metrics.horizontalAdvance(text.left(at));
        // At the end there is no character to measure, so a strip one pixel wide marks the place
        // where the caret stands: in "abc", offset 3 gives x after the "c" and width 1.
        const int width = at < text.size() ? metrics.horizontalAdvance(text.at(at)) : 1;
        return QRect(box()->mapToGlobal(QPoint(x, inside.top())), QSize(width, inside.height()));
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        // The point arrives in screen coordinates; -1 answers a point outside the box.
        const QPoint local = box()->mapFromGlobal(point);
        return box()->rect().contains(local) ? box()->cursorPositionAt(local) : -1;
    }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = clampOffset(offset);
        return {};
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                             int* endOffset) const override
    {
        // Resolves -2 and -1 to real positions first; the base class then finds the unit through
        // text() and characterCount() above.
        return QAccessibleTextInterface::textBeforeOffset(clampOffset(offset), type, startOffset, endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                            int* endOffset) const override
    {
        return QAccessibleTextInterface::textAfterOffset(clampOffset(offset), type, startOffset, endOffset);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                         int* endOffset) const override
    {
        // At the end there is no character: the unit asked for is the one that ends there.
        const int length = characterCount();
        // Must come before the call below, where length - 1 would be -1 for an empty text.
        if (length == 0) {
            *startOffset = *endOffset = 0;
            return {};
        }
        // Offset 3 in "abc" becomes 2, so the character read at the end is "c" and the word is
        // "abc".
        return QAccessibleTextInterface::textAtOffset(std::min(clampOffset(offset), length - 1), type, startOffset,
                                                      endOffset);
    }

    // ---- editable text
    void deleteText(int startOffset, int endOffset) override { replaceText(startOffset, endOffset, QString()); }
    // An empty range removes nothing. With -2 both ends resolve to the caret, so the text goes in
    // there.
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    void replaceText(int startOffset, int endOffset, const QString& text) override
    {
        // Inserting and deleting both come through here, so this one test covers all three edits.
        if (box()->isReadOnly())
            return;
        const int start = clampOffset(startOffset);
        // A backward range turns into an empty one at its start: 4 to 2 in "abcdef" removes
        // nothing and inserts at 4.
        const int end = std::max(start, clampOffset(endOffset));
        // text() returns a copy, so the change reaches the box only through setText.
        box()->setText(box()->text().replace(start, end - start, text));
    }

private:
    // The cast holds because the constructor accepts nothing but a TextBox.
    TextBox* box() const { return static_cast<TextBox*>(widget()); }

    // -2 is the caret and -1 the end, as assistive technology asks for them.
    int clampOffset(int offset) const
    {
        const int length = characterCount();
        // Both special values are tested before the clamp, which would turn either into 0.
        if (offset == -2)
            return cursorPosition();
        if (offset == -1)
            return length;
        return std::clamp(offset, 0, length);
    }

    // Asks the style where the text goes inside the frame. initFrom fills in only what is common
    // to all widgets, so the frame's width is added by hand, 0 for a box without one.
    QRect textArea() const
    {
        QStyleOptionFrame option;
        option.initFrom(box());
        option.lineWidth =
            box()->hasFrame() ? box()->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box()) : 0;
        return box()->style()->subElementRect(QStyle::SE_LineEditContents, &option, box());
    }
};

} // namespace

QAccessibleInterface* makeTextBoxAccessible(TextBox* box)
{
    return new TextBoxAccessible(box);
}

} // namespace tavimo::windowkit
