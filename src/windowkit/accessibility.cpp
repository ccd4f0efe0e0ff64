// What a skinned window tells screen readers.
#include "windowkit/skinwindow.h"

#include "windowkit/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace tavimo::windowkit {

namespace {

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

} // namespace

void installAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(hoverButtonFactory);
        return true;
    }();
    (void)installed;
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

} // namespace tavimo::windowkit
