// Pictures of what the menu shows on a disc, drawn by the menu's own windows off screen.
#pragma once

#include <QString>
#include <QStringList>

namespace tavimo::check {

// Writes PNG files into `outFolder` (made when missing): the main window with no title selected
// and with each title selected, the info viewer for each title, the folder browser, the
// new-folder window, the progress window at the start of a run and half way through it, the
// message window as the first program's start shows it, and a contact sheet of them all.
// Returns the files written; on failure sets `error`.
QStringList renderDisc(const QString& disc, const QString& outFolder, QString& error);

} // namespace tavimo::check
