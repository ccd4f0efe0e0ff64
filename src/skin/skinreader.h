// The skin reader: applies one line of the skin file through the key table.
#pragma once

#include <QString>

namespace tavimo {
class Forms;
}

namespace tavimo::skin {

// A value that cannot be converted to what its key needs. Start-up turns it into the fatal
// message that names the file, the line number and the line.
struct SkinValueError {
    QString reason;
};

// Applies the key that `line` (without its line end) matches, if any, to that key's targets, in
// the key's order. Throws SkinValueError when the value cannot be converted.
void ApplySkinLine(Forms& forms, const QString& line);

} // namespace tavimo::skin
