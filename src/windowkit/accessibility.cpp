// What a skinned window tells screen readers: the window by its title, buttons by their captions,
// progress as progress, and nothing of the controls the user never sees.
#include "windowkit/skinwindow.h"

#include "windowkit/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace tavimo::windowkit {

namespace {

constexpr char kProgressFill[] = "tavimoProgressFill";   // on a bar's track: its fill
constexpr char kProgressTrack[] = "tavimoProgressTrack"; // on a bar's fill: its track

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

// A skinned window is a window (the main one) or a dialog named by the title its skin shows, or an
// alert that says its whole message; its children are the controls the user sees.
class SkinWindowAccessible final : public QAccessibleWidget {
public:
    explicit SkinWindowAccessible(SkinWindow* window) : QAccessibleWidget(window) {}

    QAccessible::Role role() const override { return QAccessible::Role(skinWindow()->accessibleRole()); }

    QString text(QAccessible::Text t) const override
    {
        const bool alert = role() == QAccessible::AlertMessage;
        if (t == QAccessible::Name || (alert && t == QAccessible::Description))
            return skinWindow()->accessibleTitle();
        return QAccessibleWidget::text(t);
    }
    int childCount() const override { return int(children().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const std::vector<QWidget*> shown = children();
        if (index < 0 || index >= int(shown.size()))
            return nullptr;
        return QAccessible::queryAccessibleInterface(shown[std::size_t(index)]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child)
            return -1;
        const std::vector<QWidget*> shown = children();
        const auto it = std::find(shown.begin(), shown.end(), child->object());
        return it == shown.end() ? -1 : int(it - shown.begin());
    }

private:
    SkinWindow* skinWindow() const { return static_cast<SkinWindow*>(widget()); }
    std::vector<QWidget*> children() const
    {
        std::vector<QWidget*> shown;
        for (QObject* object : widget()->children()) {
            auto* child = qobject_cast<QWidget*>(object);
            if (child && !child->isWindow() && presented(child))
                shown.push_back(child);
        }
        // In reading order, top to bottom and left to right, not in the order they are drawn.
        std::stable_sort(shown.begin(), shown.end(), [](const QWidget* a, const QWidget* b) {
            return std::pair(a->y(), a->x()) < std::pair(b->y(), b->x());
        });
        return shown;
    }
};

// A progress bar of the skin is two picture boxes, the fill drawn over the track; the track is
// the bar, its value the share of it that the fill covers.
class ProgressAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit ProgressAccessible(PictureBox* track) : QAccessibleWidget(track, QAccessible::ProgressBar) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return QStringLiteral("%1%").arg(percent());
        return QAccessibleWidget::text(t);
    }
    QVariant currentValue() const override { return percent(); }
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return 100; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

    static int percentOf(const PictureBox* track)
    {
        const auto* fill = qobject_cast<const PictureBox*>(track->property(kProgressFill).value<QObject*>());
        const double whole = track->Control::width();
        if (!fill || whole <= 0)
            return 0;
        return int(std::lround(std::clamp(fill->Control::width() / whole, 0.0, 1.0) * 100.0));
    }

private:
    int percent() const { return percentOf(static_cast<const PictureBox*>(widget())); }
};

// Tells assistive technology the bar's new value whenever its fill changes size.
class ProgressWatch final : public QObject {
public:
    ProgressWatch(PictureBox* track, PictureBox* fill) : QObject(fill), m_track(track)
    {
        fill->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize && QAccessible::isActive()) {
            QAccessibleValueChangeEvent change(m_track, ProgressAccessible::percentOf(m_track));
            QAccessible::updateAccessibility(&change);
        }
        return false;
    }

private:
    PictureBox* m_track;
};

QAccessibleInterface* skinFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String(Image::staticMetaObject.className())) {
        auto* image = static_cast<Image*>(object);
        if (image->isButton())
            return new HoverButtonAccessible(image);
    } else if (className == QLatin1String(TextBox::staticMetaObject.className())) {
        return makeTextBoxAccessible(static_cast<TextBox*>(object));
    } else if (className == QLatin1String(PictureBox::staticMetaObject.className())) {
        if (object->property(kProgressFill).isValid())
            return new ProgressAccessible(static_cast<PictureBox*>(object));
    } else if (auto* window = qobject_cast<SkinWindow*>(object);
               window && className == QLatin1String(object->metaObject()->className())) {
        return new SkinWindowAccessible(window);
    }
    return nullptr;
}

std::vector<const QObject*> g_quiet;
QAccessible::UpdateHandler g_outerHandler = nullptr;

void quietUpdate(QAccessibleEvent* event)
{
    if (std::find(g_quiet.begin(), g_quiet.end(), event->object()) != g_quiet.end())
        return;
    // Any other object's news goes where it would have gone without the scope.
    QAccessible::installUpdateHandler(g_outerHandler);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(quietUpdate);
}

} // namespace

void installAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(skinFactory);
        return true;
    }();
    (void)installed;
}

bool presented(const QWidget* child)
{
    if (child->objectName() == QLatin1String("FocusFrame") || !child->isVisibleTo(child->parentWidget()))
        return false;
    if (const auto* label = qobject_cast<const Label*>(child))
        return label->Control::index() != 1;
    if (const auto* image = qobject_cast<const Image*>(child))
        return image->isButton();
    if (const auto* box = qobject_cast<const PictureBox*>(child))
        return !box->property(kProgressTrack).isValid();
    return true;
}

QuietScope::QuietScope(const QObject* object)
{
    if (g_quiet.empty())
        g_outerHandler = QAccessible::installUpdateHandler(quietUpdate);
    g_quiet.push_back(object);
}

QuietScope::~QuietScope()
{
    g_quiet.pop_back();
    if (g_quiet.empty())
        QAccessible::installUpdateHandler(g_outerHandler);
}

void SkinWindow::setAccessiblePurpose(QWidget& control, const QString& purpose)
{
    m_purposes.emplace_back(&control, purpose);
    updateAccessibleNames();
}

void SkinWindow::setAccessibleProgress(PictureBox& track, PictureBox& fill, const QString& purpose)
{
    track.setProperty(kProgressFill, QVariant::fromValue<QObject*>(&fill));
    fill.setProperty(kProgressTrack, QVariant::fromValue<QObject*>(&track));
    new ProgressWatch(&track, &fill);
    setAccessiblePurpose(track, purpose);
}

void SkinWindow::presentAsAlert(const Label& message)
{
    m_alertText = &message;
    // With nothing in it to focus, the window itself takes the focus when it opens (see
    // changeEvent), and a screen reader reads out what has the focus.
    setFocusPolicy(Qt::StrongFocus);
}

int SkinWindow::accessibleRole() const
{
    if (m_alertText)
        return QAccessible::AlertMessage;
    return parentWidget() ? QAccessible::Dialog : QAccessible::Window;
}

QString SkinWindow::accessibleTitle() const
{
    // The message whole: the labels show it shortened to fit the window.
    return m_alertText ? m_alertText->caption() : titleText();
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
        if (qobject_cast<QComboBox*>(widget))
            widget->setAccessibleDescription(name);
    }
}

} // namespace tavimo::windowkit
