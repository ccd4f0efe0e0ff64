// Draws what a plain text box should show for a given text, independently of the menu's own
// code: a stock QPlainTextEdit set up the way a skinned text box is described (no frame, wrapped
// at the box's width, a vertical scroll bar always there, the skin's font and colours), grabbed
// to a PNG. Run on the same X server as the menu, so both use the same fonts and style.
//
//   textref OUT.png WIDTH HEIGHT FONT POINTS BOLD(0|1) FORE BACK TEXTFILE(UTF-8)
//
// In label mode it draws a window of WIDTH x HEIGHT with the background bitmap BG unscaled at its
// top-left corner and a shadow label pair over it: two stock transparent labels, text centred,
// the shadow (SHADOW colour, geometry L1 T1 W1 H1) beneath the face (FACE colour, L0 T0 W0 H0).
// A text wider than the room both labels show of themselves inside the window is shortened in
// the middle with "…", the way a long path should read; --label-uncut draws it whole, as labels
// that merely centre it would, cut at both ends.
//
//   textref --label OUT.png BG WIDTH HEIGHT FONT POINTS BOLD FACE SHADOW TEXTFILE L0 T0 W0 H0 L1 T1 W1 H1
//
// Colours are skin colours (hex BBGGRR). Either form may begin with --fonts DIR: the font files
// in DIR are added for this run, as the menu adds a disc's MENUDATA/FONTS (where the system does
// not have the disc's fonts, as under Wine).
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <cstdio>

namespace {

QColor skinColour(const QString& bbggrr)
{
    const uint v = bbggrr.toUInt(nullptr, 16);
    return QColor(v & 0xff, (v >> 8) & 0xff, (v >> 16) & 0xff);
}

QString readText(const QString& path, bool& ok)
{
    QFile file(path);
    ok = file.open(QIODevice::ReadOnly);
    if (!ok)
        std::fprintf(stderr, "textref: cannot read %s\n", qPrintable(path));
    return QString::fromUtf8(file.readAll()).trimmed();
}

int drawLabelPair(const QStringList& args)
{
    if (args.size() != 20) {
        std::fprintf(stderr, "usage: textref --label OUT.png BG WIDTH HEIGHT FONT POINTS BOLD FACE SHADOW TEXTFILE "
                             "L0 T0 W0 H0 L1 T1 W1 H1\n");
        return 2;
    }
    bool ok = false;
    const QString text = readText(args[11], ok);
    if (!ok)
        return 2;
    QPixmap background(args[3]);
    QWidget window;
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.resize(args[4].toInt(), args[5].toInt());
    QFont font = window.font();
    font.setFamilies({args[6]});
    font.setPointSizeF(args[7].toDouble());
    font.setBold(args[8] == QLatin1String("1"));
    const QRect face(args[12].toInt(), args[13].toInt(), args[14].toInt(), args[15].toInt());
    const QRect shadow(args[16].toInt(), args[17].toInt(), args[18].toInt(), args[19].toInt());
    // What each label shows of itself, symmetric about its centre, inside the window.
    int room = window.width();
    for (const QRect& r : {face, shadow}) {
        const int centre = r.left() + r.width() / 2;
        room = std::min(room, 2 * std::min({centre, window.width() - centre, r.width() / 2}) - 2);
    }
    const QString shown = args[1] == QLatin1String("--label-uncut")
                              ? text
                              : QFontMetrics(font).elidedText(text, Qt::ElideMiddle, std::max(1, room));
    auto makeLabel = [&](const QRect& r, const QString& colour) {
        auto* label = new QLabel(shown, &window);
        label->setTextFormat(Qt::PlainText);
        label->setAttribute(Qt::WA_TranslucentBackground);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setFont(font);
        QPalette palette = label->palette();
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            palette.setColor(group, QPalette::WindowText, skinColour(colour));
        label->setPalette(palette);
        label->setGeometry(r);
    };
    makeLabel(shadow, args[10]);
    makeLabel(face, args[9]);
    QPixmap out(window.size());
    out.fill(Qt::black);
    {
        QPainter painter(&out);
        painter.drawPixmap(0, 0, background);
    }
    for (QLabel* label : window.findChildren<QLabel*>())
        label->render(&out, label->geometry().topLeft(), QRegion(), QWidget::DrawChildren);
    if (!out.save(args[2], "PNG")) {
        std::fprintf(stderr, "textref: cannot write %s\n", qPrintable(args[2]));
        return 2;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The style the menu draws its controls in, on every system.
    QApplication::setStyle(QStringLiteral("Fusion"));
    QStringList args = app.arguments();
    if (args.size() > 2 && args[1] == QLatin1String("--fonts")) {
        const QDir fonts(args[2]);
        for (const QString& name : fonts.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files)) {
            if (QFontDatabase::addApplicationFont(fonts.filePath(name)) < 0) {
                std::fprintf(stderr, "textref: cannot add the font %s\n", qPrintable(fonts.filePath(name)));
                return 2;
            }
        }
        args.remove(1, 2);
    }
    if (args.size() > 1 && (args[1] == QLatin1String("--label") || args[1] == QLatin1String("--label-uncut")))
        return drawLabelPair(args);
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
