// A borderless window that draws its background bitmap unscaled from its top-left corner and
// holds the controls of its layout by name.
#pragma once

#include "windowkit/controls.h"
#include "windowkit/layout.h"

#include <QPixmap>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <map>
#include <typeinfo>
#include <utility>
#include <vector>

namespace tavimo::windowkit {

// The two labels of a shadow pair: (0) the face, (1) the shadow, always with the same text.
class LabelPair {
public:
    LabelPair(Label& face, Label& shadow) : m_labels{&face, &shadow} {}
    Label& operator[](int i) const { return *m_labels[i ? 1 : 0]; }
    // Sets the face label's caption, then the shadow's.
    void setCaption(const QString& text) const;
    QString caption() const { return m_labels[0]->caption(); }

private:
    Label* m_labels[2];
};

// The most pixels a window has a side, whatever the skin says: twice the largest screen, and
// never more than this (controls inside keep their own, larger bound).
inline constexpr int kMaxWindowSide = 16384;

class SkinWindow : public QWidget {
    Q_OBJECT
public:
    SkinWindow(const WindowLayout& layout, QWidget* owner);

    const QString& formName() const { return m_name; }

    void setVisible(bool visible) override;

    // The window's own size in twips, read back exactly as set.
    double formWidth() const { return m_width; }
    double formHeight() const { return m_height; }
    void setFormWidth(double twips);
    void setFormHeight(double twips);

    void setBackground(const QPixmap& picture);
    const QPixmap& background() const { return m_background; }

    // The control of that name and index (-1 for a control that is no label of a pair).
    Control* control(const QString& name, int index = -1) const;
    const std::vector<Control*>& controls() const { return m_controls; }
    Timer* timer(const QString& name) const;

    // Shown modeless over its owner, raised, given the focus and repainted at once.
    void showModeless();
    // Shown modal over its owner; returns once the window is hidden again.
    void showModal();
    // Repaints the window and its controls now.
    void refresh();
    // Centres the window as its layout says, on the size it has now.
    void centre();

    // The keyboard's way through the window: Tab and Shift+Tab visit `order` (hover buttons by
    // their normal image, lists and text boxes), the first of them has the focus whenever the
    // window shows. A stop that is no button hides the highlights through `resetHighlights` when
    // Tab reaches it, as a reset area does under the pointer.
    void setKeyOrder(std::initializer_list<QWidget*> order, std::function<void()> resetHighlights);
    const std::vector<QWidget*>& keyOrder() const { return m_keyOrder; }
    // What Esc does in this window; nothing unless set. A window that only tells something and
    // has nothing to press (`closesOnEnter`) goes the same way with Enter and Space.
    void setCancelKey(std::function<void()> cancel, bool closesOnEnter = false)
    {
        m_cancel = std::move(cancel);
        m_closesOnEnter = closesOnEnter;
    }
    // Names a control for screen readers: the window's title and `purpose`.
    void setAccessiblePurpose(QWidget& control, const QString& purpose);
    // The window's title as its title pair shows it (its layout's caption without one).
    QString titleText() const;
    // Presents the two picture boxes of a progress bar as one bar named by `purpose` whose value
    // is the share of `track` that `fill` covers.
    void setAccessibleProgress(PictureBox& track, PictureBox& fill, const QString& purpose);
    // Presents the window as an alert that says `message`'s whole caption.
    void presentAsAlert(const Label& message);
    // What assistive technology is told the window is (a QAccessible::Role) and its name.
    int accessibleRole() const;
    QString accessibleTitle() const;
    // The frame that shows the keyboard's focus; visible only once the keyboard moved it.
    QWidget* focusFrame() const { return m_focusFrame; }

signals:
    void mouseMoved();     // over the window's own background
    void deactivated();    // another window took the focus
    void closeRequested(); // the system's close keystroke

protected:
    // The layout's control `name` (`index` for one label of a pair) as the kind of control it
    // is. A name the layout lacks or a control of another kind is a fault of the program, not of
    // a disc: it ends the program there and then, naming the window, the control and both kinds.
    template <class T>
    T& get(const char* name, int index = -1) const
    {
        Control* found = control(QString::fromLatin1(name), index);
        if (auto* typed = dynamic_cast<T*>(found))
            return *typed;
        wrongControl(name, index, typeid(T).name(), found ? typeid(*found).name() : nullptr);
    }
    Timer& getTimer(const char* name) const
    {
        if (Timer* found = timer(QString::fromLatin1(name)))
            return *found;
        wrongControl(name, -1, typeid(Timer).name(), nullptr);
    }
    LabelPair pair(const char* name) const { return {get<Label>(name, 0), get<Label>(name, 1)}; }

    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    [[noreturn]] void wrongControl(const char* name, int index, const char* wanted, const char* actual) const;
    void placeFocusFrame();
    void updateAccessibleNames();

    std::vector<QWidget*> m_keyOrder;
    std::function<void()> m_resetHighlights;
    std::function<void()> m_cancel;
    bool m_closesOnEnter = false;
    std::vector<std::pair<QWidget*, QString>> m_purposes;
    const Label* m_alertText = nullptr;
    QWidget* m_focusFrame = nullptr;
    QObject* m_arrivalWatch = nullptr;

    QString m_name;
    Placement m_placement;
    double m_width = 0, m_height = 0;
    QPixmap m_background;
    std::vector<Control*> m_controls;
    std::map<std::pair<QString, int>, Control*> m_byName;
    std::map<QString, Timer*> m_timers;
};

// Shows `image` and hides the other images of its window's highlight set `set`.
void showHighlight(Image& image, std::initializer_list<Image*> set);
// Hides every image of the highlight set `set` that is visible.
void hideHighlights(std::initializer_list<Image*> set);

// The icon of the main window, drawn rather than shipped.
QIcon applicationIcon();

} // namespace tavimo::windowkit
