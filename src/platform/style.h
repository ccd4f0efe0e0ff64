// The widget style the skin's controls are drawn in.
#pragma once

namespace tavimo::platform {

// Makes the application draw its controls (lists, drive list, scroll bars) in the style the
// skins are made for: Qt's own Fusion style, which takes the skin's colours everywhere. Linux
// draws in it already; Windows' native style would paint the drive list in the system's colours.
// Call once the application object exists.
void useSkinStyle();

} // namespace tavimo::platform
