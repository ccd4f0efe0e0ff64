// Applying skin lines to the real windows: how lines match keys, how values are read, and that a
// line changes exactly the properties its key names and nothing else.
#include "skin/skinkeys.h"
#include "skin/skinreader.h"
#include "skinforms.h"

#include "windowkit/skinwindow.h"
#include "windowkit/units.h"

#include <gtest/gtest.h>

#include <QVariant>
#include <QWidget>

#include <cmath>
#include <map>
#include <string>
#include <vector>

// Readable failures: the value, not its bytes.
void PrintTo(const QVariant& v, std::ostream* os)
{
    *os << (v.isNull() ? std::string("(unset)") : v.toString().toStdString());
}

namespace tavimo::skin {
namespace {

using test::SkinForms;

// Every property the skin can set, of every control and window, as "Window.Control(i).property".
using Snapshot = std::map<std::string, QVariant>;

QVariant colour(std::optional<std::int32_t> value)
{
    return value ? QVariant(*value) : QVariant();
}

Snapshot snapshot(SkinForms& skin)
{
    Snapshot s;
    for (FormId id : {FormId::MainFrm, FormId::InitFrm, FormId::ViewNfoFrm, FormId::BrowseFrm, FormId::MakeDirFrm,
                      FormId::UnzipFrm}) {
        windowkit::SkinWindow& window = skin.form(id);
        const std::string w = window.formName().toStdString();
        s[w + ".width"] = window.formWidth();
        s[w + ".height"] = window.formHeight();
        for (windowkit::Control* c : window.controls()) {
            std::string n = w + "." + c->name().toStdString();
            if (c->index() >= 0)
                n += "(" + std::to_string(c->index()) + ")";
            s[n + ".left"] = c->left();
            s[n + ".top"] = c->top();
            s[n + ".width"] = c->width();
            s[n + ".height"] = c->height();
            s[n + ".caption"] = c->caption();
            s[n + ".fontname"] = c->fontName();
            s[n + ".fontsize"] = c->fontSize();
            s[n + ".bold"] = c->fontBold();
            s[n + ".forecolor"] = colour(c->foreColor());
            s[n + ".backcolor"] = colour(c->backColor());
        }
    }
    return s;
}

// Expects `after` to equal `before` except for `changes`, which must name existing properties.
void expectOnly(const Snapshot& before, const Snapshot& after, const Snapshot& changes)
{
    for (const auto& [name, value] : changes)
        EXPECT_TRUE(after.count(name)) << "no property " << name;
    for (const auto& [name, value] : after) {
        const auto change = changes.find(name);
        const QVariant& expected = change != changes.end() ? change->second : before.at(name);
        EXPECT_EQ(value, expected) << name << (change != changes.end() ? " (set)" : " (untouched)");
    }
}

// The label pairs that the font and colour keys reach.
const std::vector<std::string> kSkinned = {
    "UnzipFrm.Cancellabel",   "UnzipFrm.Titlebar",     "UnzipFrm.StatusLabel", "MakeDirFrm.Cancellabel",
    "MakeDirFrm.Oklabel",     "MakeDirFrm.Titlebar",   "MainFrm.Titlebar",     "MainFrm.Exitlabel",
    "MainFrm.InfoLabel",      "MainFrm.UnpackLabel",   "ViewNfoFrm.Titlebar",  "ViewNfoFrm.Oklabel",
    "BrowseFrm.Titlebar",     "BrowseFrm.Cancellabel", "BrowseFrm.Oklabel",    "BrowseFrm.Makedirlabel",
    "BrowseFrm.DirPathLabel", "InitFrm.Label1",
};

Snapshot setOn(const std::vector<std::string>& names, const std::string& property, const QVariant& value)
{
    Snapshot s;
    for (const std::string& n : names)
        s[n + "." + property] = value;
    return s;
}

std::vector<std::string> labels(const std::vector<std::string>& pairs, std::vector<int> indexes = {0, 1})
{
    std::vector<std::string> out;
    for (const std::string& p : pairs)
        for (int i : indexes)
            out.push_back(p + "(" + std::to_string(i) + ")");
    return out;
}

std::vector<std::string> join(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::vector<std::string> kTextControls = {"MakeDirFrm.Text1", "MainFrm.List1"};
const std::vector<std::string> kFolderLists = {"BrowseFrm.Dir1", "BrowseFrm.Drive1"};
const std::vector<std::string> kFontTargets = join(join(labels(kSkinned), kTextControls), kFolderLists);
const std::vector<std::string> kFontSizeTargets = join(labels(kSkinned), kTextControls);

Snapshot pair(const std::string& pair, const std::string& property, double face, double shadow)
{
    return {{pair + "(0)." + property, face}, {pair + "(1)." + property, shadow}};
}

struct LineCase {
    const char* name;
    QStringList lines;
    Snapshot changes;
};

void PrintTo(const LineCase& c, std::ostream* os)
{
    *os << c.name;
}

class SkinLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(SkinLines, ChangeExactlyTheirTargets)
{
    SkinForms skin;
    const Snapshot before = snapshot(skin);
    skin.apply(GetParam().lines);
    expectOnly(before, snapshot(skin), GetParam().changes);
    EXPECT_TRUE(skin.dialogs.boxes.empty());
}

const QVariant On(true);
const QVariant Red(0x0000FF);
const QVariant Black(0);

// clang-format off
INSTANTIATE_TEST_SUITE_P(Matching, SkinLines, ::testing::Values(
    LineCase{"KeyInMixedCase",         {"FontSize=12"},              setOn(kFontSizeTargets, "fontsize", 12.0)},
    LineCase{"KeyInCapitals",          {"FONTSIZE=12"},              setOn(kFontSizeTargets, "fontsize", 12.0)},
    LineCase{"BlankBeforeKey",         {" fontsize=12"},             {}},
    LineCase{"BlankBeforeEquals",      {"fontsize =12"},             {}},
    LineCase{"FontNameKeepsBlank",     {"font= Arial"},              setOn(kFontTargets, "fontname", QString(" Arial"))},
    LineCase{"FontNameKeepsCase",      {"font=arial"},               setOn(kFontTargets, "fontname", QString("arial"))},
    LineCase{"BoldAnyCase",            {"fontbold=TRUE"},            setOn(kFontTargets, "bold", On)},
    LineCase{"BoldLineGoesOn",         {"fontbold=true and more"},   setOn(kFontTargets, "bold", On)},
    LineCase{"BoldFalseIsNoKey",       {"fontbold=false", "fontbold=no", "fontbold="}, {}},
    LineCase{"ViewerBoldExact",        {"viewnfofontbold=true"},     {{"ViewNfoFrm.Text1.bold", On}}},
    LineCase{"ViewerBoldNotExact",     {"Viewnfofontbold=true", "viewnfofontbold=true ", "VIEWNFOFONTBOLD=TRUE",
                                        " viewnfofontbold=true", "viewnfofontbold=truer"}, {}},
    LineCase{"ViewerBoldLastWins",     {"viewnfofontbold=true", "viewnfofontbold=false"}, {}},
    LineCase{"LaterLineWins",          {"fontsize=10", "fontsize=16"}, setOn(kFontSizeTargets, "fontsize", 16.0)},
    LineCase{"ForeColourFacesOnly",    {"forecolor=0000FF"},         setOn(labels(kSkinned, {0}), "forecolor", Red)},
    LineCase{"BackColourShadowsOnly",  {"backcolor=0000FF"},         setOn(labels(kSkinned, {1}), "forecolor", Red)},
    LineCase{"TextBackReachesPicture", {"textbackcolor=000000"},     setOn({"MakeDirFrm.Text1", "MainFrm.Picture1", "MainFrm.List1",
                                                                            "BrowseFrm.Dir1", "BrowseFrm.Drive1"}, "backcolor", Black)},
    LineCase{"TextForeSkipsPicture",   {"textforecolor=000000"},     setOn(join(kTextControls, kFolderLists), "forecolor", Black)},
    LineCase{"ViewerFontSizeOnly",     {"viewnfofontsize=12"},       {{"ViewNfoFrm.Text1.fontsize", 12.0}}},
    LineCase{"HighColourValue",        {"viewnfoforecolor=8000000E"}, {{"ViewNfoFrm.Text1.forecolor", windowkit::kHighlightText}}},
    LineCase{"MainTitleTop",           {"maintitletop=300"},         pair("MainFrm.Titlebar", "top", 300, 315)},
    LineCase{"MainTitleLeft",          {"maintitleleft=120"},        pair("MainFrm.Titlebar", "left", 120, 135)},
    LineCase{"MessageTextTop",         {"messagetexttop=100"},       pair("InitFrm.Label1", "top", 100, 115)},
    LineCase{"StatusTextTop",          {"unzipstatustexttop=600"},   pair("UnzipFrm.StatusLabel", "top", 600, 615)},
    LineCase{"PathTextLeft",           {"browserdirpathtextleft=1680"}, pair("BrowseFrm.DirPathLabel", "left", 1680, 1695)},
    LineCase{"FractionAndBlanks",      {"maintitletop= -20.5 "},     pair("MainFrm.Titlebar", "top", -20.5, -5.5)},
    LineCase{"ButtonImagesTogether",   {"mainfrmexitbuttonleft=500"}, {{"MainFrm.Exit1.left", 500.0}, {"MainFrm.Exit2.left", 500.0}}},
    LineCase{"ProgressBarsTogether",   {"unzipprogress1left=300", "unzipprogress2top=1400"},
                                       {{"UnzipFrm.Picture1.left", 300.0}, {"UnzipFrm.Picture3.left", 300.0},
                                        {"UnzipFrm.Picture2.top", 1400.0}, {"UnzipFrm.Picture4.top", 1400.0}}},
    LineCase{"DirListAlone",           {"browserdirtop=900"},        {{"BrowseFrm.Dir1.top", 900.0}}},
    LineCase{"WindowSizeAnyCase",      {"MainFrmWidth=12000", "MESSAGEFRMWIDTH=9000"},
                                       {{"MainFrm.width", 12000.0}, {"InitFrm.width", 9000.0}}},
    LineCase{"TitleKeepsBlanks",       {"maintitle=  Hi "},          setOn(labels({"MainFrm.Titlebar"}), "caption", QString("  Hi "))},
    LineCase{"EmptyTitle",             {"viewnfotitle="},            setOn(labels({"ViewNfoFrm.Titlebar"}), "caption", QString())},
    LineCase{"UnpackCaption",          {"unpackbutton=Install"},     setOn({"MainFrm.UnpackLabel(0)", "MainFrm.UnpackLabel(1)", "MainFrm.UnpackButTxt"},
                                                                           "caption", QString("Install"))},
    LineCase{"SetupCaption",           {"setupbutton=Run"},          {{"MainFrm.SetupButTxt.caption", QString("Run")}}},
    LineCase{"OkCaptions",             {"okbutton=Close"},           setOn(labels({"MakeDirFrm.Oklabel", "ViewNfoFrm.Oklabel", "BrowseFrm.Oklabel"}),
                                                                           "caption", QString("Close"))},
    LineCase{"ButtonHeight",           {"buttonheight=300"},         setOn(labels({"UnzipFrm.Cancellabel", "MakeDirFrm.Cancellabel", "MakeDirFrm.Oklabel",
                                                                                   "MainFrm.Exitlabel", "MainFrm.InfoLabel", "MainFrm.UnpackLabel",
                                                                                   "ViewNfoFrm.Oklabel", "BrowseFrm.Cancellabel", "BrowseFrm.Oklabel",
                                                                                   "BrowseFrm.Makedirlabel"}), "height", 300.0)},
    LineCase{"LinesOfNoKey",           {"", "[Skin]", "; maintitle=x", "maintitle", "title=x", "unknown=5", "=", "\u00E9font=x"}, {}}
), [](const auto& tested) { return std::string(tested.param.name); });
// clang-format on

TEST(SkinLinesDesignTime, WithoutLinesTheMainTitleKeepsItsDesignTimeCaptions)
{
    SkinForms skin;
    skin.apply({});
    EXPECT_EQ(skin.control(FormId::MainFrm, "Titlebar", 0).caption(), QStringLiteral("Titlebar(0)"));
    EXPECT_EQ(skin.control(FormId::MainFrm, "Titlebar", 1).caption(), QStringLiteral("Tiltebar(1)"));
    EXPECT_EQ(skin.control(FormId::MainFrm, "Exit1").left(), 1920);
    EXPECT_EQ(skin.control(FormId::MainFrm, "Exit1").top(), 5280);
    EXPECT_EQ(skin.control(FormId::MainFrm, "Exit2").top(), 4920);
}

// A value that cannot be converted throws, names its key, and sets nothing.
TEST(SkinLineValues, UnconvertibleValuesAreRefusedWithAReasonAndSetNothing)
{
    SkinForms skin;
    const Snapshot before = snapshot(skin);
    for (const char* line : {"forecolor=&HFFFFFF", "forecolor=#FFFFFF", "fontsize=", "okbuttonwidth=wide",
                             "maintitletop=1,5", "textbackcolor=", "viewnfobackcolor=GG0000", "mainfrmwidth=1e39"}) {
        SCOPED_TRACE(line);
        const QString text = QString::fromLatin1(line);
        QString error;
        EXPECT_FALSE(ApplySkinLine(skin.forms(), text, error));
        const QString key = text.left(text.indexOf(u'=') + 1);
        EXPECT_TRUE(error.contains(key)) << error.toStdString();
    }
    expectOnly(before, snapshot(skin), {});
}

struct NumberCase {
    const char* text;
    double value; // NAN: an error
};

TEST(SkinLineValues, NumbersAreDecimalsWithBlanksAndSign)
{
    const NumberCase cases[] = {
        {"12", 12},    {" 12 ", 12},  {"\t7\t", 7},  {"+3", 3},       {"-20", -20},      {"1.5", 1.5},
        {".5", 0.5},   {"5.", 5},     {"1e3", 1000}, {"2E-1", 0.2f},  {"007", 7},        {"0.1", 0.1f},
        {"", NAN},     {"  ", NAN},   {"wide", NAN}, {"12abc", NAN},  {"1,5", NAN},      {"1 2", NAN},
        {"0x10", NAN}, {"&H10", NAN}, {"inf", NAN},  {"nan", NAN},    {"+", NAN},        {".", NAN},
        {"1e", NAN},   {"--1", NAN},  {"1e39", NAN}, {"\u0661", NAN}, {"\u00A012", NAN},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        QString error;
        const std::optional<float> number = readSkinNumber(text, error);
        if (std::isnan(c.value)) {
            EXPECT_FALSE(number);
            EXPECT_FALSE(error.isEmpty());
        } else {
            EXPECT_EQ(number, static_cast<float>(c.value));
        }
    }
}

TEST(SkinLineValues, ColoursAreBareHexadecimalDigits)
{
    const struct {
        const char* text;
        std::int64_t value; // -1000: an error
    } cases[] = {
        {"0000FF", 0xFF},       {"ffffff", 0xFFFFFF},
        {"00FF00", 0xFF00},     {"1", 1},
        {"1234567", 0x1234567}, {"8000000E", std::int32_t(0x8000000Eu)},
        {"FFFFFFFF", -1},       {"", -1000},
        {"&HFFFFFF", -1000},    {"#FFFFFF", -1000},
        {" FFFFFF", -1000},     {"FFFFFF ", -1000},
        {"GG0000", -1000},      {"123456789", -1000},
        {"0x00FF", -1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromLatin1(c.text);
        QString error;
        const std::optional<std::int32_t> colour = readSkinColour(text, error);
        if (c.value == -1000) {
            EXPECT_FALSE(colour);
            EXPECT_FALSE(error.isEmpty());
        } else {
            EXPECT_EQ(colour, c.value);
        }
    }
}

// A whole skin applies each control's look once at its end; what the widgets show must be what
// applying line after line gives, and a bad line still leaves the lines before it applied, their
// looks included.
TEST(SkinLinesWhole, ShowTheSameLooksAsLineAfterLine)
{
    const QStringList lines = {"font=DejaVu Sans", "fontsize=9",  "textforecolor=0000FF", "font=DejaVu Serif",
                               "fontbold=true",    "fontsize=13", "viewnfofontsize=11",   "textbackcolor=00FF00"};
    SkinForms byLine;
    byLine.apply(lines);
    SkinForms whole;
    SkinLineError failure;
    ASSERT_TRUE(ApplySkinLines(whole.forms(), lines, failure));
    for (FormId id : {FormId::MainFrm, FormId::InitFrm, FormId::ViewNfoFrm, FormId::BrowseFrm, FormId::MakeDirFrm,
                      FormId::UnzipFrm}) {
        const auto expected = byLine.form(id).findChildren<QWidget*>();
        const auto got = whole.form(id).findChildren<QWidget*>();
        ASSERT_EQ(got.size(), expected.size());
        for (qsizetype i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(got[i]->objectName().toStdString());
            EXPECT_EQ(got[i]->font(), expected[i]->font());
            EXPECT_EQ(got[i]->palette(), expected[i]->palette());
        }
    }
    EXPECT_EQ(whole.control(FormId::MainFrm, "List1").widget()->font().pointSizeF(), 13.0);
    EXPECT_TRUE(whole.control(FormId::MainFrm, "List1").widget()->font().bold());

    SkinForms failed;
    ASSERT_FALSE(ApplySkinLines(failed.forms(), {"fontsize=14", "", "mainfrmwidth=wide", "fontsize=20"}, failure))
        << "the bad line was taken";
    EXPECT_EQ(failure.index, 2);
    EXPECT_EQ(failure.reason, QStringLiteral("\"mainfrmwidth=\" needs a number: \"wide\" is not a number"));
    EXPECT_EQ(failed.control(FormId::MainFrm, "List1").widget()->font().pointSizeF(), 14.0);
}

// A value of megabytes is named by its two ends in the reason.
TEST(SkinLineValues, ReasonsQuoteLongValuesByTheirEnds)
{
    SkinForms skin;
    const QString value = QStringLiteral("head") + QString(1000000, QLatin1Char('x')) + QStringLiteral("tail");
    QString error;
    ASSERT_FALSE(ApplySkinLine(skin.forms(), QStringLiteral("mainfrmwidth=") + value, error))
        << "the bad line was taken";
    EXPECT_LT(error.size(), 300);
    EXPECT_TRUE(error.startsWith(QStringLiteral("\"mainfrmwidth=\" needs a number: \"headxx")));
    EXPECT_TRUE(error.endsWith(QStringLiteral("xxtail\" is not a number")));
}

} // namespace
} // namespace tavimo::skin
