// The frame that shows which control has the keyboard's focus.
#pragma once

class QWidget;

namespace tavimo::windowkit {

// A frame over `window`'s controls, hidden until placed.
QWidget* makeFocusFrame(QWidget* window);

} // namespace tavimo::windowkit
