#include "fixturedisc.h"

#include "testsupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>

namespace tavimo::test {

bool RecordingMidas::MIDASstartup()
{
    m_log << QStringLiteral("MIDASstartup()");
    return true;
}
bool RecordingMidas::MIDASinit()
{
    m_log << QStringLiteral("MIDASinit()");
    return true;
}
bool RecordingMidas::MIDASstartBackgroundPlay(std::int32_t rate)
{
    m_log << QStringLiteral("MIDASstartBackgroundPlay(%1)").arg(rate);
    return true;
}
bool RecordingMidas::MIDASopenChannels(std::int32_t channels)
{
    m_log << QStringLiteral("MIDASopenChannels(%1)").arg(channels);
    return true;
}
bool RecordingMidas::MIDASsetAmplification(std::int32_t amplification)
{
    m_log << QStringLiteral("MIDASsetAmplification(%1)").arg(amplification);
    return true;
}
std::int32_t RecordingMidas::MIDASloadModule(const char* fileName)
{
    m_log << QStringLiteral("MIDASloadModule(%1)").arg(QString::fromLocal8Bit(fileName));
    return loadResult;
}
bool RecordingMidas::MIDASgetModuleInfo(std::int32_t module, MIDASmoduleInfo*)
{
    m_log << QStringLiteral("MIDASgetModuleInfo(%1)").arg(module);
    return true;
}
bool RecordingMidas::MIDASsetOption(std::int32_t option, std::int32_t value)
{
    m_log << QStringLiteral("MIDASsetOption(%1,%2)").arg(option).arg(value);
    return true;
}
std::int32_t RecordingMidas::MIDASplayModule(std::int32_t module, std::int32_t loop)
{
    m_log << QStringLiteral("MIDASplayModule(%1,%2)").arg(module).arg(loop);
    return playResult;
}
bool RecordingMidas::MIDASstopModule(std::int32_t playHandle)
{
    m_log << QStringLiteral("MIDASstopModule(%1)").arg(playHandle);
    return true;
}
bool RecordingMidas::MIDASfreeModule(std::int32_t module)
{
    m_log << QStringLiteral("MIDASfreeModule(%1)").arg(module);
    return true;
}
bool RecordingMidas::MIDAScloseChannels()
{
    m_log << QStringLiteral("MIDAScloseChannels()");
    return true;
}
bool RecordingMidas::MIDASstopBackgroundPlay()
{
    m_log << QStringLiteral("MIDASstopBackgroundPlay()");
    return true;
}
bool RecordingMidas::MIDASclose()
{
    m_log << QStringLiteral("MIDASclose()");
    return true;
}

std::int16_t RecordingUnzip::addUNZIP_ArchiveName(const QString& archivePath)
{
    m_log << QStringLiteral("addUNZIP_ArchiveName(%1)").arg(archivePath);
    return 0;
}
std::int16_t RecordingUnzip::addUNZIP_RestoreStructure(std::int16_t flag)
{
    m_log << QStringLiteral("addUNZIP_RestoreStructure(%1)").arg(flag);
    return 0;
}
std::int16_t RecordingUnzip::addUNZIP_ExtractTo(const QString& folder)
{
    m_log << QStringLiteral("addUNZIP_ExtractTo(%1)").arg(folder);
    return 0;
}
std::int16_t RecordingUnzip::addUNZIP_Overwrite(std::int16_t mode)
{
    m_log << QStringLiteral("addUNZIP_Overwrite(%1)").arg(mode);
    return 0;
}
std::int16_t RecordingUnzip::addUNZIP_SetWindowHandle(QObject* handle)
{
    m_log << QStringLiteral("addUNZIP_SetWindowHandle(%1)").arg(handle ? handle->objectName() : QStringLiteral("null"));
    statusTextBox = handle;
    return 0;
}
std::int32_t RecordingUnzip::addUNZIP()
{
    m_log << QStringLiteral("addUNZIP()");
    if (onRun)
        onRun(statusTextBox);
    return 0;
}
void RecordingUnzip::addUNZIP_Abort(std::int16_t flag)
{
    m_log << QStringLiteral("addUNZIP_Abort(%1)").arg(flag);
}

namespace {

struct BitmapRow {
    const char* file;
    int width, height;
    QRgb colour;
};

// Distinct colours so that a screenshot or a pixel test can tell every bitmap apart.
const BitmapRow kBitmaps[] = {
    {"MESSAGES.BMP", 452, 99, 0x203040},  {"BROWSER.BMP", 480, 368, 0x302050},  {"VIEWER.BMP", 643, 493, 0x204020},
    {"MAIN.BMP", 673, 458, 0x101848},     {"MAKEDIR.BMP", 490, 215, 0x402040},  {"UNZIP.BMP", 584, 171, 0x204848},
    {"CANCEL1.BMP", 18, 18, 0x800000},    {"CANCEL2.BMP", 18, 18, 0xff8000},    {"OK1.BMP", 25, 25, 0x008000},
    {"OK2.BMP", 25, 25, 0x00ff00},        {"MAKEDIR1.BMP", 25, 25, 0x000080},   {"MAKEDIR2.BMP", 25, 25, 0x00ffff},
    {"EXIT1.BMP", 18, 18, 0x808080},      {"EXIT2.BMP", 18, 18, 0xffffff},      {"INFO1.BMP", 17, 17, 0x804000},
    {"INFO2.BMP", 17, 17, 0xffff00},      {"UNPACK1.BMP", 17, 17, 0x800040},    {"UNPACK2.BMP", 17, 17, 0xff80c0},
    {"PROGRESS1.BMP", 300, 15, 0x404040}, {"PROGRESS2.BMP", 300, 15, 0xffd700},
};

const BitmapRow* findBitmap(const QString& file)
{
    for (const BitmapRow& row : kBitmaps) {
        if (file.compare(QLatin1String(row.file), Qt::CaseInsensitive) == 0)
            return &row;
    }
    return nullptr;
}

} // namespace

FixtureDisc::FixtureDisc(const QByteArray& catalogue)
{
    for (const BitmapRow& row : kBitmaps) {
        QImage image(row.width, row.height, QImage::Format_RGB32);
        image.fill(QColor::fromRgb(row.colour));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "BMP");
        write(QStringLiteral("MENUDATA/GFX/") + QLatin1String(row.file), bytes);
    }
    setSkin({});
    write(QStringLiteral("MENUDATA/MENUDATA.INI"), catalogue);
}

QString FixtureDisc::path(const QString& relative) const
{
    return QDir::toNativeSeparators(QDir(m_dir.path()).filePath(relative));
}

void FixtureDisc::write(const QString& relative, const QByteArray& bytes) const
{
    writeFile(QDir(m_dir.path()).filePath(relative), bytes);
}

void FixtureDisc::remove(const QString& relative) const
{
    QFile::remove(QDir(m_dir.path()).filePath(relative));
}

Services FixtureDisc::services()
{
    Services services;
    services.midas = &midas;
    services.unzip = &unzip;
    services.programFolder = QDir::toNativeSeparators(m_dir.path());
    services.currentFolder = QDir::toNativeSeparators(m_dir.path());
    return services;
}

QColor FixtureDisc::bitmapColour(const QString& file)
{
    const BitmapRow* row = findBitmap(file);
    return row ? QColor::fromRgb(row->colour) : QColor();
}

QSize FixtureDisc::bitmapSize(const QString& file)
{
    const BitmapRow* row = findBitmap(file);
    return row ? QSize(row->width, row->height) : QSize();
}

} // namespace tavimo::test
