// The application icon, drawn rather than shipped.
#include "windowkit/skinwindow.h"

#include <QIcon>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <future>
#include <iterator>
#include <memory>
#include <system_error>
#include <utility>
#include <vector>

namespace tavimo::windowkit {

namespace {

constexpr int kOfferedSizes[] = {16, 32, 48, 64, 128};

void drawIcon(QPainter* painter, const QRect& rect)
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

QImage iconImage(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    drawIcon(&painter, QRect(0, 0, size, size));
    return image;
}

// The offered sizes, drawn on a thread of their own from the moment the icon is made: an X11
// window asks for every size as it first appears, which would otherwise be drawn on the way to
// its first paint. A size is waited for only if it is asked for before it is drawn.
class OfferedImages {
public:
    OfferedImages()
    {
        try {
            m_drawn = std::async(std::launch::async, [] {
                          std::vector<QImage> images;
                          for (const int size : kOfferedSizes)
                              images.push_back(iconImage(size));
                          return images;
                      }).share();
        } catch (const std::system_error&) {
            // Without a thread each size is drawn when it is asked for.
        }
    }

    // The drawn image of `size`, or a null one for a size not offered.
    QImage image(int size) const
    {
        const auto* offered = std::find(std::begin(kOfferedSizes), std::end(kOfferedSizes), size);
        if (offered == std::end(kOfferedSizes))
            return {};
        if (!m_drawn.valid())
            return iconImage(size);
        return m_drawn.get()[size_t(offered - std::begin(kOfferedSizes))];
    }

private:
    std::shared_future<std::vector<QImage>> m_drawn;
};

// The icon at whatever size is asked for, the offered ones as the thread drew them.
class DrawnIconEngine final : public QIconEngine {
public:
    explicit DrawnIconEngine(std::shared_ptr<const OfferedImages> offered) : m_offered(std::move(offered)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override { drawIcon(painter, rect); }

    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        QImage image;
        if (size.width() == size.height())
            image = m_offered->image(size.width());
        if (image.isNull()) {
            image = QImage(size, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            drawIcon(&painter, QRect(QPoint(0, 0), size));
        }
        return QPixmap::fromImage(std::move(image));
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (const int size : kOfferedSizes)
            sizes.append(QSize(size, size));
        return sizes;
    }

    bool isNull() override { return false; }
    QIconEngine* clone() const override { return new DrawnIconEngine(m_offered); }
    QString key() const override { return QStringLiteral("tavimo-drawn"); }

private:
    std::shared_ptr<const OfferedImages> m_offered;
};

} // namespace

QIcon applicationIcon()
{
    return QIcon(new DrawnIconEngine(std::make_shared<const OfferedImages>()));
}

} // namespace tavimo::windowkit
