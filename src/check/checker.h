// The disc checker: reads a disc folder as the menu reads it when started there and reports, in
// the compiler's style, what the menu will do with it.
#pragma once

#include "check/report.h"
#include "startup/forms.h"

#include <QString>

namespace tavimo::check {

class MenuState;

struct CheckOptions {
    bool archives = true; // read every ZIP package through in full
    bool music = true;    // load and play the first seconds of MUSIC.DAT
};

Report checkDisc(const QString& disc, const CheckOptions& options = {});

// The parts, each adding its findings. `state` is the menu built on the disc.
void checkSkin(MenuState& state, Report& report);
void checkBitmaps(MenuState& state, Report& report);
void checkCatalogue(MenuState& state, Report& report, const CheckOptions& options);
void checkMusic(const QString& disc, Report& report);
void checkWholeDisc(const QString& disc, Report& report);

// A skin line that matches no key but looks like one: the advice for what it was meant to be.
void nearMiss(const QString& line, const QString& file, int lineNumber, Report& report);

// Text from the disc as a finding quotes it: `text`.
QString code(const QString& text);

// A path under the disc as findings name it: relative, "/"-separated.
QString discRelative(const QString& disc, const QString& path);

// A note when the menu finds its fixed file `name` ("MENUDATA\MUSIC.DAT") at `resolved` only
// because letter case is ignored.
void noteLetterCase(const QString& disc, const QString& name, const QString& resolved, Report& report);

// Damage that a decoder passes over: a file that ends before its pixel data does (BMP), or that
// lacks its closing marker (PNG, JPEG, GIF). Empty when none is found.
QString imageDamage(const QString& path);

// "UTF-16 LE" or "UTF-16 BE" for text saved so (with or without its byte-order mark), as Windows
// editors save "Unicode"; empty for text in bytes.
QString utf16Form(const QByteArray& bytes);
// When `bytes` are UTF-16, reports it once at `file`'s first line with what the menu then makes of
// the file (`consequence`) and returns true: the findings its bytes would give are no use then.
bool reportedAsUtf16(const QByteArray& bytes, const QString& file, Severity severity, const QString& consequence,
                     Report& report);

// Whether the skin set the window's width or height (`property`, a skin::Property) to what reads
// as pixels where twips are meant; the second form asks for either.
bool sizeInPixels(MenuState& state, FormId id, int property);
bool sizeInPixels(MenuState& state, FormId id);

// The smallest number of single-letter edits that turn `a` into `b`.
int editDistance(const QString& a, const QString& b);

} // namespace tavimo::check
