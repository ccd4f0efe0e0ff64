// The program's character type. Archive names are UTF-8 or are made UTF-8 (entryname.h), and the
// files they name are written under those names; a user's locale without UTF-8 ("C", or a legacy
// code page) must not make them unreadable.
#pragma once

namespace tavimo::unziplib {

// Keeps the user's LC_CTYPE when it is UTF-8; otherwise sets a UTF-8 one (C.UTF-8, else the first
// UTF-8 locale of a few common ones). Returns whether LC_CTYPE is UTF-8 afterwards. Call it at
// start-up, before other threads run: setlocale is process-wide.
bool useUtf8CharacterType();

} // namespace tavimo::unziplib
