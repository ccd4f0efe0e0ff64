// What the run says when an archive or an entry cannot be unpacked, and which compression methods
// libarchive decodes itself: texts and tables that both passes share.
#pragma once

#include <QString>

#include <string>

struct archive;

namespace tavimo::unziplib {

// The methods libarchive decodes itself (99 is AES encryption, reported as such).
bool libarchiveDecodes(int method);

// The method of the current entry from libarchive's format name, "ZIP 2.0 (deflation)", for an
// archive read without its directory; -1 when it names none.
int methodFromFormatName(const char* format);

// "uses the compression method X, which this menu cannot unpack".
QString unsupportedMethod(int method);

// "the entry is damaged (why)", for an entry whose data is not what the archive says it is.
QString damagedEntry(const QString& why);

// The words for data whose CRC-32 is not the one the archive gives.
QString checksumMismatch();

// The words for what libarchive's message says of an entry's data, for "the entry is damaged (…)";
// the library's own text only where no plain words fit, and after them.
QString dataDamage(archive* reader);

// Whether the first local header says its entry is encrypted (strongOnly: strongly, or with the
// header's values masked, as where the directory itself is encrypted).
bool firstHeaderEncrypted(const std::string& path, bool strongOnly = false);

// Why libarchive could not read an entry's header, read by the directory or (streaming) by the
// local headers.
QString headerDamage(archive* reader, const std::string& archivePath, bool streaming);

} // namespace tavimo::unziplib
