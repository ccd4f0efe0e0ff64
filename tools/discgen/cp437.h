// Encodes text into code page 437, the OEM character set that info files are written in, so the
// generator can write its box-drawing art as readable text in the source.
#pragma once

#include <QByteArray>
#include <QString>

namespace tavimo::discgen {

// Every character must exist in CP437; throws std::runtime_error naming the first one that does
// not. Line ends are written as CR LF, as on the discs the menu was made for.
QByteArray toCp437(const QString& text);

} // namespace tavimo::discgen
