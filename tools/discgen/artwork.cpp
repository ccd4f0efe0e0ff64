#include "artwork.h"

#include "geometry.h"

#include <QConicalGradient>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <numbers>

namespace tavimo::discgen {

namespace g = geometry;

namespace {

// One palette for every window: deep blue surfaces, a thin gold line, light-blue highlights.
const QColor kSurfaceTop(0x1d, 0x2d, 0x5a);
const QColor kSurfaceBottom(0x0b, 0x13, 0x30);
const QColor kHeaderTop(0x27, 0x3b, 0x75);
const QColor kHeaderBottom(0x19, 0x29, 0x5a);
const QColor kGold(0xd6, 0xad, 0x52);
const QColor kEdge(0x05, 0x09, 0x14);
// Buttons stand on this colour everywhere, and their corners are drawn in it.
const QColor kStrip(0x10, 0x1a, 0x38);
const QColor kStripLine(0x2d, 0x3f, 0x78);
// The skin's text background colour (textbackcolor=30160E) and a frame around it.
const QColor kWell(0x0e, 0x16, 0x30);
const QColor kWellFrame(0x3d, 0x52, 0x90);
const QColor kWellShade(0x07, 0x0c, 0x1e);

const QString kFontFamily = QStringLiteral("DejaVu Sans");

QImage blank(QSize size, const QColor& fill)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

void hairline(QPainter& p, int y, int width, const QColor& colour)
{
    QLinearGradient fade(0, 0, width, 0);
    QColor clear = colour;
    clear.setAlpha(0);
    fade.setColorAt(0.0, clear);
    fade.setColorAt(0.15, colour);
    fade.setColorAt(0.85, colour);
    fade.setColorAt(1.0, clear);
    p.fillRect(QRect(0, y, width, 1), fade);
}

// A recessed well for a list, a text box or a picture: the control covers the inside, the frame
// stays visible around it.
void well(QPainter& p, const QRect& inside)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF outer = QRectF(inside).adjusted(-4.5, -4.5, 4.5, 4.5);
    p.setPen(QPen(kWellFrame, 1));
    p.setBrush(kWellShade);
    p.drawRoundedRect(outer, 5, 5);
    p.restore();
    p.fillRect(inside, kWell);
}

void flatPanel(QPainter& p, const QRect& r)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kStripLine, 1));
    p.setBrush(kStrip);
    p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    p.restore();
}

// The common surface of every window: a gradient with faint rings (a disc, seen edge-on in the
// light), a header band for the title, a flat strip at the bottom for the buttons, and a frame.
QImage windowSurface(QSize size, int stripTop)
{
    QImage image = blank(size, kSurfaceBottom);
    QPainter p(&image);
    const int w = size.width(), h = size.height();

    QLinearGradient body(0, 0, 0, h);
    body.setColorAt(0, kSurfaceTop);
    body.setColorAt(1, kSurfaceBottom);
    p.fillRect(image.rect(), body);

    p.setRenderHint(QPainter::Antialiasing);
    const QPointF ringCentre(w - 70, 36);
    for (int r = 26; r < std::max(w, h); r += 22) {
        QColor ring(0xff, 0xff, 0xff, r < 120 ? 14 : 8);
        p.setPen(QPen(ring, 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(ringCentre, r, r);
    }
    p.setRenderHint(QPainter::Antialiasing, false);

    QLinearGradient header(0, 0, 0, g::kHeaderHeight);
    header.setColorAt(0, kHeaderTop);
    header.setColorAt(1, kHeaderBottom);
    p.setOpacity(0.85);
    p.fillRect(QRect(0, 0, w, g::kHeaderHeight), header);
    p.setOpacity(1.0);
    hairline(p, g::kHeaderHeight, w, kGold);

    p.fillRect(QRect(0, stripTop, w, h - stripTop), kStrip);
    hairline(p, stripTop, w, kStripLine);

    // Frame: a dark outer edge and a gold line inside it, with small diamonds at the corners.
    p.setPen(kEdge);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(0, 0, w - 1, h - 1));
    p.drawRect(QRect(1, 1, w - 3, h - 3));
    QColor frameGold = kGold;
    frameGold.setAlpha(200);
    p.setPen(frameGold);
    p.drawRect(QRect(4, 4, w - 9, h - 9));
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kGold);
    for (const QPointF corner :
         {QPointF(4.5, 4.5), QPointF(w - 4.5, 4.5), QPointF(4.5, h - 4.5), QPointF(w - 4.5, h - 4.5)}) {
        QPolygonF diamond;
        diamond << corner + QPointF(0, -4) << corner + QPointF(4, 0) << corner + QPointF(0, 4)
                << corner + QPointF(-4, 0);
        p.drawPolygon(diamond);
    }
    return image;
}

// ---- icons on the buttons ----------------------------------------------------------------------

enum class Glyph { Info, Install, Exit, Ok, Cancel, NewFolder };

void drawGlyph(QPainter& p, Glyph glyph, const QPointF& c, const QColor& ink)
{
    QPen pen(ink, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (glyph) {
    case Glyph::Info:
        p.setBrush(ink);
        p.setPen(Qt::NoPen);
        p.drawEllipse(c + QPointF(0, -5.5), 1.7, 1.7);
        p.drawRoundedRect(QRectF(c.x() - 1.4, c.y() - 2, 2.8, 8.5), 1, 1);
        break;
    case Glyph::Install: {
        p.drawLine(c + QPointF(0, -6.5), c + QPointF(0, 2.5));
        QPolygonF head;
        head << c + QPointF(-4, -1) << c + QPointF(0, 3) << c + QPointF(4, -1);
        p.drawPolyline(head);
        QPolygonF tray;
        tray << c + QPointF(-6, 2) << c + QPointF(-6, 6) << c + QPointF(6, 6) << c + QPointF(6, 2);
        p.drawPolyline(tray);
        break;
    }
    case Glyph::Exit: {
        const QRectF arc(c.x() - 6, c.y() - 5, 12, 12);
        p.drawArc(arc, 120 * 16, 300 * 16);
        p.drawLine(c + QPointF(0, -7), c + QPointF(0, 0));
        break;
    }
    case Glyph::Ok: {
        QPolygonF tick;
        tick << c + QPointF(-5.5, 0.5) << c + QPointF(-1.5, 4.5) << c + QPointF(5.5, -4);
        p.drawPolyline(tick);
        break;
    }
    case Glyph::Cancel:
        p.drawLine(c + QPointF(-4.5, -4.5), c + QPointF(4.5, 4.5));
        p.drawLine(c + QPointF(4.5, -4.5), c + QPointF(-4.5, 4.5));
        break;
    case Glyph::NewFolder: {
        pen.setWidthF(1.8);
        p.setPen(pen);
        QPainterPath folder;
        folder.moveTo(c + QPointF(-7, -4));
        folder.lineTo(c + QPointF(-2.5, -4));
        folder.lineTo(c + QPointF(-1, -2.5));
        folder.lineTo(c + QPointF(7, -2.5));
        folder.lineTo(c + QPointF(7, 5.5));
        folder.lineTo(c + QPointF(-7, 5.5));
        folder.closeSubpath();
        p.drawPath(folder);
        p.drawLine(c + QPointF(0, -0.5), c + QPointF(0, 4.5));
        p.drawLine(c + QPointF(-2.5, 2), c + QPointF(2.5, 2));
        break;
    }
    }
}

// A rounded button on the strip colour; the highlighted one glows light blue. The caption is not
// drawn: the skin's caption labels lie over the image, to the right of the icon.
QImage button(QSize size, Glyph glyph, bool highlighted)
{
    QImage image = blank(size, kStrip);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF body = QRectF(image.rect()).adjusted(0.5, 0.5, -0.5, -0.5);

    QLinearGradient fill(0, 0, 0, size.height());
    if (highlighted) {
        fill.setColorAt(0, QColor(0x5a, 0x9c, 0xf5));
        fill.setColorAt(1, QColor(0x24, 0x55, 0xb8));
    } else {
        fill.setColorAt(0, QColor(0x2e, 0x40, 0x74));
        fill.setColorAt(1, QColor(0x19, 0x24, 0x4e));
    }
    p.setPen(QPen(highlighted ? QColor(0xb4, 0xd4, 0xff) : QColor(0x4a, 0x5f, 0x9e), 1));
    p.setBrush(fill);
    p.drawRoundedRect(body, g::kCornerRadius, g::kCornerRadius);

    // A soft gloss over the upper half.
    QLinearGradient gloss(0, 0, 0, size.height() / 2.0);
    gloss.setColorAt(0, QColor(255, 255, 255, highlighted ? 70 : 28));
    gloss.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(gloss);
    p.drawRoundedRect(QRectF(2, 2, size.width() - 4, size.height() / 2.0), g::kCornerRadius - 2, g::kCornerRadius - 2);

    const QPointF centre(20, size.height() / 2.0);
    p.setBrush(highlighted ? QColor(Qt::white) : kGold);
    p.drawEllipse(centre, 11.5, 11.5);
    drawGlyph(p, glyph, centre, highlighted ? QColor(0x24, 0x55, 0xb8) : QColor(0x14, 0x1e, 0x40));
    return image;
}

QImage progressTrack()
{
    const QSize size = g::kProgressSize;
    QImage image = blank(size, QColor(0x06, 0x0a, 0x18));
    QPainter p(&image);
    QLinearGradient inset(0, 0, 0, size.height());
    inset.setColorAt(0, QColor(0x04, 0x07, 0x12));
    inset.setColorAt(1, QColor(0x11, 0x1a, 0x3a));
    p.fillRect(image.rect(), inset);
    p.setPen(QColor(0x1f, 0x2c, 0x58));
    for (int i = 1; i < 10; ++i) {
        const int x = size.width() * i / 10;
        p.drawLine(x, 3, x, size.height() - 4);
    }
    p.setPen(kWellFrame);
    p.drawRect(QRect(0, 0, size.width() - 1, size.height() - 1));
    return image;
}

QImage progressFill()
{
    const QSize size = g::kProgressSize;
    QImage image = blank(size, QColor(0x2e, 0xc4, 0xd6));
    QPainter p(&image);
    QLinearGradient along(0, 0, size.width(), 0);
    along.setColorAt(0, QColor(0x2e, 0xd0, 0xc8));
    along.setColorAt(1, QColor(0x4a, 0x86, 0xf0));
    p.fillRect(image.rect(), along);
    QLinearGradient gloss(0, 0, 0, size.height());
    gloss.setColorAt(0, QColor(255, 255, 255, 110));
    gloss.setColorAt(0.45, QColor(255, 255, 255, 20));
    gloss.setColorAt(1, QColor(0, 0, 0, 40));
    p.fillRect(image.rect(), gloss);
    // Fine diagonal stripes, so the bar reads as moving even at a glance.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 255, 255, 34), 3));
    for (int x = -size.height(); x < size.width(); x += 12)
        p.drawLine(QPointF(x, size.height()), QPointF(x + size.height(), 0));
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QColor(0x9f, 0xe8, 0xff));
    p.drawRect(QRect(0, 0, size.width() - 1, size.height() - 1));
    return image;
}

void discEmblem(QPainter& p, const QPointF& c, double r)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QConicalGradient sheen(c, 30);
    sheen.setColorAt(0.00, QColor(0xd8, 0xe4, 0xf4));
    sheen.setColorAt(0.15, QColor(0xf6, 0xd9, 0x8a));
    sheen.setColorAt(0.30, QColor(0x9c, 0xb8, 0xe8));
    sheen.setColorAt(0.50, QColor(0xe8, 0xf0, 0xfa));
    sheen.setColorAt(0.65, QColor(0xc2, 0x9c, 0xe0));
    sheen.setColorAt(0.80, QColor(0x8c, 0xd8, 0xd0));
    sheen.setColorAt(1.00, QColor(0xd8, 0xe4, 0xf4));
    p.setPen(QPen(QColor(0x4a, 0x5a, 0x80), 1));
    p.setBrush(sheen);
    p.drawEllipse(c, r, r);
    p.setBrush(QColor(0x0b, 0x13, 0x30));
    p.setPen(QPen(QColor(0xa0, 0xb0, 0xd0), 1));
    p.drawEllipse(c, r * 0.36, r * 0.36);
    p.setBrush(QColor(0x1d, 0x2d, 0x5a));
    p.drawEllipse(c, r * 0.14, r * 0.14);
    p.restore();
}

QImage mainBackground()
{
    QImage image = windowSurface(g::kMainSize, g::kMainFooterTop);
    QPainter p(&image);
    well(p, g::kMainList);
    well(p, g::kMainPicture);

    // The disc's wordmark under the picture.
    const QRect logo = g::kMainLogo;
    discEmblem(p, QPointF(logo.left() + 34, logo.center().y() + 1), 28);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont word(kFontFamily);
    word.setPixelSize(30);
    word.setBold(true);
    word.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    p.setFont(word);
    const QRect wordBox(logo.left() + 74, logo.top() + 8, logo.width() - 74, 36);
    p.setPen(QColor(0, 0, 0, 140));
    p.drawText(wordBox.translated(2, 2), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("TAVIMO"));
    p.setPen(kGold);
    p.drawText(wordBox, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("TAVIMO"));
    QFont small(kFontFamily);
    small.setPixelSize(12);
    small.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    p.setFont(small);
    p.setPen(QColor(0xb8, 0xc8, 0xe8));
    p.drawText(QRect(logo.left() + 76, logo.top() + 44, logo.width() - 76, 18), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("the sample disc"));
    return image;
}

QImage viewerBackground()
{
    QImage image = windowSurface(g::kViewerSize, g::kViewerFooterTop);
    QPainter p(&image);
    well(p, g::kViewerText);
    return image;
}

QImage browserBackground()
{
    QImage image = windowSurface(g::kBrowserSize, g::kBrowserFooterTop);
    QPainter p(&image);
    well(p, g::kBrowserDrive);
    well(p, g::kBrowserDir);
    flatPanel(p, g::kBrowserSidePanel);

    // A large, faint folder in the side panel, under the new-folder button.
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF art(g::kBrowserSidePanel.left() + 38, g::kBrowserSidePanel.top() + 84, 100, 76);
    QPainterPath folder;
    folder.moveTo(art.left(), art.top() + 8);
    folder.lineTo(art.left() + 34, art.top() + 8);
    folder.lineTo(art.left() + 42, art.top() + 18);
    folder.lineTo(art.right(), art.top() + 18);
    folder.lineTo(art.right(), art.bottom());
    folder.lineTo(art.left(), art.bottom());
    folder.closeSubpath();
    QLinearGradient shade(art.topLeft(), art.bottomLeft());
    shade.setColorAt(0, QColor(0x3a, 0x52, 0x94, 170));
    shade.setColorAt(1, QColor(0x1d, 0x2d, 0x5a, 170));
    p.setPen(QPen(QColor(0x5a, 0x74, 0xb8), 1.5));
    p.setBrush(shade);
    p.drawPath(folder);
    p.setPen(QPen(kGold, 3, Qt::SolidLine, Qt::RoundCap));
    const QPointF arrow(art.center().x(), art.top() + 34);
    p.drawLine(arrow, arrow + QPointF(0, 28));
    p.drawLine(arrow + QPointF(-10, 18), arrow + QPointF(0, 28));
    p.drawLine(arrow + QPointF(10, 18), arrow + QPointF(0, 28));
    return image;
}

QImage makeDirBackground()
{
    QImage image = windowSurface(g::kMakeDirSize, g::kMakeDirFooterTop);
    QPainter p(&image);
    well(p, g::kMakeDirText);
    return image;
}

QImage unzipBackground()
{
    QImage image = windowSurface(g::kUnzipSize, g::kUnzipFooterTop);
    QPainter p(&image);
    // Soft grooves around the two bars.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x3d, 0x52, 0x90, 150), 1));
    p.setBrush(QColor(0x05, 0x09, 0x16));
    for (const QPoint at : {g::kUnzipBar1, g::kUnzipBar2})
        p.drawRoundedRect(QRectF(QRect(at, g::kProgressSize)).adjusted(-3.5, -3.5, 3.5, 3.5), 4, 4);
    return image;
}

QImage messageBackground()
{
    const QSize size = g::kMessageSize;
    QImage image = blank(size, kSurfaceBottom);
    QPainter p(&image);
    QLinearGradient body(0, 0, 0, size.height());
    body.setColorAt(0, kHeaderTop);
    body.setColorAt(1, kSurfaceBottom);
    p.fillRect(image.rect(), body);
    p.setPen(kEdge);
    p.drawRect(QRect(0, 0, size.width() - 1, size.height() - 1));
    p.setPen(kGold);
    p.drawRect(QRect(3, 3, size.width() - 7, size.height() - 7));
    hairline(p, 12, size.width(), QColor(0xff, 0xff, 0xff, 40));
    hairline(p, size.height() - 13, size.width(), QColor(0xff, 0xff, 0xff, 40));
    return image;
}

// ---- package pictures ----------------------------------------------------------------------------

struct Scene {
    QColor top, bottom, glow;
};

void starter(QPainter& p, const QRectF& a)
{
    // An open box with a few sparks rising from it.
    const QPointF c = a.center();
    const QRectF front(c.x() - 52, c.y() + 6, 104, 58);
    QLinearGradient wood(front.topLeft(), front.bottomLeft());
    wood.setColorAt(0, QColor(0xe8, 0xb0, 0x5c));
    wood.setColorAt(1, QColor(0xb4, 0x74, 0x2c));
    p.setPen(QPen(QColor(0x5a, 0x34, 0x10), 2));
    QPolygonF leftFlap, rightFlap, back;
    back << front.topLeft() + QPointF(14, -22) << front.topRight() + QPointF(-14, -22) << front.topRight()
         << front.topLeft();
    p.setBrush(QColor(0x8a, 0x52, 0x1c));
    p.drawPolygon(back);
    leftFlap << front.topLeft() << front.topLeft() + QPointF(-26, -26) << front.topLeft() + QPointF(24, -34)
             << front.topLeft() + QPointF(40, 0);
    rightFlap << front.topRight() << front.topRight() + QPointF(26, -26) << front.topRight() + QPointF(-24, -34)
              << front.topRight() + QPointF(-40, 0);
    p.setBrush(QColor(0xd8, 0x9c, 0x48));
    p.drawPolygon(leftFlap);
    p.drawPolygon(rightFlap);
    p.setBrush(wood);
    p.drawRect(front);
    p.setPen(QPen(QColor(0x7a, 0x48, 0x18), 2));
    p.drawLine(front.topLeft() + QPointF(0, 20), front.topRight() + QPointF(0, 20));
    p.setPen(Qt::NoPen);
    const QPointF sparks[] = {{-30, -44}, {6, -58}, {34, -40}, {-8, -32}, {22, -70}, {-22, -72}};
    for (const QPointF& s : sparks) {
        QRadialGradient glow(c + s, 9);
        glow.setColorAt(0, QColor(255, 250, 210, 255));
        glow.setColorAt(1, QColor(255, 220, 120, 0));
        p.setBrush(glow);
        p.drawEllipse(c + s, 9, 9);
    }
}

void extras(QPainter& p, const QRectF& a)
{
    // A fan of pages and two notes: documents, samples, extras.
    const QPointF c = a.center() + QPointF(-18, 4);
    for (int i = 0; i < 3; ++i) {
        p.save();
        p.translate(c);
        p.rotate(-14 + i * 12);
        const QRectF page(-34, -44, 68, 88);
        QPainterPath shape;
        shape.moveTo(page.topLeft());
        shape.lineTo(page.topRight() + QPointF(-16, 0));
        shape.lineTo(page.topRight() + QPointF(0, 16));
        shape.lineTo(page.bottomRight());
        shape.lineTo(page.bottomLeft());
        shape.closeSubpath();
        p.setPen(QPen(QColor(0x50, 0x5c, 0x78), 1.5));
        p.setBrush(QColor(0xf4, 0xf6, 0xfa));
        p.drawPath(shape);
        p.setPen(QPen(QColor(0xa8, 0xb4, 0xcc), 2, Qt::SolidLine, Qt::RoundCap));
        for (int line = 0; line < 5; ++line)
            p.drawLine(QPointF(-24, -22 + line * 12), QPointF(line == 4 ? 4 : 22, -22 + line * 12));
        p.restore();
    }
    p.setPen(QPen(QColor(0xff, 0xd8, 0x70), 4, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(QColor(0xff, 0xd8, 0x70));
    const QPointF n(a.center().x() + 62, a.center().y() - 20);
    p.drawEllipse(n + QPointF(-8, 30), 8, 6);
    p.drawEllipse(n + QPointF(18, 24), 8, 6);
    p.drawLine(n + QPointF(0, 30), n + QPointF(0, -8));
    p.drawLine(n + QPointF(26, 24), n + QPointF(26, -14));
    p.drawLine(n + QPointF(0, -8), n + QPointF(26, -14));
}

void bigData(QPainter& p, const QRectF& a)
{
    // A stack of three drums: a lot of data.
    const QPointF c = a.center() + QPointF(0, 12);
    for (int i = 2; i >= 0; --i) {
        const double y = c.y() - i * 30 + 8;
        const QRectF body(c.x() - 50, y - 14, 100, 28);
        QLinearGradient metal(body.topLeft(), body.topRight());
        metal.setColorAt(0, QColor(0x3c, 0x8c, 0x9c));
        metal.setColorAt(0.4, QColor(0x9c, 0xf0, 0xf0));
        metal.setColorAt(1, QColor(0x2a, 0x6a, 0x7c));
        p.setPen(QPen(QColor(0x10, 0x34, 0x40), 1.5));
        p.setBrush(metal);
        QPainterPath drum;
        drum.moveTo(body.left(), body.top());
        drum.arcTo(QRectF(body.left(), body.bottom() - 12, body.width(), 24), 180, 180);
        drum.lineTo(body.right(), body.top());
        drum.closeSubpath();
        p.drawPath(drum);
        p.setBrush(QColor(0xc8, 0xfa, 0xfa));
        p.drawEllipse(QRectF(body.left(), body.top() - 12, body.width(), 24));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x40, 0xff, 0x90));
        p.drawEllipse(QPointF(body.right() - 16, body.center().y() + 6), 3, 3);
    }
}

void setup(QPainter& p, const QRectF& a)
{
    // A gear.
    const QPointF c = a.center() + QPointF(0, -6);
    QPainterPath gear;
    const int teeth = 10;
    for (int i = 0; i < teeth * 2; ++i) {
        const double angle = i * std::numbers::pi / teeth;
        const double r0 = (i % 2 == 0) ? 62 : 48;
        const double half = std::numbers::pi / teeth * 0.42;
        const QPointF p1 = c + QPointF(std::cos(angle - half) * r0, std::sin(angle - half) * r0);
        const QPointF p2 = c + QPointF(std::cos(angle + half) * r0, std::sin(angle + half) * r0);
        if (i == 0)
            gear.moveTo(p1);
        else
            gear.lineTo(p1);
        gear.lineTo(p2);
    }
    gear.closeSubpath();
    QPainterPath hole;
    hole.addEllipse(c, 20, 20);
    gear = gear.subtracted(hole);
    QLinearGradient steel(c + QPointF(-60, -60), c + QPointF(60, 60));
    steel.setColorAt(0, QColor(0xf0, 0xf4, 0xfc));
    steel.setColorAt(1, QColor(0x8c, 0x9c, 0xbc));
    p.setPen(QPen(QColor(0x34, 0x40, 0x60), 2));
    p.setBrush(steel);
    p.drawPath(gear);
}

void about(QPainter& p, const QRectF& a)
{
    discEmblem(p, a.center() + QPointF(0, -6), 68);
}

QImage scene(const Scene& look, const QString& caption, void (*draw)(QPainter&, const QRectF&))
{
    const QSize size = g::kPictureSize;
    QImage image = blank(size, look.bottom);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, look.top);
    sky.setColorAt(1, look.bottom);
    p.fillRect(image.rect(), sky);
    QRadialGradient glow(QPointF(size.width() / 2.0, size.height() * 0.42), size.width() * 0.55);
    glow.setColorAt(0, look.glow);
    glow.setColorAt(1, QColor(look.glow.red(), look.glow.green(), look.glow.blue(), 0));
    p.fillRect(image.rect(), glow);

    const QRectF art(0, 0, size.width(), size.height() - 34);
    p.save();
    draw(p, art);
    p.restore();

    // A caption band at the bottom.
    p.fillRect(QRectF(0, size.height() - 34, size.width(), 34), QColor(0, 0, 0, 110));
    QFont font(kFontFamily);
    font.setPixelSize(15);
    font.setBold(true);
    p.setFont(font);
    const QRectF band(10, size.height() - 34, size.width() - 20, 34);
    p.setPen(QColor(0, 0, 0, 160));
    p.drawText(band.translated(1, 1), Qt::AlignCenter, caption);
    p.setPen(QColor(0xf4, 0xf6, 0xfa));
    p.drawText(band, Qt::AlignCenter, caption);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QColor(255, 255, 255, 60));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(0, 0, size.width() - 1, size.height() - 1));
    return image;
}

} // namespace

std::vector<NamedImage> skinBitmaps()
{
    return {
        {QStringLiteral("MESSAGES.BMP"), messageBackground()},
        {QStringLiteral("BROWSER.BMP"), browserBackground()},
        {QStringLiteral("CANCEL1.BMP"), button(g::kSmallButton, Glyph::Cancel, false)},
        {QStringLiteral("CANCEL2.BMP"), button(g::kSmallButton, Glyph::Cancel, true)},
        {QStringLiteral("OK1.BMP"), button(g::kSmallButton, Glyph::Ok, false)},
        {QStringLiteral("OK2.BMP"), button(g::kSmallButton, Glyph::Ok, true)},
        {QStringLiteral("MAKEDIR1.BMP"), button(g::kFolderButton, Glyph::NewFolder, false)},
        {QStringLiteral("MAKEDIR2.BMP"), button(g::kFolderButton, Glyph::NewFolder, true)},
        {QStringLiteral("VIEWER.BMP"), viewerBackground()},
        {QStringLiteral("MAIN.BMP"), mainBackground()},
        {QStringLiteral("EXIT1.BMP"), button(g::kMainButton, Glyph::Exit, false)},
        {QStringLiteral("EXIT2.BMP"), button(g::kMainButton, Glyph::Exit, true)},
        {QStringLiteral("INFO1.BMP"), button(g::kMainButton, Glyph::Info, false)},
        {QStringLiteral("INFO2.BMP"), button(g::kMainButton, Glyph::Info, true)},
        {QStringLiteral("UNPACK1.BMP"), button(g::kMainButton, Glyph::Install, false)},
        {QStringLiteral("UNPACK2.BMP"), button(g::kMainButton, Glyph::Install, true)},
        {QStringLiteral("MAKEDIR.BMP"), makeDirBackground()},
        {QStringLiteral("UNZIP.BMP"), unzipBackground()},
        {QStringLiteral("PROGRESS1.BMP"), progressTrack()},
        {QStringLiteral("PROGRESS2.BMP"), progressFill()},
    };
}

QImage packagePicture(Illustration what, const QString& caption)
{
    switch (what) {
    case Illustration::Starter:
        return scene({QColor(0x2a, 0x4a, 0x8c), QColor(0x10, 0x1c, 0x3c), QColor(0xff, 0xd8, 0x90, 90)}, caption,
                     starter);
    case Illustration::Extras:
        return scene({QColor(0x5a, 0x2e, 0x7c), QColor(0x1c, 0x10, 0x34), QColor(0xe0, 0xa0, 0xff, 80)}, caption,
                     extras);
    case Illustration::BigData:
        return scene({QColor(0x0e, 0x4c, 0x5a), QColor(0x06, 0x18, 0x22), QColor(0x80, 0xff, 0xf0, 70)}, caption,
                     bigData);
    case Illustration::Setup:
        return scene({QColor(0x6c, 0x3a, 0x1a), QColor(0x24, 0x12, 0x0a), QColor(0xff, 0xc0, 0x70, 80)}, caption,
                     setup);
    case Illustration::About:
        return scene({QColor(0x1e, 0x30, 0x62), QColor(0x08, 0x0e, 0x24), QColor(0xb0, 0xc8, 0xff, 80)}, caption,
                     about);
    }
    return {};
}

QImage badge()
{
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    discEmblem(p, QPointF(32, 32), 30);
    return image;
}

} // namespace tavimo::discgen
