#!/usr/bin/env bash
# The reference renderer of the end-to-end cases (tests/e2e/tools/textref.cpp) as the Windows
# program it is built as here, under Wine, with the disc's fonts added as the menu adds them.
# Its file arguments are the cases' Linux paths, which Wine reads on drive Z:, the root.
exec env QT_QPA_PLATFORM=windows /usr/lib/wine/wine64 "${TAVIMO_WINE_TEXTREF:?the Windows reference renderer}" \
    --fonts "${TAVIMO_DISC:?}/MENUDATA/FONTS" "$@"
