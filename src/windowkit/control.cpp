#include "windowkit/control.h"

#include "windowkit/units.h"

#include <QWidget>

#include <vector>

namespace tavimo::windowkit {

namespace {

int g_batchDepth = 0;
// The controls whose look waits for the batch's end, in the order of their first change.
std::vector<Control*> g_pendingLooks;

} // namespace

Control::Control(QWidget* widget, ControlKind kind, const QString& name, int index)
    : m_widget(widget), m_kind(kind), m_name(name), m_index(index)
{}

Control::~Control()
{
    if (m_lookPending)
        std::erase(g_pendingLooks, this);
}

void Control::lookChanged()
{
    if (g_batchDepth == 0) {
        applyLook();
        return;
    }
    if (!m_lookPending) {
        m_lookPending = true;
        g_pendingLooks.push_back(this);
    }
}

LookBatch::LookBatch()
{
    ++g_batchDepth;
}

LookBatch::~LookBatch()
{
    if (--g_batchDepth > 0)
        return;
    std::vector<Control*> pending;
    pending.swap(g_pendingLooks);
    for (Control* control : pending) {
        control->m_lookPending = false;
        control->applyLook();
    }
}

void Control::setLeft(double twips)
{
    m_left = twips;
    applyGeometry();
}

void Control::setTop(double twips)
{
    m_top = twips;
    applyGeometry();
}

void Control::setWidth(double twips)
{
    m_width = twips;
    applyGeometry();
}

void Control::setHeight(double twips)
{
    m_height = twips;
    applyGeometry();
}

void Control::setBounds(double left, double top, double width, double height)
{
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
    applyGeometry();
}

void Control::applyGeometry()
{
    if (!m_widget)
        return;
    // Sizes of zero or below are legal in a skin; the toolkit just shows nothing then.
    m_widget->setGeometry(twipsToPixels(m_left), twipsToPixels(m_top), std::max(0, twipsToPixels(m_width)),
                          std::max(0, twipsToPixels(m_height)));
}

bool Control::visible() const
{
    return m_widget && !m_widget->isHidden();
}

void Control::setVisible(bool on)
{
    if (m_widget)
        m_widget->setVisible(on);
}

void Control::setCaption(const QString& text)
{
    m_caption = text;
}

QString Control::fontName() const
{
    if (m_fontName)
        return *m_fontName;
    return m_widget ? m_widget->font().family() : QString();
}

double Control::fontSize() const
{
    if (m_fontSize)
        return *m_fontSize;
    return m_widget ? m_widget->font().pointSizeF() : 0.0;
}

bool Control::fontBold() const
{
    return m_fontBold;
}

void Control::setFontName(const QString& name)
{
    m_fontName = name;
    lookChanged();
}

void Control::setFontSize(double points)
{
    m_fontSize = points;
    lookChanged();
}

void Control::setFontBold(bool on)
{
    m_fontBold = on;
    lookChanged();
}

void Control::setForeColor(std::int32_t value)
{
    m_foreColor = value;
    lookChanged();
}

void Control::setBackColor(std::int32_t value)
{
    m_backColor = value;
    lookChanged();
}

QStringList Control::fontFamilies() const
{
    return m_fontName ? QStringList{*m_fontName} : QStringList{};
}

void Control::applyLook()
{
    if (!m_widget)
        return;
    QFont font = m_widget->parentWidget() ? m_widget->parentWidget()->font() : m_widget->font();
    const QStringList families = fontFamilies();
    if (!families.isEmpty())
        font.setFamilies(families);
    // Qt refuses point sizes of zero or below; the toolkit's default size stands in for them.
    if (m_fontSize && *m_fontSize > 0)
        font.setPointSizeF(std::min(*m_fontSize, 1000.0));
    font.setBold(m_fontBold);
    m_widget->setFont(font);
}

} // namespace tavimo::windowkit
