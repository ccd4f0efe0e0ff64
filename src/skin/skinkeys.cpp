// The skin keys as one table, one row a key, each with its targets in the order they are set.
// Rows name their targets through a few shorthands (a label pair, a placed label pair, a run of
// pairs) that are spelled out once into the flat per-key target lists the reader walks.
#include "skin/skinkeys.h"

#include <initializer_list>
#include <span>

namespace tavimo::skin {

namespace {

struct PairName {
    FormId form;
    const char* name;
};

enum class Labels { One, Both, Placed, Face, Shadow };

// One entry of a row: a single control or window, or one or more label pairs.
struct Item {
    Labels labels;
    Property property;
    FormId form = FormId::MainFrm;
    const char* control = nullptr; // nullptr with Labels::One: the window itself
    std::span<const PairName> pairs{};
};

struct Row {
    const char* key;
    MatchKind match;
    ValueKind value;
    bool flag;
    std::initializer_list<Item> items;
};

constexpr FormId Main = FormId::MainFrm;
constexpr FormId Init = FormId::InitFrm;
constexpr FormId View = FormId::ViewNfoFrm;
constexpr FormId Browse = FormId::BrowseFrm;
constexpr FormId MakeDir = FormId::MakeDirFrm;
constexpr FormId Unzip = FormId::UnzipFrm;

// A control that is no label of a pair.
constexpr Item one(FormId form, const char* control, Property property)
{
    return {Labels::One, property, form, control};
}
// The window itself.
constexpr Item window(FormId form, Property property)
{
    return {Labels::One, property, form, nullptr};
}
// Label (0), then label (1), both given the same value.
constexpr Item both(FormId form, const char* pair, Property property)
{
    return {Labels::Both, property, form, pair};
}
// Label (0) at the number, label (1) at the number plus the shadow offset.
constexpr Item placed(FormId form, const char* pair, Property property)
{
    return {Labels::Placed, property, form, pair};
}
// Each pair of a run in turn: both labels, only the face labels or only the shadow labels.
constexpr Item pairs(std::span<const PairName> run, Property property, Labels labels = Labels::Both)
{
    return {labels, property, FormId::MainFrm, nullptr, run};
}

// clang-format off

// The label pairs that the font and colour keys reach, in their order.
constexpr PairName kSkinnedPairs[] = {
    {Unzip,   "Cancellabel"},
    {Unzip,   "Titlebar"},
    {Unzip,   "StatusLabel"},
    {MakeDir, "Cancellabel"},
    {MakeDir, "Oklabel"},
    {MakeDir, "Titlebar"},
    {Main,    "Titlebar"},
    {Main,    "Exitlabel"},
    {Main,    "InfoLabel"},
    {Main,    "UnpackLabel"},
    {View,    "Titlebar"},
    {View,    "Oklabel"},
    {Browse,  "Titlebar"},
    {Browse,  "Cancellabel"},
    {Browse,  "Oklabel"},
    {Browse,  "Makedirlabel"},
    {Browse,  "DirPathLabel"},
    {Init,    "Label1"},
};
// The font keys reach the text box and the title list after the sixth pair, the folder lists
// after the sixteenth.
constexpr std::span<const PairName> kSkinned(kSkinnedPairs);
constexpr auto kSkinnedHead = kSkinned.first(6);
constexpr auto kSkinnedMiddle = kSkinned.subspan(6, 10);
constexpr auto kSkinnedTail = kSkinned.subspan(16);

constexpr PairName kOkCaptions[] = {
    {MakeDir, "Oklabel"}, {View, "Oklabel"}, {Browse, "Oklabel"},
};
constexpr PairName kCancelCaptions[] = {
    {Unzip, "Cancellabel"}, {MakeDir, "Cancellabel"}, {Browse, "Cancellabel"},
};
constexpr PairName kButtonCaptions[] = {
    {Unzip,   "Cancellabel"},
    {MakeDir, "Cancellabel"},
    {MakeDir, "Oklabel"},
    {Main,    "Exitlabel"},
    {Main,    "InfoLabel"},
    {Main,    "UnpackLabel"},
    {View,    "Oklabel"},
    {Browse,  "Cancellabel"},
    {Browse,  "Oklabel"},
    {Browse,  "Makedirlabel"},
};

using P = Property;
constexpr MatchKind Pre = MatchKind::Prefix;
constexpr MatchKind Whole = MatchKind::WholeLine;
constexpr ValueKind Txt = ValueKind::Text;
constexpr ValueKind Num = ValueKind::Number;
constexpr ValueKind Col = ValueKind::Colour;
constexpr ValueKind Flg = ValueKind::Flag;

const Row kRows[] = {
    // Fonts and colours.
    {"font=",          Pre, Txt, false, {pairs(kSkinnedHead, P::FontName), one(MakeDir, "Text1", P::FontName), one(Main, "List1", P::FontName),
                                         pairs(kSkinnedMiddle, P::FontName), one(Browse, "Dir1", P::FontName), one(Browse, "Drive1", P::FontName),
                                         pairs(kSkinnedTail, P::FontName)}},
    {"fontbold=true",  Pre, Flg, true,  {pairs(kSkinnedHead, P::FontBold), one(MakeDir, "Text1", P::FontBold), one(Main, "List1", P::FontBold),
                                         pairs(kSkinnedMiddle, P::FontBold), one(Browse, "Dir1", P::FontBold), one(Browse, "Drive1", P::FontBold),
                                         pairs(kSkinnedTail, P::FontBold)}},
    {"fontsize=",      Pre, Num, false, {pairs(kSkinnedHead, P::FontSize), one(MakeDir, "Text1", P::FontSize), one(Main, "List1", P::FontSize),
                                         pairs(kSkinnedMiddle, P::FontSize), pairs(kSkinnedTail, P::FontSize)}},
    {"forecolor=",     Pre, Col, false, {pairs(kSkinned, P::ForeColor, Labels::Face)}},
    {"backcolor=",     Pre, Col, false, {pairs(kSkinned, P::ForeColor, Labels::Shadow)}},
    {"textforecolor=", Pre, Col, false, {one(MakeDir, "Text1", P::ForeColor), one(Main, "List1", P::ForeColor),
                                         one(Browse, "Dir1", P::ForeColor), one(Browse, "Drive1", P::ForeColor)}},
    {"textbackcolor=", Pre, Col, false, {one(MakeDir, "Text1", P::BackColor), one(Main, "Picture1", P::BackColor), one(Main, "List1", P::BackColor),
                                         one(Browse, "Dir1", P::BackColor), one(Browse, "Drive1", P::BackColor)}},

    // Button captions and sizes, the message window.
    {"okbutton=",           Pre, Txt, false, {pairs(kOkCaptions, P::Caption)}},
    {"okbuttonwidth=",      Pre, Num, false, {pairs(kOkCaptions, P::Width)}},
    {"cancelbutton=",       Pre, Txt, false, {pairs(kCancelCaptions, P::Caption)}},
    {"cancelbuttonwidth=",  Pre, Num, false, {pairs(kCancelCaptions, P::Width)}},
    {"exitbutton=",         Pre, Txt, false, {both(Main, "Exitlabel", P::Caption)}},
    {"exitbuttonwidth=",    Pre, Num, false, {both(Main, "Exitlabel", P::Width)}},
    {"infobutton=",         Pre, Txt, false, {both(Main, "InfoLabel", P::Caption)}},
    {"infobuttonwidth=",    Pre, Num, false, {both(Main, "InfoLabel", P::Width)}},
    {"unpackbutton=",       Pre, Txt, false, {both(Main, "UnpackLabel", P::Caption), one(Main, "UnpackButTxt", P::Text)}},
    {"unpackbuttonwidth=",  Pre, Num, false, {both(Main, "UnpackLabel", P::Width)}},
    {"setupbutton=",        Pre, Txt, false, {one(Main, "SetupButTxt", P::Text)}},
    {"makedirbutton=",      Pre, Txt, false, {both(Browse, "Makedirlabel", P::Caption)}},
    {"makedirbuttonwidth=", Pre, Num, false, {both(Browse, "Makedirlabel", P::Width)}},
    {"buttonheight=",       Pre, Num, false, {pairs(kButtonCaptions, P::Height)}},
    {"messagefrmwidth=",    Pre, Num, false, {window(Init, P::Width)}},
    {"messagefrmheight=",   Pre, Num, false, {window(Init, P::Height)}},
    {"messagetexttop=",     Pre, Num, false, {placed(Init, "Label1", P::Top)}},

    // Main window.
    {"mainfrmwidth=",            Pre, Num, false, {window(Main, P::Width)}},
    {"mainfrmheight=",           Pre, Num, false, {window(Main, P::Height)}},
    {"maintitle=",               Pre, Txt, false, {both(Main, "Titlebar", P::Caption)}},
    {"maintitletop=",            Pre, Num, false, {placed(Main, "Titlebar", P::Top)}},
    {"maintitleleft=",           Pre, Num, false, {placed(Main, "Titlebar", P::Left)}},
    {"mainfrmpicttop=",          Pre, Num, false, {one(Main, "Picture1", P::Top)}},
    {"mainfrmpictleft=",         Pre, Num, false, {one(Main, "Picture1", P::Left)}},
    {"mainfrmpictwidth=",        Pre, Num, false, {one(Main, "Picture1", P::Width)}},
    {"mainfrmpictheight=",       Pre, Num, false, {one(Main, "Picture1", P::Height)}},
    {"mainfrmlisttop=",          Pre, Num, false, {one(Main, "List1", P::Top)}},
    {"mainfrmlistleft=",         Pre, Num, false, {one(Main, "List1", P::Left)}},
    {"mainfrmlistwidth=",        Pre, Num, false, {one(Main, "List1", P::Width)}},
    {"mainfrmlistheight=",       Pre, Num, false, {one(Main, "List1", P::Height)}},
    {"mainfrmexitbuttontop=",    Pre, Num, false, {one(Main, "Exit1", P::Top), one(Main, "Exit2", P::Top)}},
    {"mainfrmexitbuttonleft=",   Pre, Num, false, {one(Main, "Exit1", P::Left), one(Main, "Exit2", P::Left)}},
    {"mainfrmexittextleft=",     Pre, Num, false, {placed(Main, "Exitlabel", P::Left)}},
    {"mainfrmexittexttop=",      Pre, Num, false, {placed(Main, "Exitlabel", P::Top)}},
    {"mainfrminfobuttontop=",    Pre, Num, false, {one(Main, "Info1", P::Top), one(Main, "Info2", P::Top)}},
    {"mainfrminfobuttonleft=",   Pre, Num, false, {one(Main, "Info1", P::Left), one(Main, "Info2", P::Left)}},
    {"mainfrminfotextleft=",     Pre, Num, false, {placed(Main, "InfoLabel", P::Left)}},
    {"mainfrminfotexttop=",      Pre, Num, false, {placed(Main, "InfoLabel", P::Top)}},
    {"mainfrmunpackbuttontop=",  Pre, Num, false, {one(Main, "Unpack1", P::Top), one(Main, "Unpack2", P::Top)}},
    {"mainfrmunpackbuttonleft=", Pre, Num, false, {one(Main, "Unpack1", P::Left), one(Main, "Unpack2", P::Left)}},
    {"mainfrmunpacktextleft=",   Pre, Num, false, {placed(Main, "UnpackLabel", P::Left)}},
    {"mainfrmunpacktexttop=",    Pre, Num, false, {placed(Main, "UnpackLabel", P::Top)}},

    // Info viewer: its text box is reached by these keys only.
    {"viewnfobackcolor=",     Pre,   Col, false, {one(View, "Text1", P::BackColor)}},
    {"viewnfoforecolor=",     Pre,   Col, false, {one(View, "Text1", P::ForeColor)}},
    {"viewnfofont=",          Pre,   Txt, false, {one(View, "Text1", P::FontName)}},
    {"viewnfofontsize=",      Pre,   Num, false, {one(View, "Text1", P::FontSize)}},
    {"viewnfofontbold=true",  Whole, Flg, true,  {one(View, "Text1", P::FontBold)}},
    {"viewnfofontbold=false", Whole, Flg, false, {one(View, "Text1", P::FontBold)}},
    {"viewnfofrmwidth=",      Pre,   Num, false, {window(View, P::Width)}},
    {"viewnfofrmheight=",     Pre,   Num, false, {window(View, P::Height)}},
    {"viewnfotitle=",         Pre,   Txt, false, {both(View, "Titlebar", P::Caption)}},
    {"viewnfotitletop=",      Pre,   Num, false, {placed(View, "Titlebar", P::Top)}},
    {"viewnfotitleleft=",     Pre,   Num, false, {placed(View, "Titlebar", P::Left)}},
    {"viewnfotexttop=",       Pre,   Num, false, {one(View, "Text1", P::Top)}},
    {"viewnfotextleft=",      Pre,   Num, false, {one(View, "Text1", P::Left)}},
    {"viewnfotextwidth=",     Pre,   Num, false, {one(View, "Text1", P::Width)}},
    {"viewnfotextheight=",    Pre,   Num, false, {one(View, "Text1", P::Height)}},
    {"viewnfooktextleft=",    Pre,   Num, false, {placed(View, "Oklabel", P::Left)}},
    {"viewnfooktexttop=",     Pre,   Num, false, {placed(View, "Oklabel", P::Top)}},
    {"viewnfookbuttonleft=",  Pre,   Num, false, {one(View, "Ok1", P::Left), one(View, "Ok2", P::Left)}},
    {"viewnfookbuttontop=",   Pre,   Num, false, {one(View, "Ok1", P::Top), one(View, "Ok2", P::Top)}},

    // Folder browser. "dir" names the new-folder button's caption and images, the directory
    // list, or the path label, depending on the rest of the key.
    {"browserfrmwidth=",         Pre, Num, false, {window(Browse, P::Width)}},
    {"browserfrmheight=",        Pre, Num, false, {window(Browse, P::Height)}},
    {"browsertitle=",            Pre, Txt, false, {both(Browse, "Titlebar", P::Caption)}},
    {"browsertitletop=",         Pre, Num, false, {placed(Browse, "Titlebar", P::Top)}},
    {"browsertitleleft=",        Pre, Num, false, {placed(Browse, "Titlebar", P::Left)}},
    {"browsercancelbuttontop=",  Pre, Num, false, {one(Browse, "Cancel1", P::Top), one(Browse, "Cancel2", P::Top)}},
    {"browsercancelbuttonleft=", Pre, Num, false, {one(Browse, "Cancel1", P::Left), one(Browse, "Cancel2", P::Left)}},
    {"browserokbuttonleft=",     Pre, Num, false, {one(Browse, "Ok1", P::Left), one(Browse, "Ok2", P::Left)}},
    {"browserokbuttontop=",      Pre, Num, false, {one(Browse, "Ok1", P::Top), one(Browse, "Ok2", P::Top)}},
    {"browsercanceltextleft=",   Pre, Num, false, {placed(Browse, "Cancellabel", P::Left)}},
    {"browsercanceltexttop=",    Pre, Num, false, {placed(Browse, "Cancellabel", P::Top)}},
    {"browseroktextleft=",       Pre, Num, false, {placed(Browse, "Oklabel", P::Left)}},
    {"browseroktexttop=",        Pre, Num, false, {placed(Browse, "Oklabel", P::Top)}},
    {"browserdirtextleft=",      Pre, Num, false, {placed(Browse, "Makedirlabel", P::Left)}},
    {"browserdirtexttop=",       Pre, Num, false, {placed(Browse, "Makedirlabel", P::Top)}},
    {"browserdirbuttonleft=",    Pre, Num, false, {one(Browse, "MakeDir1", P::Left), one(Browse, "Makedir2", P::Left)}},
    {"browserdirbuttontop=",     Pre, Num, false, {one(Browse, "MakeDir1", P::Top), one(Browse, "Makedir2", P::Top)}},
    {"browserdrivetop=",         Pre, Num, false, {one(Browse, "Drive1", P::Top)}},
    {"browserdriveleft=",        Pre, Num, false, {one(Browse, "Drive1", P::Left)}},
    {"browserdrivewidth=",       Pre, Num, false, {one(Browse, "Drive1", P::Width)}},
    {"browserdirtop=",           Pre, Num, false, {one(Browse, "Dir1", P::Top)}},
    {"browserdirleft=",          Pre, Num, false, {one(Browse, "Dir1", P::Left)}},
    {"browserdirwidth=",         Pre, Num, false, {one(Browse, "Dir1", P::Width)}},
    {"browserdirheight=",        Pre, Num, false, {one(Browse, "Dir1", P::Height)}},
    {"browserdirpathtexttop=",   Pre, Num, false, {placed(Browse, "DirPathLabel", P::Top)}},
    {"browserdirpathtextleft=",  Pre, Num, false, {placed(Browse, "DirPathLabel", P::Left)}},

    // New-folder window.
    {"makedirfrmwidth=",         Pre, Num, false, {window(MakeDir, P::Width)}},
    {"makedirfrmheight=",        Pre, Num, false, {window(MakeDir, P::Height)}},
    {"makedirtitle=",            Pre, Txt, false, {both(MakeDir, "Titlebar", P::Caption)}},
    {"makedirtitletop=",         Pre, Num, false, {placed(MakeDir, "Titlebar", P::Top)}},
    {"makedirtitleleft=",        Pre, Num, false, {placed(MakeDir, "Titlebar", P::Left)}},
    {"makedirtexttop=",          Pre, Num, false, {one(MakeDir, "Text1", P::Top)}},
    {"makedirtextleft=",         Pre, Num, false, {one(MakeDir, "Text1", P::Left)}},
    {"makedirtextwidth=",        Pre, Num, false, {one(MakeDir, "Text1", P::Width)}},
    {"makedirtextheight=",       Pre, Num, false, {one(MakeDir, "Text1", P::Height)}},
    {"makedircancelbuttontop=",  Pre, Num, false, {one(MakeDir, "Cancel1", P::Top), one(MakeDir, "Cancel2", P::Top)}},
    {"makedircancelbuttonleft=", Pre, Num, false, {one(MakeDir, "Cancel1", P::Left), one(MakeDir, "Cancel2", P::Left)}},
    {"makedirokbuttonleft=",     Pre, Num, false, {one(MakeDir, "Ok1", P::Left), one(MakeDir, "Ok2", P::Left)}},
    {"makedirokbuttontop=",      Pre, Num, false, {one(MakeDir, "Ok1", P::Top), one(MakeDir, "Ok2", P::Top)}},
    {"makedircanceltextleft=",   Pre, Num, false, {placed(MakeDir, "Cancellabel", P::Left)}},
    {"makedircanceltexttop=",    Pre, Num, false, {placed(MakeDir, "Cancellabel", P::Top)}},
    {"makediroktextleft=",       Pre, Num, false, {placed(MakeDir, "Oklabel", P::Left)}},
    {"makediroktexttop=",        Pre, Num, false, {placed(MakeDir, "Oklabel", P::Top)}},

    // Progress window: its size keys say "form", not "frm".
    {"unzipformwidth=",          Pre, Num, false, {window(Unzip, P::Width)}},
    {"unzipformheight=",         Pre, Num, false, {window(Unzip, P::Height)}},
    {"unzipprogress1top=",       Pre, Num, false, {one(Unzip, "Picture1", P::Top), one(Unzip, "Picture3", P::Top)}},
    {"unzipprogress1left=",      Pre, Num, false, {one(Unzip, "Picture1", P::Left), one(Unzip, "Picture3", P::Left)}},
    {"unzipprogress2top=",       Pre, Num, false, {one(Unzip, "Picture2", P::Top), one(Unzip, "Picture4", P::Top)}},
    {"unzipprogress2left=",      Pre, Num, false, {one(Unzip, "Picture2", P::Left), one(Unzip, "Picture4", P::Left)}},
    {"unzipcancelbuttontop=",    Pre, Num, false, {one(Unzip, "Cancel1", P::Top), one(Unzip, "Cancel2", P::Top)}},
    {"unzipcancelbuttonleft=",   Pre, Num, false, {one(Unzip, "Cancel1", P::Left), one(Unzip, "Cancel2", P::Left)}},
    {"unziptitle=",              Pre, Txt, false, {both(Unzip, "Titlebar", P::Caption)}},
    {"unziptitletop=",           Pre, Num, false, {placed(Unzip, "Titlebar", P::Top)}},
    {"unziptitleleft=",          Pre, Num, false, {placed(Unzip, "Titlebar", P::Left)}},
    {"unzipcanceltexttop=",      Pre, Num, false, {placed(Unzip, "Cancellabel", P::Top)}},
    {"unzipcanceltextleft=",     Pre, Num, false, {placed(Unzip, "Cancellabel", P::Left)}},
    {"unzipstatustexttop=",      Pre, Num, false, {placed(Unzip, "StatusLabel", P::Top)}},
    {"unzipstatustextleft=",     Pre, Num, false, {placed(Unzip, "StatusLabel", P::Left)}},
};

// clang-format on

void addLabel(std::vector<SkinTarget>& out, FormId form, const char* pair, int index, Property property, int offset = 0)
{
    out.push_back({form, QString::fromLatin1(pair), index, property, offset});
}

void expand(const Item& item, std::vector<SkinTarget>& out)
{
    switch (item.labels) {
    case Labels::One:
        out.push_back({item.form, item.control ? QString::fromLatin1(item.control) : QString(), -1, item.property, 0});
        return;
    case Labels::Both:
        if (item.pairs.empty()) {
            addLabel(out, item.form, item.control, 0, item.property);
            addLabel(out, item.form, item.control, 1, item.property);
        }
        for (const PairName& p : item.pairs) {
            addLabel(out, p.form, p.name, 0, item.property);
            addLabel(out, p.form, p.name, 1, item.property);
        }
        return;
    case Labels::Placed:
        addLabel(out, item.form, item.control, 0, item.property);
        addLabel(out, item.form, item.control, 1, item.property, kShadowOffset);
        return;
    case Labels::Face:
    case Labels::Shadow:
        for (const PairName& p : item.pairs)
            addLabel(out, p.form, p.name, item.labels == Labels::Face ? 0 : 1, item.property);
        return;
    }
}

std::vector<SkinKey> buildKeys()
{
    std::vector<SkinKey> keys;
    keys.reserve(std::size(kRows));
    for (const Row& row : kRows) {
        SkinKey key{QString::fromLatin1(row.key), row.match, row.value, row.flag, {}};
        for (const Item& item : row.items)
            expand(item, key.targets);
        keys.push_back(std::move(key));
    }
    return keys;
}

} // namespace

const std::vector<SkinKey>& skinKeys()
{
    static const std::vector<SkinKey> keys = buildKeys();
    return keys;
}

} // namespace tavimo::skin
