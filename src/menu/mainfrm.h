// The main window: the list of package titles, the package picture and three hover buttons.
#pragma once

#include "windowkit/skinwindow.h"

#include <memory>

namespace tavimo {
class FormDirectory;
namespace music {
class BackgroundMusic;
}
} // namespace tavimo

namespace tavimo::menu {

using windowkit::Image;
using windowkit::LabelPair;
using windowkit::ListBox;
using windowkit::PictureBox;
using windowkit::TextBox;

class MainFrm final : public windowkit::SkinWindow {
    Q_OBJECT
public:
    explicit MainFrm(FormDirectory& forms);
    ~MainFrm() override;

    // Load step: starts the music, then reads the catalogue.
    void Form_Load();

    // clang-format off
    TextBox&    Text1        = get<TextBox>("Text1");        // base folder
    ListBox&    List4        = get<ListBox>("List4");        // picture files
    ListBox&    List3        = get<ListBox>("List3");        // info files
    ListBox&    List2        = get<ListBox>("List2");        // package files
    TextBox&    UnpackButTxt = get<TextBox>("UnpackButTxt"); // unpack caption
    TextBox&    SetupButTxt  = get<TextBox>("SetupButTxt");  // setup caption
    PictureBox& Picture1     = get<PictureBox>("Picture1");
    ListBox&    List1        = get<ListBox>("List1");        // titles
    LabelPair   UnpackLabel  = pair("UnpackLabel");
    Image&      Unpack2      = get<Image>("Unpack2");
    Image&      Unpack1      = get<Image>("Unpack1");
    LabelPair   InfoLabel    = pair("InfoLabel");
    LabelPair   Exitlabel    = pair("Exitlabel");
    Image&      Info2        = get<Image>("Info2");
    Image&      Info1        = get<Image>("Info1");
    Image&      Exit2        = get<Image>("Exit2");
    Image&      Exit1        = get<Image>("Exit1");
    LabelPair   Titlebar     = pair("Titlebar");
    // clang-format on

    // Hides the three highlighted images, each only if it is visible.
    void ResetHighlights();

    // Pointer handlers; a label pair's handler serves both labels.
    void Form_MouseMove();
    void List1_MouseMove();
    void Exit1_MouseMove();
    void Exitlabel_MouseMove(int index);
    void Info1_MouseMove();
    void InfoLabel_MouseMove(int index);
    void Unpack1_MouseMove();
    void UnpackLabel_MouseMove(int index);
    void Exit2_Click();
    void Exitlabel_Click(int index);
    void Info2_Click();
    void InfoLabel_Click(int index);
    void Unpack2_Click();
    void UnpackLabel_Click(int index);
    void List1_Click();
    void Form_QueryUnload();

    // The commands behind the buttons.
    void selectionStep();
    void infoCommand();
    void actionCommand();
    void exitCommand();

    // Fills the four lists from the catalogue; ends the program when it cannot be read.
    void readCatalogue();

    music::BackgroundMusic& music() { return *m_music; }

    // The folder the packages are found under (Text1), and the selected title's package file
    // relative to it (List2).
    QString baseFolder() const { return Text1.text(); }
    QString packageFile() const { return List2.currentText(); }

private:
    bool idle() const;
    bool noSelection() const { return List1.listIndex() == -1; }
    // Shows `image` and hides the other images of the highlight set.
    void highlight(Image& image);

    FormDirectory& m_forms;
    std::unique_ptr<music::BackgroundMusic> m_music;
};

} // namespace tavimo::menu
