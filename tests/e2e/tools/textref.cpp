// Draws what a plain text box should show for a given text, independently of the menu's own
// code: a stock QPlainTextEdit set up the way a skinned text box is described (no frame, wrapped
// at the box's width, a vertical scroll bar always there, the skin's font and colours), grabbed
// to a PNG. Run on the same X server as the menu, so both use the same fonts and style.
//
//   textref OUT.png WIDTH HEIGHT FONT POINTS BOLD(0|1) FORE BACK TEXTFILE(UTF-8)
//
// FORE and BACK are skin colours (hex BBGGRR).
#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QScrollBar>

#include <cstdio>

namespace {

QColor skinColour(const QString& bbggrr)
{
    const uint v = bbggrr.toUInt(nullptr, 16);
    return QColor(v & 0xff, (v >> 8) & 0xff, (v >> 16) & 0xff);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 10) {
        std::fprintf(stderr, "usage: textref OUT.png WIDTH HEIGHT FONT POINTS BOLD FORE BACK TEXTFILE\n");
        return 2;
    }
    QFile file(args[9]);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "textref: cannot read %s\n", qPrintable(args[9]));
        return 2;
    }
    const QString text = QString::fromUtf8(file.readAll());

    QPlainTextEdit box;
    box.setFrameShape(QFrame::NoFrame);
    box.setLineWrapMode(QPlainTextEdit::WidgetWidth);
    box.setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    box.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont font = box.font();
    font.setFamilies({args[4], QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
    font.setPointSizeF(args[5].toDouble());
    font.setBold(args[6] == QLatin1String("1"));
    font.setStyleHint(QFont::TypeWriter);
    box.setFont(font);
    QPalette palette = box.palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Text, skinColour(args[7]));
        palette.setColor(group, QPalette::Base, skinColour(args[8]));
    }
    box.setPalette(palette);
    box.resize(args[2].toInt(), args[3].toInt());
    box.setPlainText(text);
    box.show();
    app.processEvents();
    box.verticalScrollBar()->setValue(0);
    app.processEvents();
    if (!box.grab().save(args[1], "PNG")) {
        std::fprintf(stderr, "textref: cannot write %s\n", qPrintable(args[1]));
        return 2;
    }
    return 0;
}
