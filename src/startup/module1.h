// The start-up procedure: turns the program folder and its data folder into a styled, shown
// main window.
#pragma once

#include "startup/forms.h"

#include <span>

namespace tavimo::startup {

// One bitmap load of start-up: the file, relative to the current folder, and its target. An
// empty control name means the window's background.
struct BitmapLoad {
    const char* file;
    FormId form;
    const char* control;
};

// The 30 loads, in the order they happen.
std::span<const BitmapLoad> bitmapLoads();

// Runs start-up on `forms`: the main window's load step (music, catalogue), the base folder, the
// bitmaps, the skin file, then shows the main window. Failures end the program through the
// dialog seam.
void Main(Forms& forms);

} // namespace tavimo::startup
