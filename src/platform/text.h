// Decoding the 8-bit text files of a disc.
#pragma once

#include <QByteArray>
#include <QCollator>
#include <QFile>
#include <QString>
#include <QStringList>

namespace tavimo::platform {

// Skin and catalogue files: UTF-8 when the bytes are valid UTF-8 (a leading byte-order mark is
// dropped), else Windows-1252.
QString decodeDiscText(const QByteArray& bytes);

// Info files: UTF-8 when they start with a UTF-8 byte-order mark or, without one, when they are
// valid UTF-8 that is not plain ASCII; else CP437, the OEM character set.
QString decodeInfoText(const QByteArray& bytes);

// Whether bytes without a mark hold at least one multi-byte UTF-8 sequence and nothing that is
// not UTF-8 (over-long forms and surrogates are not). Plain ASCII reads the same either way
// except for its control codes, which CP437 shows as pictures; box-drawing art of old discs is
// never valid UTF-8. A sequence cut off by the end of the bytes (an info text is read only up to
// a limit) does not count against them.
bool readsAsUtf8(const QByteArray& bytes);

// A name from the medium (a file, a folder, an archive's entry, a reason that quotes one) as it
// is put into a box, a label or a status line: shown as text, never as layout. Control characters,
// bidirectional and other format controls and line or paragraph separators are written as
// visible escapes ("\u202E", "\u000A"), so that a name cannot reverse the sentence around it or
// add lines to a box.
QString nameAsText(const QString& name);

// Splits text into lines; a line ends at CR, CR LF or LF, and the end of the text ends the last
// line (a final line end does not add an empty line).
QStringList splitLines(const QString& text);

// Opens a disc file for reading. A name that leads to something other than a regular file or a
// folder (a FIFO, a device, a socket) is refused: opening one would block the menu or read for
// ever. On failure returns false and sets `error` to the reason.
bool openForReading(QFile& file, QString& error);

// Reads a whole file; on failure returns false and sets `error` to the system's reason.
bool readWholeFile(const QString& path, QByteArray& bytes, QString& error);

// Sorts names as people read them (folder and drive lists): by the locale's collation, with runs
// of digits in the order of their values ("Disc 2" before "Disc 10"), and case ignored when
// `caseSensitivity` says so.
void sortNames(QStringList& names, Qt::CaseSensitivity caseSensitivity);

// The order sortNames gives where Qt's collation is the C library's (a Qt without ICU, as a disc
// carries), which knows neither digit runs nor case folding: digit runs compared by value here,
// the text between them by `collator`, folded first when case does not count.
bool precedesByName(const QString& a, const QString& b, const QCollator& collator, Qt::CaseSensitivity caseSensitivity);

} // namespace tavimo::platform
