// The catalogue MENUDATA\MENUDATA.INI: a stream of delimited fields, taken four at a time as
// package file, info file, picture file and title.
//
// Field rules (those the format leaves open follow RFC 4180 and the common CSV readers):
// - A field ends at a comma or at a line end; CR LF, a lone LF and a lone CR each end a line.
//   The separator that ends a field is consumed with it.
// - A field that begins with a double quote runs to the closing quote; commas and line ends
//   between the quotes belong to the field, and a doubled quote inside stands for one quote.
//   Text between the closing quote and the next separator is kept, appended to the field. A
//   quote that is never closed runs to the end of the file.
// - In a field that does not begin with a quote, a quote is an ordinary character.
// - Blanks and tabs are part of the field: nothing is trimmed.
// - Nothing between two separators, or an empty line, is an empty field.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace tavimo::menu {

// The data file of the catalogue, relative to the current folder of the process.
inline constexpr char kCatalogueFile[] = "MENUDATA\\MENUDATA.INI";
// The text of the box that reports an unreadable catalogue (the typo is the program's own).
inline constexpr char kCatalogueErrorText[] = "The MENUDATA.INI file in not setup correctly.";
// Titles of that box: the text of the error that stopped the reading.
inline constexpr char kFileNotFound[] = "File not found";
inline constexpr char kInputPastEnd[] = "Input past end of file";

// A package is unpacked when the base folder joined with its name ends in "ZIP" in any letter
// case, and started as a program otherwise.
bool isArchivePackage(const QString& baseFolder, const QString& package);

// The path a package's name leads to under the base folder, as the menu shows and opens it.
QString packagePath(const QString& baseFolder, const QString& package);

// The line the menu shows as it starts a package program; names from the medium are shown as
// text, never as layout.
QString executingText(const QString& baseFolder, const QString& package);
// What the menu says about a title's info or picture file it cannot read (the system's `error`),
// names shown as text.
QString infoErrorText(const QString& path, const QString& error);
QString pictureErrorText(const QString& path, const QString& error);

// Reads one field after another from decoded catalogue text.
class FieldReader {
public:
    explicit FieldReader(const QString& text) : m_text(text) {}

    bool atEnd() const { return m_pos >= m_text.size(); }
    // Reads the next field and the separator after it. Returns false when the text is already
    // at its end: reading past the end is the caller's error.
    bool read(QString& field);
    // Where the next field begins (an offset into the text).
    qsizetype position() const { return m_pos; }
    // Whether the field read last began with a quote that was never closed.
    bool lastFieldUnclosed() const { return m_unclosed; }

private:
    // Consumes the line end at m_pos, if there is one; returns whether there was.
    bool skipLineEnd();

    const QString& m_text;
    qsizetype m_pos = 0;
    bool m_unclosed = false;
};

// The four parallel lists, in file order. The hidden lists may hold one item more than the
// titles when the reading stopped inside an entry.
struct CatalogueLists {
    QStringList packages; // List2
    QStringList infos;    // List3
    QStringList pictures; // List4
    QStringList titles;   // List1
};

// How a reading went, field by field, for tools that explain a catalogue to its author. The
// reader fills it only when given one.
struct CatalogueTrace {
    enum class End {
        TextEnd,    // the text ended before an entry's first field
        EmptyField, // a field was empty
        PastEnd,    // the text ended inside an entry (kInputPastEnd)
    };
    struct Field {
        qsizetype begin = 0;   // offsets into the text: where the field starts
        qsizetype end = 0;     // and where the next one would start
        bool unclosed = false; // began with a quote that was never closed
    };
    std::vector<Field> fields; // every field read, the empty one that ended the reading included
    End end = End::TextEnd;
};

// Takes fields four at a time until the text ends before an entry's first field or a field is
// empty. Returns false and sets `error` (kInputPastEnd) when the text ends inside an entry, or
// when there are more than platform::kMaxCatalogueEntries entries; the fields read until then
// stay in `lists`.
bool parseCatalogue(const QString& text, CatalogueLists& lists, QString& error, CatalogueTrace* trace = nullptr);

// Reads the catalogue file at `path` (UTF-8 when valid, else Windows-1252). Returns false and
// sets `error` to the error's text when the file is missing (kFileNotFound), cannot be read
// (the system's reason), is larger than platform::kMaxCatalogueBytes (a reason naming the
// limit; nothing is read then) or ends inside an entry (kInputPastEnd).
bool readCatalogueFile(const QString& path, CatalogueLists& lists, QString& error);

} // namespace tavimo::menu
