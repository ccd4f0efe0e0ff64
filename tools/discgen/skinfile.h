// The sample disc's MENUSKIN.INI: every key of the skin reader, grouped by window, with values
// that put the controls onto the places the artwork was drawn for.
#pragma once

#include <QByteArray>

namespace tavimo::discgen {

// The file's bytes, UTF-8 with CR LF line ends.
QByteArray sampleSkin();

} // namespace tavimo::discgen
