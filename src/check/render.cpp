// The renderer: the menu's windows built on the disc as start-up builds them, shown off screen in
// the states a user meets them in, and grabbed as they paint themselves.
#include "check/render.h"

#include "check/menustate.h"

#include "menu/catalogue.h"
#include "menu/initfrm.h"
#include "menu/mainfrm.h"
#include "menu/viewnfofrm.h"
#include "platform/paths.h"
#include "unpack/browsefrm.h"
#include "unpack/makedirfrm.h"
#include "unpack/unzipfrm.h"
#include "unziplib/extraction.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QPainter>

#include <atomic>

namespace tavimo::check {

namespace {

void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// The status record that the extraction layer writes half way through unpacking the archive: its
// own record, from a pass that creates nothing and stops there.
QString halfWayRecord(const QString& archivePath)
{
    unziplib::ExtractionSettings settings;
    settings.archivePath = QFile::encodeName(archivePath).toStdString();
    settings.verifyOnly = true;
    std::atomic<bool> stop{false};
    QString halfWay;
    QString last;
    unziplib::runExtraction(settings, stop, [&](const QString& record, bool) {
        if (stop)
            return;
        const QStringList fields = record.split(u'|');
        if (fields.size() <= 10 || fields[7] != QLatin1String("EXTRACTING"))
            return;
        last = record;
        const qint64 total = fields[9].toLongLong();
        if (fields[10].toLongLong() * 2 >= total && total > 0) {
            halfWay = record;
            stop = true;
        }
    });
    return halfWay.isEmpty() ? last : halfWay;
}

struct Shot {
    QString name;
    QImage image;
};

// Every window at one scale, so their sizes compare as on the screen: the largest fits a cell.
QImage contactSheet(const std::vector<Shot>& shots)
{
    constexpr int kCell = 340, kLabel = 20, kGap = 10, kColumns = 4;
    QSize largest(1, 1);
    for (const Shot& shot : shots)
        largest = largest.expandedTo(shot.image.size());
    const double scale = std::min(1.0, double(kCell) / std::max(largest.width(), largest.height()));
    const QSize cell(int(largest.width() * scale + 0.5), int(largest.height() * scale + 0.5));
    const int rows = int((shots.size() + kColumns - 1) / kColumns);
    QImage sheet(kColumns * (cell.width() + kGap) + kGap, rows * (cell.height() + kLabel + kGap) + kGap,
                 QImage::Format_RGB32);
    sheet.fill(QColor(0x30, 0x30, 0x30));
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::white);
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSize(9);
    painter.setFont(font);
    for (size_t i = 0; i < shots.size(); ++i) {
        const int x = kGap + int(i % kColumns) * (cell.width() + kGap);
        const int y = kGap + int(i / kColumns) * (cell.height() + kLabel + kGap);
        const QSize size(std::max(1, int(shots[i].image.width() * scale + 0.5)),
                         std::max(1, int(shots[i].image.height() * scale + 0.5)));
        const QImage scaled = shots[i].image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        painter.drawImage(x + (cell.width() - scaled.width()) / 2, y + (cell.height() - scaled.height()) / 2, scaled);
        painter.drawText(QRect(x, y + cell.height(), cell.width(), kLabel), Qt::AlignCenter, shots[i].name);
    }
    return sheet;
}

} // namespace

namespace {

// The pictures taken so far, each as the window paints itself.
struct Camera {
    std::vector<Shot> shots;
    void grab(windowkit::SkinWindow& window, const QString& name)
    {
        settle();
        window.refresh();
        shots.push_back({name, window.grab().toImage()});
    }
};

void shootMainAndViewer(Forms& forms, Camera& camera)
{
    menu::MainFrm& mainFrm = forms.mainFrm();
    mainFrm.centre();
    mainFrm.show();
    mainFrm.activateWindow();
    camera.grab(mainFrm, QStringLiteral("main"));

    menu::ViewNfoFrm& viewer = forms.viewNfoFrm();
    for (int i = 0; i < mainFrm.List1.listCount(); ++i) {
        mainFrm.List1.setListIndex(i);
        camera.grab(mainFrm, QStringLiteral("main-title-%1").arg(i + 1));
        viewer.centre();
        viewer.show();
        camera.grab(viewer, QStringLiteral("viewer-%1").arg(i + 1));
        viewer.hide();
    }
    mainFrm.List1.setListIndex(0);
}

void shootBrowser(Forms& forms, Camera& camera)
{
    unpack::BrowseFrm& browser = forms.browseFrm();
    browser.centre();
    browser.show();
    camera.grab(browser, QStringLiteral("browser"));

    unpack::MakeDirFrm& makeDir = forms.makeDirFrm();
    makeDir.centre();
    makeDir.show();
    camera.grab(makeDir, QStringLiteral("new-folder"));
    makeDir.hide();
    browser.hide();
}

// The progress window as the run opens it, then half way through the archive `archivePath`.
void shootProgress(Forms& forms, const QString& archivePath, const QString& archiveName, Camera& camera)
{
    unpack::UnzipFrm& progress = forms.unzipFrm();
    progress.Picture3.setWidth(0);
    progress.Picture4.setWidth(0);
    progress.StatusLabel.setCaption(QStringLiteral("Please wait..."));
    progress.centre();
    progress.show();
    camera.grab(progress, QStringLiteral("progress-start"));
    QString record;
    if (!archiveName.isEmpty())
        record = halfWayRecord(archivePath);
    if (record.isEmpty())
        record = QStringLiteral("UNZIP|%1|1|FILE|2|1000|50|EXTRACTING||2000|1000|").arg(archiveName);
    progress.Text1.setText(record);
    progress.Timer1_Timer();
    camera.grab(progress, QStringLiteral("progress-half"));
    progress.hide();
}

} // namespace

QStringList renderDisc(const QString& disc, const QString& outFolder, QString& error)
{
    QStringList written;
    if (!QFileInfo(disc).isDir()) {
        error = QStringLiteral("%1: no such folder").arg(disc);
        return written;
    }
    if (!QDir().mkpath(outFolder)) {
        error = QStringLiteral("%1: cannot make the folder").arg(outFolder);
        return written;
    }
    MenuState state(disc);
    Forms& forms = state.forms();
    menu::MainFrm& mainFrm = forms.mainFrm();
    Camera camera;
    shootMainAndViewer(forms, camera);
    shootBrowser(forms, camera);

    QString firstArchive, firstProgram;
    for (int i = 0; i < mainFrm.List2.listCount(); ++i) {
        const QString package = mainFrm.List2.listItem(i);
        const bool archive = menu::isArchivePackage(state.baseFolder(), package);
        QString& slot = archive ? firstArchive : firstProgram;
        if (slot.isEmpty() && i < mainFrm.List1.listCount())
            slot = package;
    }
    shootProgress(forms, platform::resolvePath(state.baseFolder(), firstArchive), firstArchive, camera);

    if (!firstProgram.isEmpty()) {
        menu::InitFrm& message = forms.initFrm();
        message.showMessage(menu::executingText(mainFrm.Text1.text(), firstProgram));
        camera.grab(message, QStringLiteral("message"));
        message.hide();
    }
    mainFrm.hide();

    const QDir out(outFolder);
    for (const Shot& shot : camera.shots) {
        const QString path = out.filePath(shot.name + QStringLiteral(".png"));
        if (!shot.image.save(path, "PNG")) {
            error = QStringLiteral("%1: cannot write the picture").arg(path);
            return written;
        }
        written << path;
    }
    const QString sheet = out.filePath(QStringLiteral("contact-sheet.png"));
    if (!contactSheet(camera.shots).save(sheet, "PNG")) {
        error = QStringLiteral("%1: cannot write the picture").arg(sheet);
        return written;
    }
    written << sheet;
    return written;
}

} // namespace tavimo::check
