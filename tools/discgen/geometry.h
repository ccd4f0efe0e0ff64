// Where everything sits on the sample disc's six windows, in pixels. The artwork draws its frames
// and panels around these places and the skin file moves the controls onto them, so the two can
// never drift apart. The skin file speaks twips: 15 to the pixel.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace tavimo::discgen::geometry {

constexpr int kTwipsPerPixel = 15;
constexpr int twips(int pixels)
{
    return pixels * kTwipsPerPixel;
}

// Buttons. Every button image is 36 pixels high; its caption label starts after the icon and is
// placed so that 10-point text sits in the middle of the image.
constexpr int kButtonHeight = 36;
constexpr QSize kMainButton{180, kButtonHeight};   // EXIT, INFO, UNPACK
constexpr QSize kSmallButton{120, kButtonHeight};  // OK, CANCEL
constexpr QSize kFolderButton{160, kButtonHeight}; // MAKEDIR
constexpr int kCaptionHeight = 24;
constexpr QPoint kMainCaptionOffset{44, 10};
constexpr QPoint kSmallCaptionOffset{38, 10};
constexpr int kMainCaptionWidth = 128;
constexpr int kSmallCaptionWidth = 76;
constexpr int kFolderCaptionWidth = 116;
// Buttons stand on a flat strip of one colour in every window, so their rounded corners blend in.
constexpr int kCornerRadius = 8;

// Every window's title stands at the same place.
constexpr QPoint kTitle{20, 14};
constexpr int kHeaderHeight = 44;

// Main window.
constexpr QSize kMainSize{640, 440};
constexpr QPoint kMainTitle{24, 14};
constexpr QRect kMainList{24, 62, 300, 292};
constexpr QRect kMainPicture{340, 62, 276, 207};
constexpr QRect kMainLogo{340, 282, 276, 72};
constexpr int kMainFooterTop = 368;
constexpr QPoint kInfoButton{24, 384};
constexpr QPoint kUnpackButton{228, 384};
constexpr QPoint kExitButton{436, 384};

// Package pictures fill the main window's picture box exactly.
constexpr QSize kPictureSize = kMainPicture.size();

// Info viewer.
constexpr QSize kViewerSize{600, 460};
constexpr QRect kViewerText{20, 52, 560, 344};
constexpr int kViewerFooterTop = 402;
constexpr QPoint kViewerOk{460, 412};

// Folder browser. The drive list keeps its own height (21 pixels).
constexpr QSize kBrowserSize{520, 404};
constexpr QRect kBrowserDrive{20, 52, 300, 21};
constexpr QRect kBrowserDir{20, 84, 300, 212};
constexpr QRect kBrowserSidePanel{332, 76, 176, 228};
constexpr QPoint kBrowserMakeDir{340, 84};
constexpr QPoint kBrowserPath{20, 312};
constexpr int kBrowserFooterTop = 344;
constexpr QPoint kBrowserOk{252, 356};
constexpr QPoint kBrowserCancel{380, 356};

// New-folder window.
constexpr QSize kMakeDirSize{420, 176};
constexpr QRect kMakeDirText{24, 60, 372, 26};
constexpr int kMakeDirFooterTop = 108;
constexpr QPoint kMakeDirOk{148, 124};
constexpr QPoint kMakeDirCancel{276, 124};

// Progress window.
constexpr QSize kUnzipSize{560, 188};
constexpr QPoint kUnzipStatus{20, 50};
constexpr QSize kProgressSize{520, 16};
constexpr QPoint kUnzipBar1{20, 84};
constexpr QPoint kUnzipBar2{20, 110};
constexpr int kUnzipFooterTop = 136;
constexpr QPoint kUnzipCancel{420, 144};

// Message window. Its text labels keep their own lefts and widths, which centre the text on
// x = 180, so the window is 360 wide.
constexpr QSize kMessageSize{360, 64};
constexpr int kMessageTextTop = 22;

} // namespace tavimo::discgen::geometry
