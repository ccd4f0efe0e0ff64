// The skin keys for authors: the key table of the skin reader as a Markdown table, with each
// key's window, what it sets, its unit and the design-time value it replaces.
#pragma once

#include "startup/forms.h"
#include "windowkit/layout.h"

#include <QString>

namespace tavimo::check {

// The table, one row a key in the reader's order, ending in a line end.
QString skinKeyTable();

// The design-time layout of window `id`: what a skin key of that window replaces.
const windowkit::WindowLayout& layoutOf(FormId id);

} // namespace tavimo::check
