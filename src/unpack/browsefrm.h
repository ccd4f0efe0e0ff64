// The target-folder browser: a drive list, a folder list and the chosen folder's path.
#pragma once

#include "windowkit/skinwindow.h"

namespace tavimo {
class FormDirectory;
}

namespace tavimo::unpack {

using windowkit::Image;
using windowkit::LabelPair;

class BrowseFrm final : public windowkit::SkinWindow {
    Q_OBJECT
public:
    BrowseFrm(FormDirectory& forms, QWidget* owner);

    // Load step: the system drive and its root folder.
    void Form_Load();

    // clang-format off
    windowkit::DirList&   Dir1   = get<windowkit::DirList>("Dir1");
    windowkit::DriveList& Drive1 = get<windowkit::DriveList>("Drive1");
    LabelPair DirPathLabel = pair("DirPathLabel"); // the chosen folder
    LabelPair Makedirlabel = pair("Makedirlabel");
    Image&    Makedir2     = get<Image>("Makedir2");
    Image&    MakeDir1     = get<Image>("MakeDir1");
    LabelPair Cancellabel  = pair("Cancellabel");
    LabelPair Oklabel      = pair("Oklabel");
    Image&    Cancel2      = get<Image>("Cancel2");
    Image&    Cancel1      = get<Image>("Cancel1");
    Image&    Ok2          = get<Image>("Ok2");
    Image&    Ok1          = get<Image>("Ok1");
    LabelPair Titlebar     = pair("Titlebar");
    // clang-format on

    void Drive1_Change();
    void Dir1_Change();

    void Form_MouseMove();
    void DirPathLabel_MouseMove(int index);
    void Ok1_MouseMove();
    void Oklabel_MouseMove(int index);
    void Cancel1_MouseMove();
    void Cancellabel_MouseMove(int index);
    void MakeDir1_MouseMove();
    void Makedirlabel_MouseMove(int index);
    void Makedir2_MouseMove();
    void Ok2_Click();
    void Oklabel_Click(int index);
    void Cancel2_Click();
    void Cancellabel_Click(int index);
    void Makedir2_Click();
    void Makedirlabel_Click(int index);

    // The commands behind the buttons.
    void okCommand();     // the extraction run
    void cancelCommand(); // hide the browser
    void newFolderCommand();

    // Shows the directory list's path as the chosen folder, ending in one separator.
    void showFolder();
    // True while the path labels hold a drive's error instead of a folder.
    bool driveError() const;

private:
    void highlight(Image& image) { windowkit::showHighlight(image, {&Ok2, &Cancel2, &Makedir2}); }

    FormDirectory& m_forms;
};

// What the menu says when the chosen package's archive is not there once the folder is chosen;
// the name is shown as text.
QString missingArchiveText(const QString& archivePath);

} // namespace tavimo::unpack
