// Texts from the medium fitted to what a box or a label can show. A name or a line on a disc can
// be of any length; cut before any layout, it costs the same to show whatever the medium holds.
#pragma once

#include <QString>
#include <QStringView>

namespace tavimo::platform {

// Characters of one line of a message box, and lines of one box.
inline constexpr qsizetype kMaxBoxLineChars = 600;
inline constexpr qsizetype kMaxBoxLines = 30;
// Characters of one text from the medium shown in a list or a label.
inline constexpr qsizetype kMaxLabelChars = 512;
// Characters of one item of a list: a list shows the start of a line and elides it at each
// paint, which costs time in the whole item.
inline constexpr qsizetype kMaxListItemChars = 2048;

// `text` with its middle replaced by "…" so that at most `maxChars` characters remain (a
// surrogate pair is never cut, so one fewer may remain); the beginning and the end, where names
// start and reasons stand, are kept. Costs time in the size of the result only.
QString elideMiddle(QStringView text, qsizetype maxChars);

// A text for a message box: each line cut in the middle to kMaxBoxLineChars, and the lines in
// the middle dropped beyond kMaxBoxLines (one "…" line stands for them). Costs one pass over
// the text.
QString boxText(QStringView text);

} // namespace tavimo::platform
