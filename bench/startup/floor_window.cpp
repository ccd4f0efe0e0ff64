// The floor of the start-up benchmark: what any program pays that does the menu's work before its
// first paint, in the menu's order, done the plainest way. It starts the disc's music through
// libopenmpt and SDL's audio, reads the catalogue's lines, decodes every bitmap of the skin's
// folder, adds the disc's fonts, reads the skin file's settings, and shows one frameless window:
// the main background, a list of the catalogue's titles and the window's title and three buttons
// with their captions, in the skin's font and colours. (Like the menu, it selects no title, so no
// package picture is shown yet.) It is built from this file and the report of its first paint
// that it shares with the minimal window (first_paint_report.h), and linked only to Qt Widgets,
// libopenmpt and SDL2, sharing no code with the menu, so that the menu's start-up can be set
// against it as well as against the bare window of minimal_window.cpp.
//
//   tavimo_bench_floor_window [disc folder]     (default: the current folder)
//
// Writes one byte to descriptor 3 once the window has been painted, then idles, playing, until
// killed. To see what each part of the work costs, TAVIMO_BENCH_FLOOR_LEAVE_OUT may name parts to
// leave out, separated by commas: "music", "bitmaps" (all but the four the window paints),
// "fonts" (the skin's family then comes from the system's fonts) and "text" (no list, no captions);
// and with TAVIMO_BENCH_FLOOR_OVERLAP=1 what needs no window system is done on threads while the
// user-interface thread goes on, as a program in a hurry would: the music and the reading of the
// font configuration, started before the toolkit, and the bitmaps' decoding on three threads,
// started after it.
#include "first_paint_report.h"

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QHash>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QStringList>
#include <QTextStream>
#include <QWidget>

#include <libopenmpt/libopenmpt.hpp>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include <dlfcn.h>

namespace {

bool leftOut(const char* part)
{
    const char* parts = std::getenv("TAVIMO_BENCH_FLOOR_LEAVE_OUT");
    return parts && QString::fromLatin1(parts).split(QLatin1Char(',')).contains(QLatin1String(part));
}

// The module plays on SDL's audio thread, which holds the device's lock around each call.
class Music {
public:
    explicit Music(const QString& file)
    {
        std::ifstream in(QFile::encodeName(file).constData(), std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        try {
            m_module = std::make_unique<openmpt::module>(bytes);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "floor: %s: %s\n", qPrintable(file), e.what());
            return;
        }
        m_module->set_repeat_count(-1);
        // A Qt program: SIGINT and SIGTERM stay Qt's, and end it.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_Init(SDL_INIT_AUDIO) != 0)
            return;
        SDL_AudioSpec wanted{};
        wanted.freq = 48000;
        wanted.format = AUDIO_S16SYS;
        wanted.channels = 2;
        wanted.samples = 8192; // as few refills as the menu's
        wanted.callback = &Music::fill;
        wanted.userdata = this;
        m_device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &m_spec, 0);
        if (m_device != 0)
            SDL_PauseAudioDevice(m_device, 0);
    }
    ~Music()
    {
        if (m_device != 0)
            SDL_CloseAudioDevice(m_device);
        SDL_Quit();
    }
    Music(const Music&) = delete;
    Music& operator=(const Music&) = delete;

private:
    static void fill(void* self, Uint8* stream, int bytes)
    {
        auto* music = static_cast<Music*>(self);
        const size_t frames = size_t(bytes) / (2 * sizeof(std::int16_t));
        const size_t done = music->m_module->read_interleaved_stereo(music->m_spec.freq, frames,
                                                                     reinterpret_cast<std::int16_t*>(stream));
        std::memset(stream + done * 2 * sizeof(std::int16_t), 0, (frames - done) * 2 * sizeof(std::int16_t));
    }

    std::unique_ptr<openmpt::module> m_module;
    SDL_AudioDeviceID m_device = 0;
    SDL_AudioSpec m_spec{};
};

QStringList readLines(const QString& file)
{
    QStringList lines;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "floor: cannot read %s\n", qPrintable(file));
        return lines;
    }
    QTextStream text(&in);
    while (!text.atEnd())
        lines << text.readLine();
    return lines;
}

// The fourth field of each catalogue line, which may stand in double quotes.
QStringList titles(const QStringList& catalogue)
{
    QStringList result;
    for (const QString& line : catalogue) {
        QStringList fields{QString()};
        bool quoted = false;
        for (const QChar c : line) {
            if (c == QLatin1Char('"'))
                quoted = !quoted;
            else if (c == QLatin1Char(',') && !quoted)
                fields << QString();
            else
                fields.last() += c;
        }
        if (fields.size() >= 4)
            result << fields[3];
    }
    return result;
}

QStringList bitmapFiles(const QString& folder, const QStringList& only)
{
    QStringList files;
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("*.bmp"), QStringLiteral("*.BMP")}, QDir::Files)) {
        if (only.isEmpty() || only.contains(name.toUpper()))
            files << dir.filePath(name);
    }
    return files;
}

// Decodes every `step`th file from `first` on.
void decode(const QStringList& files, std::vector<QImage>& images, size_t first, size_t step)
{
    for (size_t i = first; i < size_t(files.size()); i += step)
        images[i] = QImage(files[qsizetype(i)]);
}

// Each file's picture under its upper-case name.
QHash<QString, QPixmap> pixmaps(const QStringList& files, std::vector<QImage>& images)
{
    QHash<QString, QPixmap> pictures;
    for (qsizetype i = 0; i < files.size(); ++i)
        pictures.insert(QFileInfo(files[i]).fileName().toUpper(), QPixmap::fromImage(std::move(images[size_t(i)])));
    return pictures;
}

void addFonts(const QString& folder)
{
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files)) {
        const QString suffix = name.section(QLatin1Char('.'), -1).toLower();
        if (suffix == QLatin1String("ttf") || suffix == QLatin1String("otf"))
            QFontDatabase::addApplicationFont(dir.filePath(name));
    }
}

// The skin file's settings, the last of each key deciding.
class Skin {
public:
    explicit Skin(const QStringList& lines)
    {
        for (const QString& line : lines) {
            const qsizetype equals = line.indexOf(QLatin1Char('='));
            if (equals > 0)
                m_values.insert(line.left(equals).trimmed().toLower(), line.mid(equals + 1));
        }
    }
    QString text(const char* key) const { return m_values.value(QLatin1String(key)); }
    // Twips, 15 to the pixel.
    int pixels(const char* key) const { return text(key).toInt() / 15; }
    QPoint place(const char* left, const char* top) const { return {pixels(left), pixels(top)}; }
    // Six hexadecimal digits, blue-green-red.
    QColor colour(const char* key) const
    {
        const uint value = text(key).toUInt(nullptr, 16);
        return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
    }
    QFont font() const
    {
        QFont font(text("font"));
        font.setPointSize(text("fontsize").toInt());
        font.setBold(text("fontbold").compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
        return font;
    }

private:
    QHash<QString, QString> m_values;
};

class Window : public QWidget {
public:
    Window(const Skin& skin, const QHash<QString, QPixmap>& pictures, const QStringList& titles, bool text)
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), m_background(pictures.value("MAIN.BMP")),
          m_face(skin.colour("forecolor")), m_shadow(skin.colour("backcolor"))
    {
        resize(skin.pixels("mainfrmwidth"), skin.pixels("mainfrmheight"));
        const struct {
            const char *picture, *left, *top, *caption, *textLeft, *textTop;
        } buttons[] = {
            {"INFO1.BMP", "mainfrminfobuttonleft", "mainfrminfobuttontop", "infobutton", "mainfrminfotextleft",
             "mainfrminfotexttop"},
            {"UNPACK1.BMP", "mainfrmunpackbuttonleft", "mainfrmunpackbuttontop", "unpackbutton",
             "mainfrmunpacktextleft", "mainfrmunpacktexttop"},
            {"EXIT1.BMP", "mainfrmexitbuttonleft", "mainfrmexitbuttontop", "exitbutton", "mainfrmexittextleft",
             "mainfrmexittexttop"},
        };
        for (const auto& button : buttons) {
            m_pictures.push_back({skin.place(button.left, button.top), pictures.value(button.picture)});
            if (text)
                m_captions.push_back({skin.place(button.textLeft, button.textTop), skin.text(button.caption)});
        }
        if (!text)
            return;
        m_captions.push_back({skin.place("maintitleleft", "maintitletop"), skin.text("maintitle")});
        setFont(skin.font());
        auto* list = new QListWidget(this);
        list->setGeometry(skin.pixels("mainfrmlistleft"), skin.pixels("mainfrmlisttop"),
                          skin.pixels("mainfrmlistwidth"), skin.pixels("mainfrmlistheight"));
        QPalette colours = list->palette();
        colours.setColor(QPalette::Base, skin.colour("textbackcolor"));
        colours.setColor(QPalette::Text, skin.colour("textforecolor"));
        list->setPalette(colours);
        list->addItems(titles);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawPixmap(0, 0, m_background);
        for (const auto& [place, picture] : m_pictures)
            painter.drawPixmap(place, picture);
        // Each caption over its shadow one pixel down and right.
        for (const auto& [place, caption] : m_captions) {
            const QRect box(place, size());
            painter.setPen(m_shadow);
            painter.drawText(box.translated(1, 1), Qt::AlignLeft | Qt::AlignTop, caption);
            painter.setPen(m_face);
            painter.drawText(box, Qt::AlignLeft | Qt::AlignTop, caption);
        }
        m_report.painted(this);
    }

private:
    QPixmap m_background;
    QColor m_face, m_shadow;
    std::vector<std::pair<QPoint, QPixmap>> m_pictures;
    std::vector<std::pair<QPoint, QString>> m_captions;
    FirstPaintReport m_report;
};

} // namespace

int main(int argc, char** argv)
{
    const char* overlapping = std::getenv("TAVIMO_BENCH_FLOOR_OVERLAP");
    const bool overlap = overlapping && std::strcmp(overlapping, "1") == 0;
    const QString discFolder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    const QString data = QDir(discFolder).filePath(QStringLiteral("MENUDATA"));

    std::unique_ptr<Music> music;
    const auto startMusic = [&] {
        if (!leftOut("music"))
            music = std::make_unique<Music>(data + QStringLiteral("/MUSIC.DAT"));
    };
    std::thread musicThread, fontThread;
    if (overlap) {
        musicThread = std::thread(startMusic);
        // The toolkit's own fontconfig, which it would otherwise read when the first text is laid out.
        if (const auto init = reinterpret_cast<int (*)()>(dlsym(RTLD_DEFAULT, "FcInit")))
            fontThread = std::thread(init);
    }
    QApplication app(argc, argv);
    if (!overlap)
        startMusic();

    const QStringList painted = {QStringLiteral("MAIN.BMP"), QStringLiteral("INFO1.BMP"), QStringLiteral("UNPACK1.BMP"),
                                 QStringLiteral("EXIT1.BMP")};
    const QStringList files = bitmapFiles(data + QStringLiteral("/GFX"), leftOut("bitmaps") ? painted : QStringList());
    std::vector<QImage> images(size_t(files.size()));
    std::vector<std::thread> decoders;
    if (overlap) {
        for (size_t i = 0; i < 3; ++i)
            decoders.emplace_back([&, i] { decode(files, images, i, 3); });
    }
    const QStringList catalogue = titles(readLines(data + QStringLiteral("/MENUDATA.INI")));
    for (std::thread& decoder : decoders)
        decoder.join();
    if (!overlap)
        decode(files, images, 0, 1);
    const QHash<QString, QPixmap> pictures = pixmaps(files, images);
    if (fontThread.joinable())
        fontThread.join();
    if (!leftOut("fonts"))
        addFonts(data + QStringLiteral("/FONTS"));
    const Skin skin(readLines(data + QStringLiteral("/GFX/MENUSKIN.INI")));

    Window window(skin, pictures, catalogue, !leftOut("text"));
    window.move(window.screen()->availableGeometry().center() - window.rect().center());
    window.show();
    window.raise();
    window.activateWindow();
    const int status = app.exec();
    if (musicThread.joinable())
        musicThread.join();
    return status;
}
