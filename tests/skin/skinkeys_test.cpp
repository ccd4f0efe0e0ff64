// The key table against the key list as the skin file's authors know it: every key with its
// match kind, value kind and targets in order, written out here independently of the table.
#include "skin/skinkeys.h"
#include "skinforms.h"

#include "windowkit/skinwindow.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace tavimo::skin {
namespace {

using Targets = std::vector<std::string>;

struct ExpectedKey {
    std::string key;
    std::string match; // "prefix" or "whole line"
    std::string value; // "text", "number", "colour", "flag on", "flag off"
    Targets targets;   // "Window.Control(index).property", "+15" for the shadow offset
};

Targets cat(std::initializer_list<Targets> parts)
{
    Targets all;
    for (const Targets& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The 18 label pairs that the font and colour keys reach, in order.
const std::vector<std::string> kPairs = {
    "UnzipFrm.Cancellabel",   "UnzipFrm.Titlebar",     "UnzipFrm.StatusLabel", "MakeDirFrm.Cancellabel",
    "MakeDirFrm.Oklabel",     "MakeDirFrm.Titlebar",   "MainFrm.Titlebar",     "MainFrm.Exitlabel",
    "MainFrm.InfoLabel",      "MainFrm.UnpackLabel",   "ViewNfoFrm.Titlebar",  "ViewNfoFrm.Oklabel",
    "BrowseFrm.Titlebar",     "BrowseFrm.Cancellabel", "BrowseFrm.Oklabel",    "BrowseFrm.Makedirlabel",
    "BrowseFrm.DirPathLabel", "InitFrm.Label1",
};

// Pairs `first` to `last` (counted from 1), label (0) before label (1) of each.
Targets pairsBoth(int first, int last, const std::string& property)
{
    Targets t;
    for (int i = first; i <= last; ++i) {
        t.push_back(kPairs[i - 1] + "(0)." + property);
        t.push_back(kPairs[i - 1] + "(1)." + property);
    }
    return t;
}

Targets labelOfEachPair(int index, const std::string& property)
{
    Targets t;
    for (const std::string& pair : kPairs)
        t.push_back(pair + "(" + std::to_string(index) + ")." + property);
    return t;
}

Targets fontTargets(const std::string& p, bool withFolderLists)
{
    return cat({pairsBoth(1, 6, p),
                {"MakeDirFrm.Text1." + p, "MainFrm.List1." + p},
                pairsBoth(7, 16, p),
                withFolderLists ? Targets{"BrowseFrm.Dir1." + p, "BrowseFrm.Drive1." + p} : Targets{},
                pairsBoth(17, 18, p)});
}

// Label (0), then label (1), of each pair in turn.
Targets pairsOf(std::initializer_list<std::string> pairs, const std::string& property)
{
    Targets t;
    for (const std::string& pair : pairs) {
        t.push_back(pair + "(0)." + property);
        t.push_back(pair + "(1)." + property);
    }
    return t;
}

Targets both(const std::string& pair, const std::string& property)
{
    return pairsOf({pair}, property);
}

Targets okLabels(const std::string& property)
{
    return pairsOf({"MakeDirFrm.Oklabel", "ViewNfoFrm.Oklabel", "BrowseFrm.Oklabel"}, property);
}

Targets cancelLabels(const std::string& property)
{
    return pairsOf({"UnzipFrm.Cancellabel", "MakeDirFrm.Cancellabel", "BrowseFrm.Cancellabel"}, property);
}

// clang-format off
const std::vector<ExpectedKey> kExpected = {
    {"font=",          "prefix", "text",    fontTargets("fontname", true)},
    {"fontbold=true",  "prefix", "flag on", fontTargets("bold", true)},
    {"fontsize=",      "prefix", "number",  fontTargets("fontsize", false)},
    {"forecolor=",     "prefix", "colour",  labelOfEachPair(0, "forecolor")},
    {"backcolor=",     "prefix", "colour",  labelOfEachPair(1, "forecolor")},
    {"textforecolor=", "prefix", "colour",  {"MakeDirFrm.Text1.forecolor", "MainFrm.List1.forecolor", "BrowseFrm.Dir1.forecolor", "BrowseFrm.Drive1.forecolor"}},
    {"textbackcolor=", "prefix", "colour",  {"MakeDirFrm.Text1.backcolor", "MainFrm.Picture1.backcolor", "MainFrm.List1.backcolor", "BrowseFrm.Dir1.backcolor", "BrowseFrm.Drive1.backcolor"}},

    {"okbutton=",           "prefix", "text",   okLabels("caption")},
    {"okbuttonwidth=",      "prefix", "number", okLabels("width")},
    {"cancelbutton=",       "prefix", "text",   cancelLabels("caption")},
    {"cancelbuttonwidth=",  "prefix", "number", cancelLabels("width")},
    {"exitbutton=",         "prefix", "text",   both("MainFrm.Exitlabel", "caption")},
    {"exitbuttonwidth=",    "prefix", "number", both("MainFrm.Exitlabel", "width")},
    {"infobutton=",         "prefix", "text",   both("MainFrm.InfoLabel", "caption")},
    {"infobuttonwidth=",    "prefix", "number", both("MainFrm.InfoLabel", "width")},
    {"unpackbutton=",       "prefix", "text",   {"MainFrm.UnpackLabel(0).caption", "MainFrm.UnpackLabel(1).caption", "MainFrm.UnpackButTxt.text"}},
    {"unpackbuttonwidth=",  "prefix", "number", both("MainFrm.UnpackLabel", "width")},
    {"setupbutton=",        "prefix", "text",   {"MainFrm.SetupButTxt.text"}},
    {"makedirbutton=",      "prefix", "text",   both("BrowseFrm.Makedirlabel", "caption")},
    {"makedirbuttonwidth=", "prefix", "number", both("BrowseFrm.Makedirlabel", "width")},
    {"buttonheight=",       "prefix", "number", pairsOf({"UnzipFrm.Cancellabel", "MakeDirFrm.Cancellabel", "MakeDirFrm.Oklabel",
                                                         "MainFrm.Exitlabel", "MainFrm.InfoLabel", "MainFrm.UnpackLabel",
                                                         "ViewNfoFrm.Oklabel", "BrowseFrm.Cancellabel", "BrowseFrm.Oklabel",
                                                         "BrowseFrm.Makedirlabel"}, "height")},
    {"messagefrmwidth=",    "prefix", "number", {"InitFrm.width"}},
    {"messagefrmheight=",   "prefix", "number", {"InitFrm.height"}},
    {"messagetexttop=",     "prefix", "number", {"InitFrm.Label1(0).top", "InitFrm.Label1(1).top+15"}},

    {"mainfrmwidth=",            "prefix", "number", {"MainFrm.width"}},
    {"mainfrmheight=",           "prefix", "number", {"MainFrm.height"}},
    {"maintitle=",               "prefix", "text",   {"MainFrm.Titlebar(0).caption", "MainFrm.Titlebar(1).caption"}},
    {"maintitletop=",            "prefix", "number", {"MainFrm.Titlebar(0).top", "MainFrm.Titlebar(1).top+15"}},
    {"maintitleleft=",           "prefix", "number", {"MainFrm.Titlebar(0).left", "MainFrm.Titlebar(1).left+15"}},
    {"mainfrmpicttop=",          "prefix", "number", {"MainFrm.Picture1.top"}},
    {"mainfrmpictleft=",         "prefix", "number", {"MainFrm.Picture1.left"}},
    {"mainfrmpictwidth=",        "prefix", "number", {"MainFrm.Picture1.width"}},
    {"mainfrmpictheight=",       "prefix", "number", {"MainFrm.Picture1.height"}},
    {"mainfrmlisttop=",          "prefix", "number", {"MainFrm.List1.top"}},
    {"mainfrmlistleft=",         "prefix", "number", {"MainFrm.List1.left"}},
    {"mainfrmlistwidth=",        "prefix", "number", {"MainFrm.List1.width"}},
    {"mainfrmlistheight=",       "prefix", "number", {"MainFrm.List1.height"}},
    {"mainfrmexitbuttontop=",    "prefix", "number", {"MainFrm.Exit1.top", "MainFrm.Exit2.top"}},
    {"mainfrmexitbuttonleft=",   "prefix", "number", {"MainFrm.Exit1.left", "MainFrm.Exit2.left"}},
    {"mainfrmexittextleft=",     "prefix", "number", {"MainFrm.Exitlabel(0).left", "MainFrm.Exitlabel(1).left+15"}},
    {"mainfrmexittexttop=",      "prefix", "number", {"MainFrm.Exitlabel(0).top", "MainFrm.Exitlabel(1).top+15"}},
    {"mainfrminfobuttontop=",    "prefix", "number", {"MainFrm.Info1.top", "MainFrm.Info2.top"}},
    {"mainfrminfobuttonleft=",   "prefix", "number", {"MainFrm.Info1.left", "MainFrm.Info2.left"}},
    {"mainfrminfotextleft=",     "prefix", "number", {"MainFrm.InfoLabel(0).left", "MainFrm.InfoLabel(1).left+15"}},
    {"mainfrminfotexttop=",      "prefix", "number", {"MainFrm.InfoLabel(0).top", "MainFrm.InfoLabel(1).top+15"}},
    {"mainfrmunpackbuttontop=",  "prefix", "number", {"MainFrm.Unpack1.top", "MainFrm.Unpack2.top"}},
    {"mainfrmunpackbuttonleft=", "prefix", "number", {"MainFrm.Unpack1.left", "MainFrm.Unpack2.left"}},
    {"mainfrmunpacktextleft=",   "prefix", "number", {"MainFrm.UnpackLabel(0).left", "MainFrm.UnpackLabel(1).left+15"}},
    {"mainfrmunpacktexttop=",    "prefix", "number", {"MainFrm.UnpackLabel(0).top", "MainFrm.UnpackLabel(1).top+15"}},

    {"viewnfobackcolor=",     "prefix",     "colour",   {"ViewNfoFrm.Text1.backcolor"}},
    {"viewnfoforecolor=",     "prefix",     "colour",   {"ViewNfoFrm.Text1.forecolor"}},
    {"viewnfofont=",          "prefix",     "text",     {"ViewNfoFrm.Text1.fontname"}},
    {"viewnfofontsize=",      "prefix",     "number",   {"ViewNfoFrm.Text1.fontsize"}},
    {"viewnfofontbold=true",  "whole line", "flag on",  {"ViewNfoFrm.Text1.bold"}},
    {"viewnfofontbold=false", "whole line", "flag off", {"ViewNfoFrm.Text1.bold"}},
    {"viewnfofrmwidth=",      "prefix",     "number",   {"ViewNfoFrm.width"}},
    {"viewnfofrmheight=",     "prefix",     "number",   {"ViewNfoFrm.height"}},
    {"viewnfotitle=",         "prefix",     "text",     {"ViewNfoFrm.Titlebar(0).caption", "ViewNfoFrm.Titlebar(1).caption"}},
    {"viewnfotitletop=",      "prefix",     "number",   {"ViewNfoFrm.Titlebar(0).top", "ViewNfoFrm.Titlebar(1).top+15"}},
    {"viewnfotitleleft=",     "prefix",     "number",   {"ViewNfoFrm.Titlebar(0).left", "ViewNfoFrm.Titlebar(1).left+15"}},
    {"viewnfotexttop=",       "prefix",     "number",   {"ViewNfoFrm.Text1.top"}},
    {"viewnfotextleft=",      "prefix",     "number",   {"ViewNfoFrm.Text1.left"}},
    {"viewnfotextwidth=",     "prefix",     "number",   {"ViewNfoFrm.Text1.width"}},
    {"viewnfotextheight=",    "prefix",     "number",   {"ViewNfoFrm.Text1.height"}},
    {"viewnfooktextleft=",    "prefix",     "number",   {"ViewNfoFrm.Oklabel(0).left", "ViewNfoFrm.Oklabel(1).left+15"}},
    {"viewnfooktexttop=",     "prefix",     "number",   {"ViewNfoFrm.Oklabel(0).top", "ViewNfoFrm.Oklabel(1).top+15"}},
    {"viewnfookbuttonleft=",  "prefix",     "number",   {"ViewNfoFrm.Ok1.left", "ViewNfoFrm.Ok2.left"}},
    {"viewnfookbuttontop=",   "prefix",     "number",   {"ViewNfoFrm.Ok1.top", "ViewNfoFrm.Ok2.top"}},

    {"browserfrmwidth=",         "prefix", "number", {"BrowseFrm.width"}},
    {"browserfrmheight=",        "prefix", "number", {"BrowseFrm.height"}},
    {"browsertitle=",            "prefix", "text",   {"BrowseFrm.Titlebar(0).caption", "BrowseFrm.Titlebar(1).caption"}},
    {"browsertitletop=",         "prefix", "number", {"BrowseFrm.Titlebar(0).top", "BrowseFrm.Titlebar(1).top+15"}},
    {"browsertitleleft=",        "prefix", "number", {"BrowseFrm.Titlebar(0).left", "BrowseFrm.Titlebar(1).left+15"}},
    {"browsercancelbuttontop=",  "prefix", "number", {"BrowseFrm.Cancel1.top", "BrowseFrm.Cancel2.top"}},
    {"browsercancelbuttonleft=", "prefix", "number", {"BrowseFrm.Cancel1.left", "BrowseFrm.Cancel2.left"}},
    {"browserokbuttonleft=",     "prefix", "number", {"BrowseFrm.Ok1.left", "BrowseFrm.Ok2.left"}},
    {"browserokbuttontop=",      "prefix", "number", {"BrowseFrm.Ok1.top", "BrowseFrm.Ok2.top"}},
    {"browsercanceltextleft=",   "prefix", "number", {"BrowseFrm.Cancellabel(0).left", "BrowseFrm.Cancellabel(1).left+15"}},
    {"browsercanceltexttop=",    "prefix", "number", {"BrowseFrm.Cancellabel(0).top", "BrowseFrm.Cancellabel(1).top+15"}},
    {"browseroktextleft=",       "prefix", "number", {"BrowseFrm.Oklabel(0).left", "BrowseFrm.Oklabel(1).left+15"}},
    {"browseroktexttop=",        "prefix", "number", {"BrowseFrm.Oklabel(0).top", "BrowseFrm.Oklabel(1).top+15"}},
    {"browserdirtextleft=",      "prefix", "number", {"BrowseFrm.Makedirlabel(0).left", "BrowseFrm.Makedirlabel(1).left+15"}},
    {"browserdirtexttop=",       "prefix", "number", {"BrowseFrm.Makedirlabel(0).top", "BrowseFrm.Makedirlabel(1).top+15"}},
    {"browserdirbuttonleft=",    "prefix", "number", {"BrowseFrm.MakeDir1.left", "BrowseFrm.Makedir2.left"}},
    {"browserdirbuttontop=",     "prefix", "number", {"BrowseFrm.MakeDir1.top", "BrowseFrm.Makedir2.top"}},
    {"browserdrivetop=",         "prefix", "number", {"BrowseFrm.Drive1.top"}},
    {"browserdriveleft=",        "prefix", "number", {"BrowseFrm.Drive1.left"}},
    {"browserdrivewidth=",       "prefix", "number", {"BrowseFrm.Drive1.width"}},
    {"browserdirtop=",           "prefix", "number", {"BrowseFrm.Dir1.top"}},
    {"browserdirleft=",          "prefix", "number", {"BrowseFrm.Dir1.left"}},
    {"browserdirwidth=",         "prefix", "number", {"BrowseFrm.Dir1.width"}},
    {"browserdirheight=",        "prefix", "number", {"BrowseFrm.Dir1.height"}},
    {"browserdirpathtexttop=",   "prefix", "number", {"BrowseFrm.DirPathLabel(0).top", "BrowseFrm.DirPathLabel(1).top+15"}},
    {"browserdirpathtextleft=",  "prefix", "number", {"BrowseFrm.DirPathLabel(0).left", "BrowseFrm.DirPathLabel(1).left+15"}},

    {"makedirfrmwidth=",         "prefix", "number", {"MakeDirFrm.width"}},
    {"makedirfrmheight=",        "prefix", "number", {"MakeDirFrm.height"}},
    {"makedirtitle=",            "prefix", "text",   {"MakeDirFrm.Titlebar(0).caption", "MakeDirFrm.Titlebar(1).caption"}},
    {"makedirtitletop=",         "prefix", "number", {"MakeDirFrm.Titlebar(0).top", "MakeDirFrm.Titlebar(1).top+15"}},
    {"makedirtitleleft=",        "prefix", "number", {"MakeDirFrm.Titlebar(0).left", "MakeDirFrm.Titlebar(1).left+15"}},
    {"makedirtexttop=",          "prefix", "number", {"MakeDirFrm.Text1.top"}},
    {"makedirtextleft=",         "prefix", "number", {"MakeDirFrm.Text1.left"}},
    {"makedirtextwidth=",        "prefix", "number", {"MakeDirFrm.Text1.width"}},
    {"makedirtextheight=",       "prefix", "number", {"MakeDirFrm.Text1.height"}},
    {"makedircancelbuttontop=",  "prefix", "number", {"MakeDirFrm.Cancel1.top", "MakeDirFrm.Cancel2.top"}},
    {"makedircancelbuttonleft=", "prefix", "number", {"MakeDirFrm.Cancel1.left", "MakeDirFrm.Cancel2.left"}},
    {"makedirokbuttonleft=",     "prefix", "number", {"MakeDirFrm.Ok1.left", "MakeDirFrm.Ok2.left"}},
    {"makedirokbuttontop=",      "prefix", "number", {"MakeDirFrm.Ok1.top", "MakeDirFrm.Ok2.top"}},
    {"makedircanceltextleft=",   "prefix", "number", {"MakeDirFrm.Cancellabel(0).left", "MakeDirFrm.Cancellabel(1).left+15"}},
    {"makedircanceltexttop=",    "prefix", "number", {"MakeDirFrm.Cancellabel(0).top", "MakeDirFrm.Cancellabel(1).top+15"}},
    {"makediroktextleft=",       "prefix", "number", {"MakeDirFrm.Oklabel(0).left", "MakeDirFrm.Oklabel(1).left+15"}},
    {"makediroktexttop=",        "prefix", "number", {"MakeDirFrm.Oklabel(0).top", "MakeDirFrm.Oklabel(1).top+15"}},

    {"unzipformwidth=",          "prefix", "number", {"UnzipFrm.width"}},
    {"unzipformheight=",         "prefix", "number", {"UnzipFrm.height"}},
    {"unzipprogress1top=",       "prefix", "number", {"UnzipFrm.Picture1.top", "UnzipFrm.Picture3.top"}},
    {"unzipprogress1left=",      "prefix", "number", {"UnzipFrm.Picture1.left", "UnzipFrm.Picture3.left"}},
    {"unzipprogress2top=",       "prefix", "number", {"UnzipFrm.Picture2.top", "UnzipFrm.Picture4.top"}},
    {"unzipprogress2left=",      "prefix", "number", {"UnzipFrm.Picture2.left", "UnzipFrm.Picture4.left"}},
    {"unzipcancelbuttontop=",    "prefix", "number", {"UnzipFrm.Cancel1.top", "UnzipFrm.Cancel2.top"}},
    {"unzipcancelbuttonleft=",   "prefix", "number", {"UnzipFrm.Cancel1.left", "UnzipFrm.Cancel2.left"}},
    {"unziptitle=",              "prefix", "text",   {"UnzipFrm.Titlebar(0).caption", "UnzipFrm.Titlebar(1).caption"}},
    {"unziptitletop=",           "prefix", "number", {"UnzipFrm.Titlebar(0).top", "UnzipFrm.Titlebar(1).top+15"}},
    {"unziptitleleft=",          "prefix", "number", {"UnzipFrm.Titlebar(0).left", "UnzipFrm.Titlebar(1).left+15"}},
    {"unzipcanceltexttop=",      "prefix", "number", {"UnzipFrm.Cancellabel(0).top", "UnzipFrm.Cancellabel(1).top+15"}},
    {"unzipcanceltextleft=",     "prefix", "number", {"UnzipFrm.Cancellabel(0).left", "UnzipFrm.Cancellabel(1).left+15"}},
    {"unzipstatustexttop=",      "prefix", "number", {"UnzipFrm.StatusLabel(0).top", "UnzipFrm.StatusLabel(1).top+15"}},
    {"unzipstatustextleft=",     "prefix", "number", {"UnzipFrm.StatusLabel(0).left", "UnzipFrm.StatusLabel(1).left+15"}},
};
// clang-format on

std::string formName(FormId id)
{
    switch (id) {
    case FormId::MainFrm: return "MainFrm";
    case FormId::InitFrm: return "InitFrm";
    case FormId::ViewNfoFrm: return "ViewNfoFrm";
    case FormId::BrowseFrm: return "BrowseFrm";
    case FormId::MakeDirFrm: return "MakeDirFrm";
    case FormId::UnzipFrm: return "UnzipFrm";
    }
    return "?";
}

std::string propertyName(Property p)
{
    switch (p) {
    case Property::FontName: return "fontname";
    case Property::FontBold: return "bold";
    case Property::FontSize: return "fontsize";
    case Property::ForeColor: return "forecolor";
    case Property::BackColor: return "backcolor";
    case Property::Caption: return "caption";
    case Property::Text: return "text";
    case Property::Width: return "width";
    case Property::Height: return "height";
    case Property::Top: return "top";
    case Property::Left: return "left";
    }
    return "?";
}

std::string describe(const SkinTarget& t)
{
    std::string s = formName(t.form) + ".";
    if (!t.control.isEmpty()) {
        s += t.control.toStdString();
        if (t.index >= 0)
            s += "(" + std::to_string(t.index) + ")";
        s += ".";
    }
    s += propertyName(t.property);
    if (t.offset)
        s += "+" + std::to_string(t.offset);
    return s;
}

std::string describeValue(const SkinKey& k)
{
    switch (k.value) {
    case ValueKind::Text: return "text";
    case ValueKind::Number: return "number";
    case ValueKind::Colour: return "colour";
    case ValueKind::Flag: return k.flag ? "flag on" : "flag off";
    }
    return "?";
}

TEST(SkinKeyTable, HoldsEveryKeyInOrderWithItsKindsAndTargets)
{
    const std::vector<SkinKey>& keys = skinKeys();
    ASSERT_EQ(kExpected.size(), 126u);
    ASSERT_EQ(keys.size(), kExpected.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const SkinKey& k = keys[i];
        const ExpectedKey& e = kExpected[i];
        SCOPED_TRACE("row " + std::to_string(i + 1) + " " + e.key);
        EXPECT_EQ(k.key.toStdString(), e.key);
        EXPECT_EQ(k.match == MatchKind::Prefix ? "prefix" : "whole line", e.match);
        EXPECT_EQ(describeValue(k), e.value);
        Targets actual;
        for (const SkinTarget& t : k.targets)
            actual.push_back(describe(t));
        EXPECT_EQ(actual, e.targets);
    }
    EXPECT_EQ(keys.front().targets.size(), 40u); // font=
    EXPECT_EQ(keys[2].targets.size(), 38u);      // fontsize=
}

TEST(SkinKeyTable, KeysAreUniqueAndNoneBeginsAnother)
{
    const std::vector<SkinKey>& keys = skinKeys();
    std::set<QString> seen;
    int wholeLine = 0;
    for (const SkinKey& k : keys) {
        EXPECT_TRUE(seen.insert(k.key).second) << k.key.toStdString() << " appears twice";
        EXPECT_EQ(k.key, k.key.toLower()) << k.key.toStdString();
        if (k.match == MatchKind::WholeLine) {
            ++wholeLine;
        } else {
            EXPECT_TRUE(k.key.contains(u'=')) << k.key.toStdString();
        }
        for (const SkinKey& other : keys) {
            if (&other != &k) {
                EXPECT_FALSE(other.key.startsWith(k.key))
                    << k.key.toStdString() << " begins " << other.key.toStdString();
            }
        }
    }
    EXPECT_EQ(wholeLine, 2);
}

bool fits(windowkit::ControlKind kind, Property p)
{
    using K = windowkit::ControlKind;
    const bool label = kind == K::Label;
    const bool textBox = kind == K::TextBox || kind == K::MultiLineTextBox;
    const bool list = kind == K::ListBox;
    const bool folderLists = kind == K::DirList || kind == K::DriveList;
    const bool picture = kind == K::PictureBox || kind == K::AutoPictureBox;
    switch (p) {
    case Property::FontName:
    case Property::FontBold:
    case Property::ForeColor: return label || textBox || list || folderLists;
    case Property::FontSize: return label || textBox || list;
    case Property::BackColor: return textBox || picture || list || folderLists;
    case Property::Caption: return label;
    case Property::Text: return textBox;
    case Property::Width:
    case Property::Height:
    case Property::Top:
    case Property::Left: return true;
    }
    return false;
}

bool takes(ValueKind v, Property p)
{
    switch (p) {
    case Property::FontName:
    case Property::Caption:
    case Property::Text: return v == ValueKind::Text;
    case Property::FontBold: return v == ValueKind::Flag;
    case Property::ForeColor:
    case Property::BackColor: return v == ValueKind::Colour;
    default: return v == ValueKind::Number;
    }
}

TEST(SkinKeyTable, EveryTargetIsAControlOfTheRealWindowsThatTakesTheProperty)
{
    test::SkinForms skin;
    for (const SkinKey& k : skinKeys()) {
        for (const SkinTarget& t : k.targets) {
            SCOPED_TRACE(k.key.toStdString() + " -> " + describe(t));
            windowkit::SkinWindow& window = skin.forms().form(t.form);
            EXPECT_TRUE(takes(k.value, t.property));
            if (t.control.isEmpty()) {
                EXPECT_TRUE(t.property == Property::Width || t.property == Property::Height);
                continue;
            }
            windowkit::Control* control = window.control(t.control, t.index);
            ASSERT_NE(control, nullptr);
            EXPECT_TRUE(fits(control->kind(), t.property));
            if (t.offset) {
                EXPECT_EQ(t.offset, kShadowOffset);
                EXPECT_EQ(t.index, 1);
                EXPECT_TRUE(t.property == Property::Top || t.property == Property::Left);
            }
            if (control->kind() == windowkit::ControlKind::Label) {
                EXPECT_NE(t.index, -1);
            }
        }
    }
}

} // namespace
} // namespace tavimo::skin
