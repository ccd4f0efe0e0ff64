// The main window's commands: the catalogue read of the load step, selection, info, action and
// exit.
#include "menu/catalogue.h"
#include "menu/initfrm.h"
#include "menu/mainfrm.h"
#include "menu/viewnfofrm.h"
#include "music/backgroundmusic.h"
#include "platform/budgets.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/pictures.h"
#include "platform/programs.h"
#include "platform/text.h"
#include "platform/textfit.h"
#include "skin/formdirectory.h"

#include <QFile>

#include <algorithm>

namespace tavimo::menu {

namespace {

// Reads at most platform::kMaxInfoBytes; `size` is the whole file's. False with the system's reason.
bool readInfoFile(const QString& path, QByteArray& bytes, qint64& size, QString& error)
{
    QFile file(path);
    if (!platform::openForReading(file, error))
        return false;
    bytes = file.read(platform::kMaxInfoBytes);
    if (file.error() != QFileDevice::NoError) {
        error = file.errorString();
        return false;
    }
    size = std::max<qint64>(file.size(), bytes.size());
    return true;
}

} // namespace

void MainFrm::readCatalogue()
{
    const QString path = platform::resolvePath(m_forms.services().currentFolder, QString::fromLatin1(kCatalogueFile));
    CatalogueLists lists;
    QString error;
    if (!readCatalogueFile(path, lists, error)) {
        // Nothing is shown yet and the menu has nothing to offer: say so and end. The music
        // that the load step started ends with the program.
        platform::dialogs().critical(error, QString::fromLatin1(kCatalogueErrorText));
        platform::dialogs().endProgram(1);
    }
    // One call per list: a large catalogue must not pay for an item-by-item insertion.
    List2.addItems(lists.packages);
    List3.addItems(lists.infos);
    List4.addItems(lists.pictures);
    // A title is one line of the list: one of megabytes would be laid out at every paint.
    for (QString& title : lists.titles) {
        if (title.size() > platform::kMaxListItemChars)
            title = platform::elideMiddle(title, platform::kMaxListItemChars);
    }
    List1.addItems(lists.titles);
    // A list view gives itself a current item when it first takes the focus unless one was
    // set explicitly; setting "none" keeps the first title from being selected by the focus
    // alone when the main window is shown. Only the user selects a title.
    List1.QAbstractItemView::setCurrentIndex(QModelIndex());
}

void MainFrm::selectionStep()
{
    const int index = List1.listIndex();
    List2.setListIndex(index);
    List3.setListIndex(index);
    List4.setListIndex(index);

    const QString folder = baseFolder();
    const bool archive = isArchivePackage(folder, packageFile());
    UnpackLabel.setCaption(archive ? UnpackButTxt.text() : SetupButTxt.text());

    // An info or picture file that cannot be read is reported and left empty; the menu goes on,
    // since the other packages of the disc may well be fine.
    ViewNfoFrm& viewer = m_forms.as<ViewNfoFrm>(FormId::ViewNfoFrm);
    const QString infoPath = platform::resolvePath(folder, List3.currentText());
    QByteArray bytes;
    qint64 infoSize = 0;
    QString error;
    if (readInfoFile(infoPath, bytes, infoSize, error)) {
        QString text = platform::decodeInfoText(bytes);
        if (infoSize > bytes.size())
            text += QStringLiteral("\n\n[Only the first %1 bytes of this %2-byte file are shown.]")
                        .arg(bytes.size())
                        .arg(infoSize);
        viewer.Text1.setText(text);
    } else {
        viewer.Text1.setText(QString());
        platform::dialogs().critical(platform::nameAsText(error), infoErrorText(infoPath, error));
    }

    const QString picturePath = platform::resolvePath(folder, List4.currentText());
    error.clear();
    const QPixmap picture = platform::loadPicture(picturePath, error);
    if (!picture.isNull()) {
        Picture1.setPicture(picture);
    } else {
        Picture1.clearPicture();
        platform::dialogs().critical(platform::nameAsText(error), pictureErrorText(picturePath, error));
    }
}

void MainFrm::infoCommand()
{
    if (!idle())
        return;
    m_forms.form(FormId::ViewNfoFrm).showModal();
}

void MainFrm::actionCommand()
{
    if (!idle())
        return;
    if (noSelection()) {
        ResetHighlights();
        return;
    }
    if (UnpackLabel[0].caption() != SetupButTxt.text()) {
        m_forms.form(FormId::BrowseFrm).showModal();
        return;
    }

    const QString folder = baseFolder();
    const QString package = packageFile();
    m_forms.as<InitFrm>(FormId::InitFrm).showMessage(executingText(folder, package));

    // Started without a shell: blanks and shell characters in the name are just characters.
    QString error;
    if (!platform::programLauncher().start(packagePath(folder, package), m_forms.services().currentFolder, error))
        platform::dialogs().critical(
            platform::nameAsText(error),
            platform::startFailureText(platform::nameAsText(error), platform::nameAsText(package)));
}

void MainFrm::exitCommand()
{
    if (!idle())
        return;
    m_forms.abortExtraction();
    m_music->stop();
    platform::dialogs().endProgram(0);
}

} // namespace tavimo::menu
