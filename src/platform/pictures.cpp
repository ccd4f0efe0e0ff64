#include "platform/pictures.h"

#include "platform/budgets.h"
#include "platform/text.h"

#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <map>
#include <mutex>

namespace tavimo::platform {

namespace {

qint64 pixels(QSize size)
{
    return qint64(std::max(0, size.width())) * std::max(0, size.height());
}

void prepare(QImageReader& reader, QFile& file)
{
    // A Windows bitmap goes straight to Qt's own reader: deciding by content, or by a named
    // format with detection left on, asks every picture plug-in first, which loads them all (and
    // the JPEG library), for pictures that are bitmaps. No plug-in reads a file that starts
    // "BM", so the choice is the one content would make.
    if (file.peek(2) == "BM") {
        reader.setFormat("bmp");
        reader.setAutoDetectImageFormat(false);
    } else {
        reader.setDecideFormatFromContent(true);
    }
    reader.setAutoTransform(false);
}

// Qt has one allocation limit for the whole process, read by every decoder as it allocates, but
// pictures are decoded on several threads at once, each with a budget of its own. While decodes
// are under way the limit is the largest of their budgets, so that none is refused below its
// own (a small picture's budget set by another thread would refuse a larger one that fits its
// budget); afterwards it is Qt's again.
class AllocationLimit {
public:
    explicit AllocationLimit(int megabytes) : m_megabytes(megabytes)
    {
        std::lock_guard lock(mutex());
        if (active().empty())
            qtLimit() = QImageReader::allocationLimit();
        active()[m_megabytes] += 1;
        QImageReader::setAllocationLimit(active().rbegin()->first);
    }

    ~AllocationLimit()
    {
        std::lock_guard lock(mutex());
        auto it = active().find(m_megabytes);
        if (--it->second == 0)
            active().erase(it);
        QImageReader::setAllocationLimit(active().empty() ? qtLimit() : active().rbegin()->first);
    }

    AllocationLimit(const AllocationLimit&) = delete;
    AllocationLimit& operator=(const AllocationLimit&) = delete;

private:
    static std::mutex& mutex()
    {
        static std::mutex instance;
        return instance;
    }
    // Budget in megabytes -> decodes under way with it.
    static std::map<int, int>& active()
    {
        static std::map<int, int> instance;
        return instance;
    }
    static int& qtLimit()
    {
        static int instance = 0;
        return instance;
    }

    int m_megabytes;
};

} // namespace

QPixmap loadPicture(const QString& path, QString& error)
{
    QImage image = loadImage(path, error, kMaxPicturePixels);
    return image.isNull() ? QPixmap() : QPixmap::fromImage(std::move(image));
}

QString tooManyPixels(QSize size, qint64 maxPixels)
{
    const QString limit =
        maxPixels % 1000000 == 0 ? QStringLiteral("%1 million").arg(maxPixels / 1000000) : QString::number(maxPixels);
    return QStringLiteral("the picture is %1 x %2 pixels, more than the %3 pixels this menu decodes")
        .arg(size.width())
        .arg(size.height())
        .arg(limit);
}

QImage loadImage(const QString& path, QString& error, qint64 maxPixels)
{
    QFile file(path);
    if (!openForReading(file, error))
        return {};
    QImageReader reader(&file);
    prepare(reader, file);
    // The header's size is checked first; the allocation limit holds a file whose header says
    // less than its decoder then allocates (4 bytes a pixel, in megabytes, at least one; while
    // other threads decode too, the largest of their budgets).
    const QSize declared = reader.size();
    if (pixels(declared) > maxPixels) {
        error = tooManyPixels(declared, maxPixels);
        return {};
    }
    QImage image;
    {
        const AllocationLimit limit(int(std::clamp<qint64>((maxPixels * 4 + (1 << 20) - 1) >> 20, 1, 1 << 20)));
        image = reader.read();
    }
    if (image.isNull()) {
        error = reader.errorString();
        return {};
    }
    if (pixels(image.size()) > maxPixels) {
        error = tooManyPixels(image.size(), maxPixels);
        return {};
    }
    return image;
}

QSize pictureSize(const QString& path)
{
    QFile file(path);
    QString error;
    if (!openForReading(file, error))
        return {};
    QImageReader reader(&file);
    prepare(reader, file);
    return reader.size();
}

} // namespace tavimo::platform
