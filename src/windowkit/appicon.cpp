// The application icon, drawn rather than shipped.
#include "windowkit/skinwindow.h"

#include <QIcon>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>

namespace tavimo::windowkit {

namespace {

// Draws the icon at whatever size the window system asks for, when it asks: a window system
// without a task bar never does, and the drawing stays off the way to the first window.
class DrawnIconEngine final : public QIconEngine {
public:
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override
    {
        const double size = std::min(rect.width(), rect.height());
        painter->save();
        painter->translate(rect.topLeft());
        painter->setRenderHint(QPainter::Antialiasing);
        const QRectF r(0.5, 0.5, size - 1.0, size - 1.0);
        QRadialGradient disc(r.center(), size / 2.0);
        disc.setColorAt(0.0, QColor(0xf4, 0xf0, 0xff));
        disc.setColorAt(0.55, QColor(0x8a, 0x9c, 0xf0));
        disc.setColorAt(1.0, QColor(0x3a, 0x2f, 0x8a));
        painter->setBrush(disc);
        painter->setPen(QPen(QColor(0x20, 0x1a, 0x50), std::max(1.0, size / 32.0)));
        painter->drawEllipse(r);
        painter->setBrush(QColor(0x20, 0x1a, 0x50));
        painter->drawEllipse(r.center(), size / 8.0, size / 8.0);
        // A play mark: the disc starts something.
        QPainterPath play;
        const double s = size / 6.0;
        const QPointF c = r.center() + QPointF(size / 4.0, -size / 4.0);
        play.moveTo(c + QPointF(-s / 2, -s / 1.6));
        play.lineTo(c + QPointF(s / 1.4, 0));
        play.lineTo(c + QPointF(-s / 2, s / 1.6));
        play.closeSubpath();
        painter->setBrush(QColor(0xff, 0xb0, 0x20));
        painter->drawPath(play);
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        return {QSize(16, 16), QSize(32, 32), QSize(48, 48), QSize(64, 64), QSize(128, 128)};
    }

    bool isNull() override { return false; }
    QIconEngine* clone() const override { return new DrawnIconEngine; }
    QString key() const override { return QStringLiteral("tavimo-drawn"); }
};

} // namespace

QIcon applicationIcon()
{
    return QIcon(new DrawnIconEngine);
}

} // namespace tavimo::windowkit
