#include "startup/module1.h"

#include "menu/mainfrm.h"
#include "platform/dialogs.h"
#include "platform/fonts.h"
#include "platform/paths.h"
#include "platform/pictures.h"
#include "platform/text.h"
#include "skin/skinreader.h"
#include "windowkit/skinwindow.h"

#include <QHash>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>
#include "platform/tracetmp.h"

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

void setBitmap(windowkit::SkinWindow& window, const char* controlName, const QPixmap& picture)
{
    if (!*controlName) {
        window.setBackground(picture);
        return;
    }
    windowkit::Control* control = window.control(QString::fromLatin1(controlName));
    if (auto* image = dynamic_cast<windowkit::Image*>(control))
        image->setPicture(picture);
    else if (auto* box = dynamic_cast<windowkit::PictureBox*>(control))
        box->setPicture(picture);
}

// Decodes the distinct files of the bitmap set in parallel while the windows are being built;
// each row of the table still takes its picture, or its failure, at its own turn. A few workers
// share the files in table order: a thread for each file would cost the user-interface thread
// more to start than the decoding saves. The workers are started before the main window's load
// step, while starting threads is cheap (the music's start loads libraries on a thread of its
// own, and a new thread waits for any library load under way), but read nothing until start().
class BitmapPrefetch {
public:
    explicit BitmapPrefetch(const QString& currentFolder) : m_folder(currentFolder)
    {
        for (const BitmapLoad& load : kBitmapLoads) {
            const QString file = QString::fromLatin1(load.file);
            if (m_pending.contains(file))
                continue;
            m_files.push_back(file);
        }
        m_results = std::vector<std::promise<Decoded>>(m_files.size());
        for (size_t i = 0; i < m_files.size(); ++i)
            m_pending.insert(m_files[i], m_results[i].get_future().share());
        const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, 3u);
        try {
            for (unsigned i = 0; i < workers; ++i)
                m_workers.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
        }
    }
    // Workers that have not begun end without reading anything.
    ~BitmapPrefetch()
    {
        {
            std::lock_guard lock(m_mutex);
            m_started = m_cancelled = true;
        }
        m_go.notify_all();
        finish();
    }
    BitmapPrefetch(const BitmapPrefetch&) = delete;
    BitmapPrefetch& operator=(const BitmapPrefetch&) = delete;

    // Lets the workers begin.
    void start()
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_started)
                return;
            m_started = true;
        }
        m_go.notify_all();
        if (m_workers.empty())
            work(); // no thread to be had: decode them all here
    }

    // The picture of `file`, or a null pixmap with `path` and `error` saying what failed.
    QPixmap take(const QString& file, QString& path, QString& error)
    {
        const Decoded& decoded = m_pending[file].get();
        path = decoded.path;
        error = decoded.error;
        auto it = m_pixmaps.find(file);
        if (it == m_pixmaps.end())
            it = m_pixmaps.insert(file, decoded.image.isNull() ? QPixmap() : QPixmap::fromImage(decoded.image));
        return it.value();
    }

    // Waits for every decoding still under way, so that no thread outlives an early end.
    void finish()
    {
        for (std::thread& worker : m_workers) {
            if (worker.joinable())
                worker.join();
        }
    }

private:
    struct Decoded {
        QString path;
        QImage image;
        QString error;
    };

    void work()
    {
        // Qt looks through its picture plug-ins the first time it reads a picture, which takes
        // some milliseconds; done here, before the go, it is out of the way when reading starts.
        QImageReader::supportedImageFormats();
        {
            std::unique_lock lock(m_mutex);
            m_go.wait(lock, [this] { return m_started; });
            if (m_cancelled)
                return;
        }
        for (size_t i = m_next++; i < m_files.size(); i = m_next++) {
            Decoded decoded;
            decoded.path = platform::resolvePath(m_folder, m_files[i]);
            decoded.image = platform::loadImage(decoded.path, decoded.error);
            m_results[i].set_value(std::move(decoded));
        }
    }

    const QString m_folder;
    std::vector<QString> m_files;
    std::vector<std::promise<Decoded>> m_results;
    std::atomic<size_t> m_next{0};
    std::mutex m_mutex;
    std::condition_variable m_go;
    bool m_started = false;
    bool m_cancelled = false;
    std::vector<std::thread> m_workers;
    QHash<QString, std::shared_future<Decoded>> m_pending;
    QHash<QString, QPixmap> m_pixmaps;
};

void applySkinFile(Forms& forms, const QString& baseFolder)
{
    const QString path = platform::resolvePath(baseFolder, QString::fromLatin1(kSkinFile));
    QByteArray bytes;
    QString error;
    if (!platform::readWholeFile(path, bytes, error))
        platform::fatal(QStringLiteral("Cannot read the skin file %1: %2").arg(path, error));
    const QStringList lines = platform::splitLines(platform::decodeDiscText(bytes));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        try {
            skin::ApplySkinLine(forms, lines[i]);
        } catch (const skin::SkinValueError& e) {
            platform::fatal(QStringLiteral("Skin file %1, line %2: \"%3\": %4")
                                .arg(path)
                                .arg(i + 1)
                                .arg(lines[i], e.reason));
        }
    }
}

} // namespace

std::span<const BitmapLoad> bitmapLoads()
{
    return kBitmapLoads;
}

void Main(Forms& forms)
{
    const QString folder = forms.services().programFolder;
    BitmapPrefetch bitmaps(forms.services().currentFolder);
    menu::MainFrm& mainFrm = forms.mainFrm();

    QString baseFolder = folder;
    if (!baseFolder.endsWith(platform::nativeSeparator()))
        baseFolder += platform::nativeSeparator();
    mainFrm.Text1.setText(baseFolder);

    tracetmp("main: base folder");
    bitmaps.start();
    tracetmp("prefetch started");
    for (const BitmapLoad& load : kBitmapLoads) {
        QString path, error;
        const QPixmap picture = bitmaps.take(QString::fromLatin1(load.file), path, error);
        if (picture.isNull()) {
            bitmaps.finish();
            platform::fatal(QStringLiteral("Cannot load the bitmap %1 (%2): %3")
                                .arg(QString::fromLatin1(load.file), path, error));
        }
        if (load.form == FormId::InitFrm) tracetmp("first take");
        setBitmap(forms.form(load.form), load.control, picture);
    }

    tracetmp("bitmaps done");
    // Before the skin: its font lines must find the disc's own families.
    platform::loadDiscFonts(baseFolder);
    tracetmp("fonts done");
    applySkinFile(forms, baseFolder);
    tracetmp("skin done");

    mainFrm.centre();
    mainFrm.show();
    mainFrm.raise();
    mainFrm.activateWindow();
    tracetmp("shown");
}

} // namespace tavimo::startup
