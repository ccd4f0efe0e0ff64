#include "menu/initfrm.h"

#include "platform/textfit.h"
#include "windowkit/units.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QWindow>

#include <algorithm>

namespace tavimo::menu {

InitFrm::InitFrm(FormDirectory&, QWidget* owner) : windowkit::SkinWindow(windowkit::initFrmLayout(), owner)
{
    connect(this, &SkinWindow::deactivated, this, &InitFrm::Form_LostFocus);
    connect(this, &SkinWindow::closeRequested, this, &InitFrm::Form_LostFocus);
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &InitFrm::focusWindowChanged);
    setCancelKey([this] { Form_LostFocus(); }, true);
    presentAsAlert(Label1[0]);
}

void InitFrm::showMessage(const QString& text)
{
    Label1.setCaption(text);
    m_hadFocus = false;
    fitLabels();
    showModeless();
}

void InitFrm::Form_LostFocus()
{
    hide();
}

// The message goes as soon as another window takes the focus. Deactivation alone misses one case:
// an error box opened by the command that showed the message can come up before the message window
// was ever active, and would leave it on screen beneath the box, taking the focus back afterwards.
// A box is modal, so a modal window taking the focus hides the message whatever had it before.
void InitFrm::focusWindowChanged(QWindow* window)
{
    if (!isVisible() || !window)
        return;
    if (window == windowHandle()) {
        m_hadFocus = true;
        return;
    }
    if (m_hadFocus || window->modality() != Qt::NonModal || QGuiApplication::modalWindow())
        Form_LostFocus();
}

void InitFrm::resizeEvent(QResizeEvent* event)
{
    SkinWindow::resizeEvent(event);
    fitLabels();
}

void InitFrm::fitLabels()
{
    const int extra = std::max(0, width() - windowkit::twipsToPixels(windowkit::initFrmLayout().width));
    const QFontMetrics metrics(Label1[0].font());
    // A caption holds at most a few lines, one for each thing a message says (where files went,
    // and what the run had to overcome); each is shortened on its own. A text from the medium is
    // first cut to what any label can show, so that fitting it costs the same whatever its length.
    QStringList lines = Label1[0].caption().split(u'\n');
    if (lines.size() > kMaxLines)
        lines.resize(kMaxLines);
    const int lineHeight = metrics.lineSpacing();
    // The text is centred: it may reach only as far on each side as the window shows of the label
    // on its nearer side, so that neither end is ever cut off by a label's or the window's edge.
    // Face and shadow share the narrower room and so always show the same text.
    int room = width();
    for (int i : {0, 1}) {
        windowkit::Label& label = Label1[i];
        const int left = windowkit::twipsToPixels(label.left());
        const int labelWidth = std::max(1, windowkit::twipsToPixels(label.Control::width()) + extra);
        const int designHeight = std::max(1, windowkit::twipsToPixels(label.Control::height()));
        const int labelHeight =
            lines.size() == 1 ? designHeight
                              : std::max(designHeight, std::min(int(lines.size()) * lineHeight, height() - label.y()));
        label.setGeometry(left, label.y(), labelWidth, labelHeight);
        const int centre = left + labelWidth / 2;
        room = std::min(room, 2 * std::min({centre, width() - centre, labelWidth / 2}) - 2);
    }
    for (QString& line : lines)
        line = metrics.elidedText(platform::elideMiddle(line, platform::kMaxLabelChars), Qt::ElideMiddle,
                                  std::max(1, room));
    const QString shown = lines.join(u'\n');
    for (int i : {0, 1})
        Label1[i].QLabel::setText(shown);
}

} // namespace tavimo::menu
