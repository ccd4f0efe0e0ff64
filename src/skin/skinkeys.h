// The key table of the skin file: every key the reader knows, in the order it tries them, with
// how the key is matched, what its value is, and which properties of which controls it sets.
#pragma once

#include "skin/formdirectory.h"

#include <QString>

#include <vector>

namespace tavimo::skin {

enum class MatchKind {
    Prefix,    // the line starts with the key in any letter case; the value is the rest
    WholeLine, // the line as read is exactly the key, nothing more
};

enum class ValueKind {
    Text,   // the rest of the line as read
    Number, // a decimal number, single precision
    Colour, // bare hexadecimal digits, BBGGRR
    Flag,   // no value: the key carries its own
};

enum class Property {
    FontName,
    FontBold,
    FontSize,
    ForeColor, // text colour
    BackColor, // background colour
    Caption,   // caption of a label
    Text,      // text of a text box
    Width,     // of a control, or of the window itself
    Height,
    Top,
    Left,
};

// The second label of a pair is placed this many twips right of and below the first.
constexpr int kShadowOffset = 15;

struct SkinTarget {
    FormId form;
    QString control; // empty: the window itself
    int index;       // 0 or 1 for one label of a pair, -1 otherwise
    Property property;
    int offset; // 0, or kShadowOffset added to the number
};

struct SkinKey {
    QString key; // lower case; a prefix key ends in "="
    MatchKind match;
    ValueKind value;
    bool flag; // the fixed value of a flag key
    std::vector<SkinTarget> targets;
};

// All keys, in the order the reader tries them.
const std::vector<SkinKey>& skinKeys();

} // namespace tavimo::skin
