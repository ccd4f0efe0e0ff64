// The catalogue reader: file contents against the four lists it gives.
#include "menu/catalogue.h"

#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <initializer_list>

namespace tavimo::menu {
namespace {

QStringList utf8List(std::initializer_list<const char*> items)
{
    QStringList list;
    for (const char* item : items)
        list << QString::fromUtf8(item);
    return list;
}

struct Case {
    const char* name;
    const char* bytes; // nullptr: no file at all
    QStringList packages, infos, pictures, titles;
    const char* error = ""; // the error's text; empty when the reading succeeds
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

// clang-format off
const Case kCases[] = {
    {"empty_file", "", {}, {}, {}, {}},
    {"one_entry_with_line_end", "GAMES\\DEMO.ZIP,GAMES\\DEMO.NFO,GAMES\\DEMO.BMP,Demo\r\n",
     utf8List({"GAMES\\DEMO.ZIP"}), utf8List({"GAMES\\DEMO.NFO"}), utf8List({"GAMES\\DEMO.BMP"}), utf8List({"Demo"})},
    {"last_title_without_line_end", "A1,B1,C1,D1\r\nA2,B2,C2,D2",
     utf8List({"A1", "A2"}), utf8List({"B1", "B2"}), utf8List({"C1", "C2"}), utf8List({"D1", "D2"})},
    {"blank_line_after_last_entry", "A1,B1,C1,D1\r\nA2,B2,C2,D2\r\n\r\n",
     utf8List({"A1", "A2"}), utf8List({"B1", "B2"}), utf8List({"C1", "C2"}), utf8List({"D1", "D2"})},
    {"blank_line_between_entries_drops_the_rest", "A1,B1,C1,D1\r\n\r\nA2,B2,C2,D2\r\n",
     utf8List({"A1"}), utf8List({"B1"}), utf8List({"C1"}), utf8List({"D1"})},
    {"empty_field_mid_entry_keeps_its_package", "A1,B1,C1,D1\r\nA2,,C2,D2\r\nA3,B3,C3,D3\r\n",
     utf8List({"A1", "A2"}), utf8List({"B1"}), utf8List({"C1"}), utf8List({"D1"})},
    {"empty_quoted_field_stops", "A1,B1,C1,\"\"\r\n",
     utf8List({"A1"}), utf8List({"B1"}), utf8List({"C1"}), {}},
    {"file_ends_mid_entry", "A1,B1,C1,D1\r\nA2,B2\r\n",
     utf8List({"A1", "A2"}), utf8List({"B1", "B2"}), utf8List({"C1"}), utf8List({"D1"}), kInputPastEnd},
    {"file_ends_after_a_comma", "A1,B1,C1,",
     utf8List({"A1"}), utf8List({"B1"}), utf8List({"C1"}), {}, kInputPastEnd},
    {"missing_file", nullptr, {}, {}, {}, {}, kFileNotFound},
    {"five_fields_on_a_line", "A1,B1,C1,D1,A2\r\nB2,C2,D2\r\n",
     utf8List({"A1", "A2"}), utf8List({"B1", "B2"}), utf8List({"C1", "C2"}), utf8List({"D1", "D2"})},
    {"one_field_per_line", "A1\r\nB1\r\nC1\r\nD1\r\nA2,B2\r\nC2\r\nD2\r\n",
     utf8List({"A1", "A2"}), utf8List({"B1", "B2"}), utf8List({"C1", "C2"}), utf8List({"D1", "D2"})},
    {"duplicate_titles", "A1,B1,C1,Same\r\nA2,B2,C2,Same\r\n",
     utf8List({"A1", "A2"}), utf8List({"B1", "B2"}), utf8List({"C1", "C2"}), utf8List({"Same", "Same"})},
    {"quoted_comma", "A1,B1,C1,\"Games, volume 1\"\r\n",
     utf8List({"A1"}), utf8List({"B1"}), utf8List({"C1"}), utf8List({"Games, volume 1"})},
    {"lf_only_line_ends", "A1,B1,C1,D1\nA2,B2,C2,D2\n\nA3,B3,C3,D3\n",
     utf8List({"A1", "A2"}), utf8List({"B1", "B2"}), utf8List({"C1", "C2"}), utf8List({"D1", "D2"})},
    {"cr_only_line_ends", "A1,B1,C1,D1\rA2,B2,C2,D2\r",
     utf8List({"A1", "A2"}), utf8List({"B1", "B2"}), utf8List({"C1", "C2"}), utf8List({"D1", "D2"})},
    {"blanks_around_unquoted_fields_are_kept", "A1 , B1,C1,  Demo \t\r\n",
     utf8List({"A1 "}), utf8List({" B1"}), utf8List({"C1"}), utf8List({"  Demo \t"})},
    {"quote_inside_unquoted_field", "A1,B1,C1,12\" disk\r\n",
     utf8List({"A1"}), utf8List({"B1"}), utf8List({"C1"}), utf8List({"12\" disk"})},
    {"line_end_inside_quotes", "A1,B1,C1,\"Two\r\nlines\"\r\nA2,B2,C2,D2\r\n",
     utf8List({"A1", "A2"}), utf8List({"B1", "B2"}), utf8List({"C1", "C2"}), utf8List({"Two\r\nlines", "D2"})},
    {"text_after_closing_quote", "A1,B1,C1,\"Demo\" II\r\n",
     utf8List({"A1"}), utf8List({"B1"}), utf8List({"C1"}), utf8List({"Demo II"})},
    {"doubled_quote_inside_quotes", "A1,B1,C1,\"The \"\"Best\"\" Demo\"\r\n",
     utf8List({"A1"}), utf8List({"B1"}), utf8List({"C1"}), utf8List({"The \"Best\" Demo"})},
    {"unclosed_quote_runs_to_the_end", "A1,B1,C1,\"Demo\r\n",
     utf8List({"A1"}), utf8List({"B1"}), utf8List({"C1"}), utf8List({"Demo\r\n"})},
    {"windows_1252_title", "A1,B1,C1,Caf\xE9 \x80 \x93quoted\x94\r\n",
     utf8List({"A1"}), utf8List({"B1"}), utf8List({"C1"}), utf8List({"Caf\u00E9 \u20AC \u201Cquoted\u201D"})},
    {"utf8_title_with_bom", "\xEF\xBB\xBF" "A1,B1,C1,Caf\xC3\xA9 \xE2\x82\xAC \xE6\x97\xA5\xE6\x9C\xAC\r\n",
     utf8List({"A1"}), utf8List({"B1"}), utf8List({"C1"}), utf8List({"Caf\u00E9 \u20AC \u65E5\u672C"})},
};
// clang-format on

class CatalogueReading : public ::testing::TestWithParam<Case> {};

TEST_P(CatalogueReading, GivesTheFourLists)
{
    const Case& c = GetParam();
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("MENUDATA.INI"));
    if (c.bytes)
        test::writeFile(path, QByteArray(c.bytes));

    CatalogueLists lists;
    QString error;
    const bool ok = readCatalogueFile(path, lists, error);

    EXPECT_EQ(ok, !*c.error);
    EXPECT_EQ(error, QString::fromLatin1(c.error));
    EXPECT_EQ(lists.packages, c.packages);
    EXPECT_EQ(lists.infos, c.infos);
    EXPECT_EQ(lists.pictures, c.pictures);
    EXPECT_EQ(lists.titles, c.titles);
}

INSTANTIATE_TEST_SUITE_P(Catalogue, CatalogueReading, ::testing::ValuesIn(kCases),
                         [](const auto& tested) { return std::string(tested.param.name); });

// Past its limits a catalogue is refused as a whole with a reason that names the limit; nothing
// is read of a file that is too large.
TEST(CatalogueLimits, TooLargeOrTooManyEntriesIsRefused)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("MENUDATA.INI"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(qint64(64 << 20) + 1)); // sparse
    file.close();
    CatalogueLists lists;
    QString error;
    EXPECT_FALSE(readCatalogueFile(path, lists, error));
    EXPECT_EQ(error, QStringLiteral("MENUDATA.INI is larger than 64 MB, the most this menu reads"));
    EXPECT_TRUE(lists.titles.isEmpty());

    QString entries;
    for (int i = 0; i < 100000; ++i)
        entries += QStringLiteral("A,B,C,D\r\n");
    error.clear();
    EXPECT_TRUE(parseCatalogue(entries, lists, error)) << error.toStdString();
    EXPECT_EQ(lists.titles.size(), 100000);
    CatalogueLists more;
    EXPECT_FALSE(parseCatalogue(entries + QStringLiteral("E,F,G,H\r\n"), more, error));
    EXPECT_EQ(error, QStringLiteral("The catalogue has more than 100000 entries, the most this menu lists"));
}

} // namespace
} // namespace tavimo::menu
