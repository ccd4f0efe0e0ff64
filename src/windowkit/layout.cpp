// The design-time values of every window, one row a control, in each window's own order.
#include "windowkit/layout.h"

#include "windowkit/units.h"

namespace tavimo::windowkit {

namespace {

using K = ControlKind;
constexpr std::int32_t HL = kHighlightText;
constexpr std::int32_t Grey = 0xE0E0E0;
constexpr std::int32_t Black = 0x000000;
constexpr std::int32_t White = 0xFFFFFF;
constexpr std::int32_t DarkGreen = 0x008000;

// clang-format off
const ControlRow kMainFrm[] = {
    {"Text1",         -1, K::TextBox,    5640,  240, 3975,  285, false, "Text1"},
    {"List4",         -1, K::ListBox,    2640, 1560,  855, 2595, false},
    {"List3",         -1, K::ListBox,    1920, 1560,  735, 2595, false},
    {"List2",         -1, K::ListBox,    1320, 1560,  615, 2595, false},
    {"UnpackButTxt",  -1, K::TextBox,    6840,  240,  975,  285, false, "Text3"},
    {"SetupButTxt",   -1, K::TextBox,    5640,  240, 1095,  285, false, "Text2"},
    {"Picture1",      -1, K::PictureBox, 5040, 1320, 1935, 2295, true},
    {"List1",         -1, K::ListBox,     240,  720, 3255, 2760, true},
    {"UnpackLabel",    0, K::Label,      7080, 5520, 2295,  375, true,  "UnpackLabel(0)"},
    {"UnpackLabel",    1, K::Label,      7080, 6000, 2295,  375, true,  "UnpackLabel(1)"},
    {"Unpack2",       -1, K::Image,      2640, 5280,  255,  255, false},
    {"Unpack1",       -1, K::Image,      2640, 4920,  255,  255, true},
    {"InfoLabel",      0, K::Label,      5160, 5400, 2535,  375, true,  "Infolabel(0)", HL},
    {"InfoLabel",      1, K::Label,      5160, 5640, 2535,  375, true,  "Infolabel(1)"},
    {"Exitlabel",      0, K::Label,      5160, 5880, 1095,  375, true,  "Exitlabel(0)", Grey},
    {"Exitlabel",      1, K::Label,      5160, 6120, 1455,  375, true,  "Exitlabel(1)", Black},
    {"Info2",         -1, K::Image,      2280, 5280,  255,  255, false},
    {"Info1",         -1, K::Image,      2280, 4920,  255,  255, true},
    {"Exit2",         -1, K::Image,      1920, 4920,  270,  270, false},
    {"Exit1",         -1, K::Image,      1920, 5280,  270,  270, true},
    {"Titlebar",       0, K::Label,       120,  240, 9015,  375, true,  "Titlebar(0)", HL},
    {"Titlebar",       1, K::Label,       120,  480, 9120,  375, true,  "Tiltebar(1)"},
};

const ControlRow kInitFrm[] = {
    {"Label1", 0, K::Label, -120, 120, 5655, 255, true, "Please wait...", {}, {}, true, true},
    {"Label1", 1, K::Label,   15,   0, 5415, 255, true, "Please wait...", {}, {}, true, true},
};

const ControlRow kViewNfoFrm[] = {
    {"Text1",    -1, K::MultiLineTextBox, 2160, 1560, 1005,  975, true, "Text1\n", {}, {}, false, false, "Terminal", 9},
    {"Oklabel",   0, K::Label,            3840, 3600, 2535,  375, true, "OkLabel", HL},
    {"Oklabel",   1, K::Label,            3840, 3840, 2535,  375, true, "OkLabel"},
    {"Titlebar",  0, K::Label,             240, 5160, 6975,  375, true, "#", HL},
    {"Titlebar",  1, K::Label,             240, 5400, 6960,  375, true, "#"},
    {"Ok2",      -1, K::Image,            2760, 3600,  375,  375, false},
    {"Ok1",      -1, K::Image,            3240, 3600,  375,  375, true},
};

const ControlRow kBrowseFrm[] = {
    {"Dir1",         -1, K::DirList,   240, 1080, 1335, 1215, true},
    {"Drive1",       -1, K::DriveList, 240,  600, 1335,  315, true},
    {"DirPathLabel",  0, K::Label,    1680, 2040, 7455,  375, true, "DirPathLabel(0)"},
    {"DirPathLabel",  1, K::Label,    1680, 1680, 7455,  375, true, "DirPathlabel(1)"},
    {"Makedirlabel",  0, K::Label,    3240, 2640, 1335,  375, true, "Makedirlabel(0)"},
    {"Makedirlabel",  1, K::Label,    1320, 2640, 1335,  375, true, "Makedirlabel(1)"},
    {"Makedir2",     -1, K::Image,    3960, 4080,  375,  375, false},
    {"MakeDir1",     -1, K::Image,     480, 4080,  375,  375, true},
    {"Cancellabel",   0, K::Label,    1200, 5040,  615,  375, true, "#", Grey},
    {"Cancellabel",   1, K::Label,    2760, 5040, 1455,  375, true, "#", Black},
    {"Oklabel",       0, K::Label,    4080, 4560, 2535,  255, true, "OkLabel", HL},
    {"Oklabel",       1, K::Label,    1200, 4560, 2535,  375, true, "OkLabel"},
    {"Cancel2",      -1, K::Image,     600, 5040,  270,  270, false},
    {"Cancel1",      -1, K::Image,     240, 5040,  270,  270, true},
    {"Ok2",          -1, K::Image,     720, 4560,  375,  375, false},
    {"Ok1",          -1, K::Image,     240, 4560,  375,  375, true},
    {"Titlebar",      0, K::Label,     240, 3480, 6975,  375, true, "#", HL},
    {"Titlebar",      1, K::Label,     240, 3240, 6960,  375, true, "#"},
};

const ControlRow kMakeDirFrm[] = {
    {"Text1",       -1, K::TextBox,  370,  630, 3215,  280, true, "", {}, DarkGreen, false},
    {"Oklabel",      0, K::Label,   4440,  600, 2535,  375, true, "OkLabel", HL},
    {"Cancellabel",  0, K::Label,    120, 1680,  615,  375, true, "#", Grey},
    {"Titlebar",     0, K::Label,    120, 1200, 6975,  375, true, "#", HL},
    {"Titlebar",     1, K::Label,    120, 1440, 6960,  375, true, "#"},
    {"Cancellabel",  1, K::Label,    120, 1920, 1455,  375, true, "#", Black},
    {"Oklabel",      1, K::Label,   3960, 1920, 2535,  375, true, "OkLabel"},
    {"Cancel2",     -1, K::Image,    120, 2520,  270,  270, false},
    {"Cancel1",     -1, K::Image,   1920, 2640,  270,  270, true},
    {"Ok2",         -1, K::Image,   4080,  960,  375,  375, false},
    {"Ok1",         -1, K::Image,   3960,  600,  375,  375, true},
};

const ControlRow kUnzipFrm[] = {
    {"Picture4",    -1, K::AutoPictureBox,  480, 1560, 4980, 225, true},
    {"Picture3",    -1, K::AutoPictureBox,  720,  600, 5340, 225, true},
    {"Picture2",    -1, K::AutoPictureBox,  360, 1320, 4500, 225, true},
    {"Picture1",    -1, K::AutoPictureBox,  360,  960, 5340, 225, true},
    {"Timer1",      -1, K::Timer,             0,    0,    0,   0, true},
    {"Text2",       -1, K::TextBox,        1080, 2160,  855, 285, false, "Text2"},
    {"Text1",       -1, K::TextBox,         240, 2160,  735, 285, false, "Text1"},
    {"StatusLabel",  0, K::Label,           360,  600, 8055, 375, true, "#", White},
    {"Cancellabel",  0, K::Label,          4080, 1920, 1455, 375, true, "#", Grey},
    {"Titlebar",     0, K::Label,           120,  120, 8415, 375, true, "#", HL},
    {"Cancellabel",  1, K::Label,          4095, 1935, 1680, 360, true, "#", Black},
    {"Titlebar",     1, K::Label,           135,  135, 8400, 360, true, "#"},
    {"StatusLabel",  1, K::Label,           375,  615, 8040, 480, true, "#", Black},
    {"Cancel2",     -1, K::Image,          3720, 1920,  270, 270, false},
    {"Cancel1",     -1, K::Image,          3720, 1920,  270, 270, true},
};
// clang-format on

} // namespace

const WindowLayout& mainFrmLayout()
{
    static const WindowLayout layout{"MainFrm", 10095, 6870, "Tavimo", true, Placement::CentreScreen, kMainFrm};
    return layout;
}

const WindowLayout& initFrmLayout()
{
    static const WindowLayout layout{"InitFrm", 6780, 1485, "", false, Placement::CentreScreen, kInitFrm};
    return layout;
}

const WindowLayout& viewNfoFrmLayout()
{
    static const WindowLayout layout{"ViewNfoFrm", 9645, 7395, "", false, Placement::CentreOwner, kViewNfoFrm};
    return layout;
}

const WindowLayout& browseFrmLayout()
{
    static const WindowLayout layout{"BrowseFrm", 7200, 5520, "", false, Placement::CentreOwner, kBrowseFrm};
    return layout;
}

const WindowLayout& makeDirFrmLayout()
{
    static const WindowLayout layout{"MakeDirFrm", 7350, 3225, "", false, Placement::CentreOwner, kMakeDirFrm};
    return layout;
}

const WindowLayout& unzipFrmLayout()
{
    static const WindowLayout layout{"UnzipFrm", 8760, 2565, "", false, Placement::CentreScreen, kUnzipFrm};
    return layout;
}

} // namespace tavimo::windowkit
