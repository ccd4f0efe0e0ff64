#include "startup/module1.h"

#include "menu/mainfrm.h"
#include "platform/budgets.h"
#include "platform/dialogs.h"
#include "platform/fonts.h"
#include "platform/paths.h"
#include "platform/pictures.h"
#include "platform/text.h"
#include "platform/textfit.h"
#include "skin/skinreader.h"
#include "windowkit/skinwindow.h"

#include <QHash>
#include <QImage>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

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

// Reads and decodes the distinct files of the bitmap set on a few worker threads, started before
// the main window comes into being, so that the files are read while the main window is built
// and its music starts; each row of the table still takes its picture, or its failure, at its
// own turn. A thread for each file would cost the user-interface thread more to start than the
// decoding saves.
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
            File entry;
            entry.name = file;
            entry.path = platform::resolvePath(currentFolder, file);
            m_paths.insert(file, entry.path);
            m_files.push_back(std::move(entry));
        }
        const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, 3u);
        try {
            for (unsigned i = 0; i < workers; ++i)
                m_workers.emplace_back([this, i] { work(i == 0); });
        } catch (const std::system_error&) {
            // Whatever threads there are share the work; without any, it is all done here.
        }
        if (m_workers.empty())
            plan();
    }
    ~BitmapPrefetch() { finish(); }
    BitmapPrefetch(const BitmapPrefetch&) = delete;
    BitmapPrefetch& operator=(const BitmapPrefetch&) = delete;

    // The picture of `file`, or a null pixmap with `path` and `error` saying what failed.
    QPixmap take(const QString& file, QString& path, QString& error)
    {
        path = m_paths.value(file);
        auto it = m_taken.find(file);
        if (it == m_taken.end()) {
            File& entry = waitFor(file);
            Decoded decoded;
            if (entry.state == File::Refused) {
                decoded.error = skinBitmapTooLarge(entry.size);
            } else if (entry.state == File::Unsized) {
                decoded.image = platform::loadImage(path, decoded.error, m_left);
                m_left -= qint64(decoded.image.width()) * decoded.image.height();
            } else if (entry.state == File::Decoding) {
                decoded.image = platform::loadImage(path, decoded.error, entry.pixels); // no workers
            } else {
                decoded = std::move(entry.decoded);
            }
            Taken taken{decoded.error, QPixmap()};
            if (!decoded.image.isNull())
                taken.pixmap = QPixmap::fromImage(std::move(decoded.image));
            it = m_taken.insert(file, std::move(taken));
        }
        error = it->error;
        return it->pixmap;
    }

    // Ends the reading still under way, so that no thread outlives an early end.
    void finish()
    {
        {
            std::lock_guard lock(m_mutex);
            m_cancelled = true;
        }
        m_changed.notify_all();
        for (std::thread& worker : m_workers) {
            if (worker.joinable())
                worker.join();
        }
    }

private:
    struct Decoded {
        QImage image;
        QString error;
    };
    struct File {
        QString name;
        QString path;
        enum State { Waiting, Refused, Unsized, Decoding, Done } state = Waiting;
        QSize size;
        qint64 pixels = 0;
        Decoded decoded;
    };
    struct Taken {
        QString error;
        QPixmap pixmap;
    };

    // The headers in table order, each file's share of the budget, then the decoding; the first
    // worker plans while the others wait for it.
    void work(bool planner)
    {
        if (planner)
            plan();
        for (;;) {
            File* file = nullptr;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [this] { return m_planned || m_cancelled; });
                if (m_cancelled)
                    return;
                while (m_next < m_files.size() && m_files[m_next].state != File::Decoding)
                    ++m_next;
                if (m_next == m_files.size())
                    return;
                file = &m_files[m_next++];
            }
            Decoded decoded;
            try {
                decoded.image = platform::loadImage(file->path, decoded.error, file->pixels);
            } catch (const std::exception& e) {
                // Reported at the file's turn, as any failure to read it.
                decoded.image = QImage();
                decoded.error = QString::fromLocal8Bit(e.what());
            }
            {
                std::lock_guard lock(m_mutex);
                file->decoded = std::move(decoded);
                file->state = File::Done;
            }
            m_changed.notify_all();
        }
    }

    void plan()
    {
        std::vector<QSize> sizes;
        sizes.reserve(m_files.size());
        for (const File& file : m_files) {
            {
                std::lock_guard lock(m_mutex);
                if (m_cancelled)
                    break;
            }
            QSize size;
            try {
                size = platform::pictureSize(file.path);
            } catch (const std::exception&) {
                // Left to its turn, where reading it again reports what is wrong.
            }
            sizes.push_back(size);
        }
        const BitmapBudgetPlan budget = planBitmapBudget(sizes, platform::kMaxSkinPixels);
        for (size_t i = 0; i < budget.shares.size(); ++i) {
            File& file = m_files[i];
            file.size = sizes[i];
            file.pixels = budget.shares[i].pixels;
            switch (budget.shares[i].kind) {
            case BitmapShare::Granted: file.state = File::Decoding; break;
            case BitmapShare::Refused: file.state = File::Refused; break;
            case BitmapShare::Unsized: file.state = File::Unsized; break; // decoded at its turn
            }
        }
        {
            std::lock_guard lock(m_mutex);
            m_left = budget.unsizedBudget;
            m_planned = true;
        }
        m_changed.notify_all();
    }

    // Waits until `file` is planned and, if a worker decodes it, decoded.
    File& waitFor(const QString& name)
    {
        auto it = std::find_if(m_files.begin(), m_files.end(), [&](const File& f) { return f.name == name; });
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_planned && (it->state != File::Decoding || m_workers.empty()); });
        return *it;
    }

    std::vector<File> m_files; // the distinct files in table order; fixed once workers run
    std::mutex m_mutex;        // guards the files' states and results, and the flags
    std::condition_variable m_changed;
    size_t m_next = 0;
    bool m_planned = false;
    bool m_cancelled = false;
    qint64 m_left = 0; // the budget left after every sized file's share
    std::vector<std::thread> m_workers;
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
    skin::SkinLineError failed;
    if (!skin::ApplySkinLines(forms, lines, failed))
        platform::fatal(skinLineErrorText(path, int(failed.index + 1), lines[failed.index], failed.reason));
}

} // namespace

BitmapBudgetPlan planBitmapBudget(std::span<const QSize> declaredSizes, qint64 budget)
{
    BitmapBudgetPlan plan;
    plan.shares.reserve(declaredSizes.size());
    qint64 left = budget;
    for (const QSize size : declaredSizes) {
        BitmapShare share;
        if (size.isValid()) {
            share.pixels = qint64(size.width()) * size.height();
            share.kind = share.pixels > left ? BitmapShare::Refused : BitmapShare::Granted;
            if (share.kind == BitmapShare::Granted)
                left -= share.pixels;
        }
        plan.shares.push_back(share);
    }
    plan.unsizedBudget = left;
    return plan;
}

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
    // Reading begins before the main window exists; what is read shows only in the bitmap step.
    BitmapPrefetch bitmaps(forms.services().currentFolder);
    // The music's first load waits for the music library's one-time set-up, begun as the program
    // was loaded; the hidden windows' widgets are built before that wait rather than after it.
    // Each window still comes into being, and runs its load step, at its turn below.
    forms.buildHidden();
    menu::MainFrm& mainFrm = forms.mainFrm();

    QString baseFolder = folder;
    if (!baseFolder.endsWith(platform::nativeSeparator()))
        baseFolder += platform::nativeSeparator();
    mainFrm.Text1.setText(baseFolder);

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
