// A text box of several lines that wraps and scrolls vertically.
#include "windowkit/controls.h"

#include "windowkit/accessibility.h"
#include "windowkit/controllook.h"

namespace tavimo::windowkit {

MultiLineTextBox::MultiLineTextBox(QWidget* parent, const QString& name)
    : PointerStop(parent), Control(this, ControlKind::MultiLineTextBox, name, -1)
{
    viewport()->setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves on to the window's buttons instead of typing a tab.
    setTabChangesFocus(true);
}

namespace {

// Characters without a space beyond which a run can only be broken anywhere.
constexpr qsizetype kMaxUnbrokenRun = 256;

bool hasLongUnbrokenRun(const QString& text)
{
    qsizetype run = 0;
    for (const QChar c : text) {
        if (c.isSpace())
            run = 0;
        else if (++run > kMaxUnbrokenRun)
            return true;
    }
    return false;
}

} // namespace

void MultiLineTextBox::setText(const QString& text)
{
    // Wrapping at words looks for the end of each word for every line it makes: a run without a
    // space of a megabyte (an info file of one line) took minutes to lay out. Such a run is cut
    // anywhere in either mode; with it, the whole text is wrapped anywhere, at the same cost
    // whatever the medium holds.
    setWordWrapMode(hasLongUnbrokenRun(text) ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere);
    changeUnseenQuietly(*this, [&] { setPlainText(text); });
}

QStringList MultiLineTextBox::fontFamilies() const
{
    // Info texts are drawn for the OEM character set; where the named font is missing, a
    // monospace font with box-drawing glyphs keeps their art intact.
    QStringList families = Control::fontFamilies();
    families << QStringLiteral("DejaVu Sans Mono") << QStringLiteral("Liberation Mono") << QStringLiteral("monospace");
    return families;
}

void MultiLineTextBox::applyLook()
{
    Control::applyLook();
    QFont f = font();
    f.setStyleHint(QFont::TypeWriter);
    setFont(f);
    setRole(this, QPalette::Text, m_foreColor);
    setRole(this, QPalette::Base, m_backColor);
}

} // namespace tavimo::windowkit
