// The main window's commands: the catalogue read of the load step, selection, info, action and
// exit.
#include "menu/catalogue.h"
#include "menu/initfrm.h"
#include "menu/mainfrm.h"
#include "menu/viewnfofrm.h"
#include "music/backgroundmusic.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/pictures.h"
#include "platform/textfit.h"
#include "platform/programs.h"
#include "platform/text.h"
#include "startup/forms.h"
#include "unpack/browsefrm.h"
#include "unpack/unzipapi.h"

#include <QFile>

#include <algorithm>

namespace tavimo::menu {

namespace {

// Info texts are notes of a few kilobytes. Selecting a title loads its text into the viewer, and
// the viewer lays out about a megabyte a second where a text has no line ends, so a far larger
// file would freeze the menu at every selection (and at gigabytes exhaust memory): only its
// beginning is shown.
constexpr qint64 kMaxInfoBytes = qint64(1) << 20;

// Reads at most kMaxInfoBytes; `size` is the whole file's. False with the system's reason.
bool readInfoFile(const QString& path, QByteArray& bytes, qint64& size, QString& error)
{
    QFile file(path);
    if (!platform::openForReading(file, error))
        return false;
    bytes = file.read(kMaxInfoBytes);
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
    const QString path =
        platform::resolvePath(m_forms.services().currentFolder, QString::fromLatin1(kCatalogueFile));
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

    const QString baseFolder = Text1.text();
    // Upper case maps each character on its own to one or more, so the last three of the whole
    // name in upper case come from its last few characters: a name of megabytes costs nothing.
    const bool archive = (baseFolder + List2.currentText()).right(4).toUpper().right(3) == QLatin1String("ZIP");
    UnpackLabel.setCaption(archive ? UnpackButTxt.text() : SetupButTxt.text());

    // An info or picture file that cannot be read is reported and left empty; the menu goes on,
    // since the other packages of the disc may well be fine.
    ViewNfoFrm& viewer = m_forms.viewNfoFrm();
    const QString infoPath = platform::resolvePath(baseFolder, List3.currentText());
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
        platform::dialogs().critical(platform::nameAsText(error), QStringLiteral("Can't read the info file %1: %2")
                                                                       .arg(platform::nameAsText(infoPath), platform::nameAsText(error)));
    }

    const QString picturePath = platform::resolvePath(baseFolder, List4.currentText());
    error.clear();
    const QPixmap picture = platform::loadPicture(picturePath, error);
    if (!picture.isNull()) {
        Picture1.setPicture(picture);
    } else {
        Picture1.clearPicture();
        platform::dialogs().critical(platform::nameAsText(error),
                                     QStringLiteral("Can't load the picture file %1: %2")
                                         .arg(platform::nameAsText(picturePath), platform::nameAsText(error)));
    }
}

void MainFrm::infoCommand()
{
    if (!idle())
        return;
    m_forms.viewNfoFrm().showModal();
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
        m_forms.browseFrm().showModal();
        return;
    }

    const QString baseFolder = Text1.text();
    const QString package = List2.currentText();
    m_forms.initFrm().showMessage(QStringLiteral("Executing ") + platform::nameAsText(baseFolder + package));

    // Started without a shell: blanks and shell characters in the name are just characters.
    QString error;
    if (!platform::programLauncher().start(platform::resolvePath(baseFolder, package),
                                           m_forms.services().currentFolder, error))
        platform::dialogs().critical(platform::nameAsText(error),
                                     platform::startFailureText(platform::nameAsText(error), platform::nameAsText(package)));
}

void MainFrm::exitCommand()
{
    if (!idle())
        return;
    m_forms.services().unzip->addUNZIP_Abort(-1);
    m_music->stop();
    platform::dialogs().endProgram(0);
}

} // namespace tavimo::menu
