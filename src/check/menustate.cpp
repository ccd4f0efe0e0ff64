// The menu built on a disc as start-up builds it, with every failure recorded.
#include "check/menustate.h"

#include "menu/mainfrm.h"
#include "music/backgroundmusic.h"
#include "platform/budgets.h"
#include "platform/dialogs.h"
#include "platform/fonts.h"
#include "platform/paths.h"
#include "platform/pictures.h"
#include "platform/text.h"
#include "skin/skinkeys.h"
#include "skin/skinreader.h"
#include "startup/quietlibs.h"
#include "unpack/unzipapi.h"
#include "windowkit/skinwindow.h"

#include <QDir>
#include <QHash>

#include <tuple>

namespace tavimo::check {

struct MenuState::Dialogs final : platform::Dialogs {
    void showCritical(const QString& title, const QString& text) override { boxes.push_back({title, text}); }
    void runModal(QWidget&) override {}
    [[noreturn]] void endProgram(int code) override
    {
        ended = code;
        throw platform::ProgramEnded{code};
    }

    std::vector<MenuBox> boxes;
    std::optional<int> ended;
    // The checker plays no music (the music is checked on its own) and unpacks nothing.
    startup::QuietMidas midas;
    startup::QuietUnzip unzip;
};

MenuState::MenuState(const QString& disc) : m_disc(QDir(disc).absolutePath()), m_dialogs(std::make_unique<Dialogs>())
{
    platform::setDialogs(m_dialogs.get());

    Services services;
    services.midas = &m_dialogs->midas;
    services.unzip = &m_dialogs->unzip;
    services.programFolder = m_disc;
    services.currentFolder = m_disc;
    m_forms = std::make_unique<Forms>(services);

    // The load step: a catalogue that ends the menu leaves the lists as far as they were filled.
    try {
        m_forms->mainFrm();
    } catch (const platform::ProgramEnded&) {
    }
    menu::MainFrm& mainFrm = m_forms->mainFrm();
    m_base = platform::withTrailingSeparator(m_disc);
    mainFrm.Text1.setText(m_base);

    // The bitmaps share the start-up's pixel budget, each file counted once, shared out as start-up
    // shares it: from the sizes the headers declare, before anything is decoded.
    std::vector<QString> files;
    QHash<QString, qsizetype> fileIndex;
    for (const startup::BitmapLoad& load : startup::bitmapLoads()) {
        const QString path = platform::resolvePath(m_disc, QString::fromLatin1(load.file));
        if (!fileIndex.contains(path)) {
            fileIndex.insert(path, qsizetype(files.size()));
            files.push_back(path);
        }
    }
    std::vector<QSize> sizes;
    for (const QString& path : files)
        sizes.push_back(platform::pictureSize(path));
    const startup::BitmapBudgetPlan budget = startup::planBitmapBudget(sizes, platform::kMaxSkinPixels);
    qint64 unsizedLeft = budget.unsizedBudget;
    std::vector<std::pair<QImage, QString>> decoded(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        auto& [image, error] = decoded[i];
        const startup::BitmapShare& share = budget.shares[i];
        switch (share.kind) {
        case startup::BitmapShare::Refused: error = startup::skinBitmapTooLarge(sizes[i]); break;
        case startup::BitmapShare::Granted: image = platform::loadImage(files[i], error, share.pixels); break;
        case startup::BitmapShare::Unsized:
            image = platform::loadImage(files[i], error, unsizedLeft);
            unsizedLeft -= qint64(image.width()) * image.height();
            break;
        }
    }
    for (const startup::BitmapLoad& load : startup::bitmapLoads()) {
        Bitmap bitmap{&load, platform::resolvePath(m_disc, QString::fromLatin1(load.file)), {}, {}};
        std::tie(bitmap.image, bitmap.error) = decoded[size_t(fileIndex.value(bitmap.path))];
        windowkit::SkinWindow& window = m_forms->form(load.form);
        if (!bitmap.image.isNull())
            startup::setBitmap(window, load, QPixmap::fromImage(bitmap.image));
        m_bitmaps.push_back(std::move(bitmap));
    }

    m_discFonts = platform::loadDiscFonts(m_base);

    m_skinPath = startup::skinFilePath(m_base);
    QByteArray bytes;
    m_skinRead = platform::readBoundedFile(m_skinPath, platform::kMaxSkinBytes, bytes, m_skinReadError);
    if (!m_skinRead)
        return;
    m_skinLines = platform::splitLines(platform::decodeDiscText(bytes));
    for (int i = 0; i < m_skinLines.size(); ++i) {
        const QString& line = m_skinLines[i];
        QString reason;
        if (!skin::ApplySkinLine(*m_forms, line, reason)) {
            m_skinErrors[i] = reason;
            continue;
        }
        if (const skin::SkinKey* key = skin::matchSkinKey(line)) {
            for (const skin::SkinTarget& t : key->targets)
                m_setBy[{int(t.form), t.control, t.index, int(t.property)}] = i + 1;
        }
    }
}

MenuState::~MenuState()
{
    m_forms.reset();
    platform::setDialogs(nullptr);
}

const std::vector<MenuBox>& MenuState::boxes() const
{
    return m_dialogs->boxes;
}

std::optional<int> MenuState::endedWith() const
{
    return m_dialogs->ended;
}

void MenuState::clearBoxes()
{
    m_dialogs->boxes.clear();
}

int MenuState::lineThatSet(FormId form, const QString& control, int index, int property) const
{
    const auto it = m_setBy.find({int(form), control, index, property});
    return it == m_setBy.end() ? 0 : it->second;
}

} // namespace tavimo::check
