#include "startup/module1.h"

#include "menu/mainfrm.h"
#include "platform/budgets.h"
#include "platform/dialogs.h"
#include "platform/fonts.h"
#include "platform/paths.h"
#include "platform/pictures.h"
#include "platform/textfit.h"
#include "platform/text.h"
#include "skin/skinreader.h"
#include "windowkit/skinwindow.h"

#include <QHash>
#include <QImage>

#include <future>
#include <map>

namespace tavimo::startup {

namespace {

// clang-format off
const BitmapLoad kBitmapLoads[] = {
    {"MENUDATA\\GFX\\MESSAGES.BMP",  FormId::InitFrm,    ""},
    {"MENUDATA\\GFX\\BROWSER.BMP",   FormId::BrowseFrm,  ""},
    {"MENUDATA\\GFX\\CANCEL1.BMP",   FormId::BrowseFrm,  "Cancel1"},
    {"MENUDATA\\GFX\\CANCEL2.BMP",   FormId::BrowseFrm,  "Cancel2"},
    {"MENUDATA\\GFX\\OK1.BMP",       FormId::BrowseFrm,  "Ok1"},
    {"MENUDATA\\GFX\\OK2.BMP",       FormId::BrowseFrm,  "Ok2"},
    {"MENUDATA\\GFX\\MAKEDIR1.BMP",  FormId::BrowseFrm,  "MakeDir1"},
    {"MENUDATA\\GFX\\MAKEDIR2.BMP",  FormId::BrowseFrm,  "Makedir2"},
    {"MENUDATA\\GFX\\VIEWER.BMP",    FormId::ViewNfoFrm, ""},
    {"MENUDATA\\GFX\\OK1.BMP",       FormId::ViewNfoFrm, "Ok1"},
    {"MENUDATA\\GFX\\OK2.BMP",       FormId::ViewNfoFrm, "Ok2"},
    {"MENUDATA\\GFX\\MAIN.BMP",      FormId::MainFrm,    ""},
    {"MENUDATA\\GFX\\EXIT1.BMP",     FormId::MainFrm,    "Exit1"},
    {"MENUDATA\\GFX\\EXIT2.BMP",     FormId::MainFrm,    "Exit2"},
    {"MENUDATA\\GFX\\INFO1.BMP",     FormId::MainFrm,    "Info1"},
    {"MENUDATA\\GFX\\INFO2.BMP",     FormId::MainFrm,    "Info2"},
    {"MENUDATA\\GFX\\UNPACK1.BMP",   FormId::MainFrm,    "Unpack1"},
    {"MENUDATA\\GFX\\UNPACK2.BMP",   FormId::MainFrm,    "Unpack2"},
    {"MENUDATA\\GFX\\MAKEDIR.BMP",   FormId::MakeDirFrm, ""},
    {"MENUDATA\\GFX\\CANCEL1.BMP",   FormId::MakeDirFrm, "Cancel1"},
    {"MENUDATA\\GFX\\CANCEL2.BMP",   FormId::MakeDirFrm, "Cancel2"},
    {"MENUDATA\\GFX\\OK1.BMP",       FormId::MakeDirFrm, "Ok1"},
    {"MENUDATA\\GFX\\OK2.BMP",       FormId::MakeDirFrm, "Ok2"},
    {"MENUDATA\\GFX\\UNZIP.BMP",     FormId::UnzipFrm,   ""},
    {"MENUDATA\\GFX\\CANCEL1.BMP",   FormId::UnzipFrm,   "Cancel1"},
    {"MENUDATA\\GFX\\CANCEL2.BMP",   FormId::UnzipFrm,   "Cancel2"},
    {"MENUDATA\\GFX\\PROGRESS1.BMP", FormId::UnzipFrm,   "Picture1"},
    {"MENUDATA\\GFX\\PROGRESS1.BMP", FormId::UnzipFrm,   "Picture2"},
    {"MENUDATA\\GFX\\PROGRESS2.BMP", FormId::UnzipFrm,   "Picture3"},
    {"MENUDATA\\GFX\\PROGRESS2.BMP", FormId::UnzipFrm,   "Picture4"},
};
// clang-format on

const char kSkinFile[] = "MENUDATA\\GFX\\MENUSKIN.INI";

// Decodes the distinct files of the bitmap set in parallel while the windows are being built;
// each row of the table still takes its picture, or its failure, at its own turn.
//
// The twenty files share one pixel budget, given out in table order from the sizes their
// headers declare before anything is decoded, so that a skin of huge bitmaps is refused at the
// first one that does not fit instead of being decoded whole. A file whose header tells no size
// is decoded at its turn, alone, against what is left. A decoded image is let go as soon as its
// pixmap exists.
class BitmapPrefetch {
public:
    explicit BitmapPrefetch(const QString& currentFolder)
    {
        for (const BitmapLoad& load : kBitmapLoads) {
            const QString file = QString::fromLatin1(load.file);
            if (m_paths.contains(file))
                continue;
            const QString path = platform::resolvePath(currentFolder, file);
            m_paths.insert(file, path);
            const QSize size = platform::pictureSize(path);
            if (!size.isValid())
                continue; // decoded at its turn
            const qint64 pixels = qint64(size.width()) * size.height();
            if (pixels > m_left) {
                m_taken.insert(file, {skinBitmapTooLarge(size), QPixmap()});
                continue;
            }
            m_left -= pixels;
            m_pending.emplace(file, std::async(std::launch::async, [path, pixels] {
                Decoded decoded;
                decoded.image = platform::loadImage(path, decoded.error, pixels);
                return decoded;
            }));
        }
    }

    // The picture of `file`, or a null pixmap with `path` and `error` saying what failed.
    QPixmap take(const QString& file, QString& path, QString& error)
    {
        path = m_paths.value(file);
        auto it = m_taken.find(file);
        if (it == m_taken.end()) {
            Decoded decoded;
            if (auto node = m_pending.extract(file)) {
                decoded = node.mapped().get();
            } else {
                decoded.image = platform::loadImage(path, decoded.error, m_left);
                m_left -= qint64(decoded.image.width()) * decoded.image.height();
            }
            Taken taken{decoded.error, QPixmap()};
            if (!decoded.image.isNull())
                taken.pixmap = QPixmap::fromImage(std::move(decoded.image));
            it = m_taken.insert(file, std::move(taken));
        }
        error = it->error;
        return it->pixmap;
    }

    // Waits for every decoding still under way, so that no thread outlives an early end.
    void finish()
    {
        for (auto& [file, pending] : m_pending)
            pending.wait();
    }

private:
    struct Decoded {
        QImage image;
        QString error;
    };
    struct Taken {
        QString error;
        QPixmap pixmap;
    };
    qint64 m_left = platform::kMaxSkinPixels;
    std::map<QString, std::future<Decoded>> m_pending;
    QHash<QString, QString> m_paths;
    QHash<QString, Taken> m_taken;
};

void applySkinFile(Forms& forms, const QString& baseFolder)
{
    const QString path = skinFilePath(baseFolder);
    QByteArray bytes;
    QString error;
    if (!platform::readBoundedFile(path, platform::kMaxSkinBytes, bytes, error))
        platform::fatal(skinFileErrorText(path, error));
    const QStringList lines = platform::splitLines(platform::decodeDiscText(bytes));
    try {
        skin::ApplySkinLines(forms, lines);
    } catch (const skin::SkinLineError& e) {
        platform::fatal(skinLineErrorText(path, int(e.index + 1), lines[e.index], e.reason));
    }
}

} // namespace

std::span<const BitmapLoad> bitmapLoads()
{
    return kBitmapLoads;
}

QString skinFilePath(const QString& baseFolder)
{
    return platform::resolvePath(baseFolder, QString::fromLatin1(kSkinFile));
}

void setBitmap(windowkit::SkinWindow& window, const BitmapLoad& load, const QPixmap& picture)
{
    if (!*load.control) {
        window.setBackground(picture);
        return;
    }
    windowkit::Control* control = window.control(QString::fromLatin1(load.control));
    if (auto* image = dynamic_cast<windowkit::Image*>(control))
        image->setPicture(picture);
    else if (auto* box = dynamic_cast<windowkit::PictureBox*>(control))
        box->setPicture(picture);
}

QString bitmapErrorText(const BitmapLoad& load, const QString& path, const QString& error)
{
    return QStringLiteral("Cannot load the bitmap %1 (%2): %3").arg(QString::fromLatin1(load.file), path, error);
}

QString skinBitmapTooLarge(QSize size)
{
    return QStringLiteral("it is %1 x %2 pixels, more than is left of the %3 million pixels "
                          "that the skin's bitmaps may have together")
        .arg(size.width())
        .arg(size.height())
        .arg(platform::kMaxSkinPixels / 1000000);
}

QString skinFileErrorText(const QString& path, const QString& error)
{
    return QStringLiteral("Cannot read the skin file %1: %2").arg(path, error);
}

QString skinLineErrorText(const QString& path, int lineNumber, const QString& line, const QString& reason)
{
    return QStringLiteral("Skin file %1, line %2: \"%3\": %4")
        .arg(path)
        .arg(lineNumber)
        .arg(platform::elideMiddle(line, platform::kMaxBoxLineChars / 2), reason);
}

void Main(Forms& forms)
{
    const QString folder = forms.services().programFolder;
    menu::MainFrm& mainFrm = forms.mainFrm();

    QString baseFolder = folder;
    if (!baseFolder.endsWith(platform::nativeSeparator()))
        baseFolder += platform::nativeSeparator();
    mainFrm.Text1.setText(baseFolder);

    BitmapPrefetch bitmaps(forms.services().currentFolder);
    for (const BitmapLoad& load : kBitmapLoads) {
        QString path, error;
        const QPixmap picture = bitmaps.take(QString::fromLatin1(load.file), path, error);
        if (picture.isNull()) {
            bitmaps.finish();
            platform::fatal(bitmapErrorText(load, path, error));
        }
        setBitmap(forms.form(load.form), load, picture);
    }

    // Before the skin: its font lines must find the disc's own families.
    platform::loadDiscFonts(baseFolder);
    applySkinFile(forms, baseFolder);

    mainFrm.centre();
    mainFrm.show();
    mainFrm.raise();
    mainFrm.activateWindow();
}

} // namespace tavimo::startup
