// Every window comes up with the design-time values of its layout, drawn in the right order.
#include "fixturedisc.h"
#include "testsupport.h"

#include "menu/initfrm.h"
#include "menu/mainfrm.h"
#include "startup/forms.h"
#include "windowkit/skinwindow.h"
#include "windowkit/units.h"

#include <QImage>
#include <QScreen>
#include <QTextStream>

#include <cmath>
#include <functional>

#include <gtest/gtest.h>

namespace tavimo {
namespace {

using windowkit::kHighlightText;

// Window, control, index, left, top, width, height, shown, caption; then an optional text colour
// (hex BBGGRR, "HL" for the highlighted-text colour). "-" marks no caption.
const char kExpected[] = R"(
MainFrm Text1 -1 5640 240 3975 285 0 Text1
MainFrm List4 -1 2640 1560 855 2595 0 -
MainFrm List3 -1 1920 1560 735 2595 0 -
MainFrm List2 -1 1320 1560 615 2595 0 -
MainFrm UnpackButTxt -1 6840 240 975 285 0 Text3
MainFrm SetupButTxt -1 5640 240 1095 285 0 Text2
MainFrm Picture1 -1 5040 1320 1935 2295 1 -
MainFrm List1 -1 240 720 3255 2760 1 -
MainFrm UnpackLabel 0 7080 5520 2295 375 1 UnpackLabel(0)
MainFrm UnpackLabel 1 7080 6000 2295 375 1 UnpackLabel(1)
MainFrm Unpack2 -1 2640 5280 255 255 0 -
MainFrm Unpack1 -1 2640 4920 255 255 1 -
MainFrm InfoLabel 0 5160 5400 2535 375 1 Infolabel(0) HL
MainFrm InfoLabel 1 5160 5640 2535 375 1 Infolabel(1)
MainFrm Exitlabel 0 5160 5880 1095 375 1 Exitlabel(0) E0E0E0
MainFrm Exitlabel 1 5160 6120 1455 375 1 Exitlabel(1) 000000
MainFrm Info2 -1 2280 5280 255 255 0 -
MainFrm Info1 -1 2280 4920 255 255 1 -
MainFrm Exit2 -1 1920 4920 270 270 0 -
MainFrm Exit1 -1 1920 5280 270 270 1 -
MainFrm Titlebar 0 120 240 9015 375 1 Titlebar(0) HL
MainFrm Titlebar 1 120 480 9120 375 1 Tiltebar(1)
InitFrm Label1 0 -120 120 5655 255 1 Please_wait...
InitFrm Label1 1 15 0 5415 255 1 Please_wait...
ViewNfoFrm Text1 -1 2160 1560 1005 975 1 Text1\n
ViewNfoFrm Oklabel 0 3840 3600 2535 375 1 OkLabel HL
ViewNfoFrm Oklabel 1 3840 3840 2535 375 1 OkLabel
ViewNfoFrm Titlebar 0 240 5160 6975 375 1 # HL
ViewNfoFrm Titlebar 1 240 5400 6960 375 1 #
ViewNfoFrm Ok2 -1 2760 3600 375 375 0 -
ViewNfoFrm Ok1 -1 3240 3600 375 375 1 -
BrowseFrm Dir1 -1 240 1080 1335 1215 1 -
BrowseFrm Drive1 -1 240 600 1335 315 1 -
BrowseFrm DirPathLabel 0 1680 2040 7455 375 1 *
BrowseFrm DirPathLabel 1 1680 1680 7455 375 1 *
BrowseFrm Makedirlabel 0 3240 2640 1335 375 1 Makedirlabel(0)
BrowseFrm Makedirlabel 1 1320 2640 1335 375 1 Makedirlabel(1)
BrowseFrm Makedir2 -1 3960 4080 375 375 0 -
BrowseFrm MakeDir1 -1 480 4080 375 375 1 -
BrowseFrm Cancellabel 0 1200 5040 615 375 1 # E0E0E0
BrowseFrm Cancellabel 1 2760 5040 1455 375 1 # 000000
BrowseFrm Oklabel 0 4080 4560 2535 255 1 OkLabel HL
BrowseFrm Oklabel 1 1200 4560 2535 375 1 OkLabel
BrowseFrm Cancel2 -1 600 5040 270 270 0 -
BrowseFrm Cancel1 -1 240 5040 270 270 1 -
BrowseFrm Ok2 -1 720 4560 375 375 0 -
BrowseFrm Ok1 -1 240 4560 375 375 1 -
BrowseFrm Titlebar 0 240 3480 6975 375 1 # HL
BrowseFrm Titlebar 1 240 3240 6960 375 1 #
MakeDirFrm Text1 -1 370 630 3215 280 1 -
MakeDirFrm Oklabel 0 4440 600 2535 375 1 OkLabel HL
MakeDirFrm Cancellabel 0 120 1680 615 375 1 # E0E0E0
MakeDirFrm Titlebar 0 120 1200 6975 375 1 # HL
MakeDirFrm Titlebar 1 120 1440 6960 375 1 #
MakeDirFrm Cancellabel 1 120 1920 1455 375 1 # 000000
MakeDirFrm Oklabel 1 3960 1920 2535 375 1 OkLabel
MakeDirFrm Cancel2 -1 120 2520 270 270 0 -
MakeDirFrm Cancel1 -1 1920 2640 270 270 1 -
MakeDirFrm Ok2 -1 4080 960 375 375 0 -
MakeDirFrm Ok1 -1 3960 600 375 375 1 -
UnzipFrm Picture4 -1 480 1560 4980 225 1 -
UnzipFrm Picture3 -1 720 600 5340 225 1 -
UnzipFrm Picture2 -1 360 1320 4500 225 1 -
UnzipFrm Picture1 -1 360 960 5340 225 1 -
UnzipFrm Text2 -1 1080 2160 855 285 0 Text2
UnzipFrm Text1 -1 240 2160 735 285 0 Text1
UnzipFrm StatusLabel 0 360 600 8055 375 1 # FFFFFF
UnzipFrm Cancellabel 0 4080 1920 1455 375 1 # E0E0E0
UnzipFrm Titlebar 0 120 120 8415 375 1 # HL
UnzipFrm Cancellabel 1 4095 1935 1680 360 1 # 000000
UnzipFrm Titlebar 1 135 135 8400 360 1 #
UnzipFrm StatusLabel 1 375 615 8040 480 1 # 000000
UnzipFrm Cancel2 -1 3720 1920 270 270 0 -
UnzipFrm Cancel1 -1 3720 1920 270 270 1 -
)";

struct Expected {
    QString window, name;
    int index;
    double left, top, width, height;
    bool shown;
    QString caption; // "-": none checked; "*": set by the browser's load step
    QString colour;
};

std::vector<Expected> expectedRows()
{
    std::vector<Expected> rows;
    QString text = QString::fromLatin1(kExpected);
    QTextStream in(&text);
    while (!in.atEnd()) {
        const QStringList f = in.readLine().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (f.size() < 9)
            continue;
        QString caption = f[8];
        caption.replace(QLatin1Char('_'), QLatin1Char(' ')).replace(QLatin1String("\\n"), QLatin1String("\n"));
        rows.push_back({f[0], f[1], f[2].toInt(), f[3].toDouble(), f[4].toDouble(), f[5].toDouble(), f[6].toDouble(),
                        f[7] == QLatin1String("1"), caption, f.size() > 9 ? f[9] : QString()});
    }
    return rows;
}

const std::pair<const char*, FormId> kWindows[] = {
    {"MainFrm", FormId::MainFrm},     {"InitFrm", FormId::InitFrm},       {"ViewNfoFrm", FormId::ViewNfoFrm},
    {"BrowseFrm", FormId::BrowseFrm}, {"MakeDirFrm", FormId::MakeDirFrm}, {"UnzipFrm", FormId::UnzipFrm},
};

FormId formId(const QString& name)
{
    for (const auto& [n, id] : kWindows) {
        if (name == QLatin1String(n))
            return id;
    }
    ADD_FAILURE() << "unknown window " << name.toStdString();
    return FormId::MainFrm;
}

class LayoutTest : public ::testing::Test {
protected:
    test::DialogRecorder dialogs;
    test::FixtureDisc disc;
    Forms forms{disc.services()};
};

TEST_F(LayoutTest, EveryControlHasItsDesignTimeValues)
{
    const auto rows = expectedRows();
    ASSERT_EQ(rows.size(), 74u);
    for (const Expected& row : rows) {
        SCOPED_TRACE((row.window + QLatin1Char('.') + row.name + QLatin1Char('(') + QString::number(row.index) +
                      QLatin1Char(')'))
                         .toStdString());
        windowkit::Control* control = forms.form(formId(row.window)).control(row.name, row.index);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->left(), row.left);
        EXPECT_EQ(control->top(), row.top);
        EXPECT_EQ(control->width(), row.width);
        EXPECT_EQ(control->height(), row.height);
        EXPECT_EQ(control->visible(), row.shown);
        if (row.caption != QLatin1String("-") && row.caption != QLatin1String("*")) {
            EXPECT_EQ(control->caption().toStdString(), row.caption.toStdString());
        }
        if (row.colour == QLatin1String("HL")) {
            EXPECT_EQ(control->foreColor(), kHighlightText);
        } else if (!row.colour.isEmpty()) {
            EXPECT_EQ(control->foreColor(), row.colour.toInt(nullptr, 16));
        } else if (control->kind() == windowkit::ControlKind::Label) {
            EXPECT_FALSE(control->foreColor().has_value()) << "label default colour expected";
        }
        // Places become logical pixels at 15 twips each.
        if (control->kind() != windowkit::ControlKind::AutoPictureBox && row.width > 0) {
            EXPECT_EQ(control->widget()->geometry(),
                      QRect(windowkit::twipsToPixels(row.left), windowkit::twipsToPixels(row.top),
                            windowkit::twipsToPixels(row.width), windowkit::twipsToPixels(row.height)));
        }
    }
    // Every control of every window is in the table: nothing extra, nothing missing.
    size_t total = 0;
    for (const auto& [name, id] : kWindows)
        total += forms.form(id).controls().size();
    EXPECT_EQ(total, rows.size());
}

TEST_F(LayoutTest, WindowsHaveTheirDesignSizesAndSpecialControls)
{
    const std::tuple<FormId, double, double> sizes[] = {
        {FormId::MainFrm, 10095, 6870},  {FormId::InitFrm, 6780, 1485},    {FormId::ViewNfoFrm, 9645, 7395},
        {FormId::BrowseFrm, 7200, 5520}, {FormId::MakeDirFrm, 7350, 3225}, {FormId::UnzipFrm, 8760, 2565},
    };
    for (const auto& [id, w, h] : sizes) {
        windowkit::SkinWindow& window = forms.form(id);
        SCOPED_TRACE(window.formName().toStdString());
        EXPECT_EQ(window.formWidth(), w);
        EXPECT_EQ(window.formHeight(), h);
        EXPECT_EQ(window.size(), QSize(windowkit::twipsToPixels(w), windowkit::twipsToPixels(h)));
        EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
        EXPECT_FALSE(window.isVisible());
    }
    EXPECT_EQ(forms.mainFrm().windowTitle(), QStringLiteral("Tavimo"));
    EXPECT_FALSE(forms.mainFrm().windowIcon().isNull());
    // Drawn when asked for: a disc with its corners left clear, at the sizes offered.
    for (const int size : {16, 128}) {
        const QImage icon = forms.mainFrm().windowIcon().pixmap(size).toImage();
        ASSERT_EQ(icon.size(), QSize(size, size));
        EXPECT_EQ(icon.pixelColor(0, 0).alpha(), 0) << size;
        EXPECT_EQ(icon.pixelColor(size / 2, size / 2).alpha(), 255) << size;
    }
    EXPECT_EQ(forms.mainFrm().parentWidget(), nullptr) << "only the main window stands alone on the task bar";
    for (FormId id : {FormId::InitFrm, FormId::ViewNfoFrm, FormId::BrowseFrm, FormId::MakeDirFrm, FormId::UnzipFrm})
        EXPECT_NE(forms.form(id).parentWidget(), nullptr);

    auto& unzip = forms.form(FormId::UnzipFrm);
    ASSERT_NE(unzip.timer(QStringLiteral("Timer1")), nullptr);
    EXPECT_EQ(unzip.timer(QStringLiteral("Timer1"))->interval(), 0);
    auto* viewer = forms.form(FormId::ViewNfoFrm).control(QStringLiteral("Text1"));
    EXPECT_EQ(viewer->kind(), windowkit::ControlKind::MultiLineTextBox);
    EXPECT_EQ(viewer->fontName(), QStringLiteral("Terminal"));
    EXPECT_EQ(viewer->fontSize(), 9);
    EXPECT_EQ(forms.form(FormId::MakeDirFrm).control(QStringLiteral("Text1"))->backColor(), 0x008000);
}

// The row listed first is drawn on top, except that lists, text boxes, picture boxes and the
// drive and directory lists stay above every label and image.
TEST_F(LayoutTest, StackingFollowsTheLayoutOrder)
{
    auto heavy = [](windowkit::ControlKind kind) {
        return kind != windowkit::ControlKind::Label && kind != windowkit::ControlKind::Image;
    };
    for (const auto& [name, id] : kWindows) {
        windowkit::SkinWindow& window = forms.form(id);
        SCOPED_TRACE(name);
        const QObjectList children = window.children(); // bottom to top
        auto level = [&](windowkit::Control* c) { return children.indexOf(c->widget()); };
        const auto& controls = window.controls(); // layout order
        for (size_t a = 0; a < controls.size(); ++a) {
            for (size_t b = a + 1; b < controls.size(); ++b) {
                const bool aAbove = level(controls[a]) > level(controls[b]);
                const bool expectAbove = heavy(controls[a]->kind()) || !heavy(controls[b]->kind());
                EXPECT_EQ(aAbove, expectAbove)
                    << controls[a]->name().toStdString() << " vs " << controls[b]->name().toStdString();
            }
        }
    }
}

// A window paints every pixel itself: its bitmap where one covers it, its colour beyond the
// bitmap and under any transparency of it.
TEST_F(LayoutTest, TheWindowColourShowsWhereNoOpaqueBitmapCovers)
{
    windowkit::SkinWindow& window = forms.form(FormId::InitFrm);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, Qt::green);
    window.setPalette(palette);
    const QSize size = window.size();
    for (const bool opaque : {true, false}) {
        SCOPED_TRACE(opaque ? "an opaque bitmap" : "a transparent bitmap");
        QImage picture(size.width() / 2, size.height(), opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32);
        picture.fill(opaque ? QColor(Qt::red) : QColor(Qt::transparent));
        window.setBackground(QPixmap::fromImage(picture));
        const QImage shot = window.grab().toImage();
        const QPoint underBitmap(size.width() / 4, size.height() - 2), beyond(size.width() - 2, size.height() - 2);
        EXPECT_EQ(shot.pixelColor(underBitmap), opaque ? QColor(Qt::red) : QColor(Qt::green));
        EXPECT_EQ(shot.pixelColor(beyond), QColor(Qt::green));
    }
}

// Reaches a window's controls the way its own class does, for the lookups a class could get wrong.
class LookupProbe final : public windowkit::SkinWindow {
public:
    LookupProbe() : SkinWindow(windowkit::unzipFrmLayout(), nullptr) {}
    using SkinWindow::get;
    using SkinWindow::getTimer;
};

// A misspelt name or a wrong kind in a window's class ends the program with the names involved,
// rather than handing out a null or mistyped reference.
TEST(LookupDeathTest, AControlOrWindowOfAnotherNameOrKindEndsTheProgramSayingWhich)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::pair<std::function<void()>, const char*> cases[] = {
        {[] { LookupProbe().get<windowkit::TextBox>("Txet1"); }, "UnzipFrm has no control Txet1"},
        {[] { LookupProbe().get<windowkit::ListBox>("Text1"); }, "UnzipFrm's control Text1 .*TextBox.*not a.*ListBox"},
        {[] { LookupProbe().get<windowkit::Label>("StatusLabel", 2); }, "no control StatusLabel \\(index 2\\)"},
        {[] { LookupProbe().getTimer("Timer2"); }, "UnzipFrm has no control Timer2"},
        {[] {
             test::FixtureDisc disc;
             Forms forms(disc.services());
             forms.as<menu::InitFrm>(FormId::MainFrm);
         },
         "MainFrm.*not the .*InitFrm"},
    };
    for (const auto& [lookUp, message] : cases)
        EXPECT_DEATH(lookUp(), message);
}

struct CentreCase {
    const char* name;
    int width, height; // pixels, as the skin sizes the window
};

void PrintTo(const CentreCase& c, std::ostream* os)
{
    *os << c.name;
}

class Centring : public ::testing::TestWithParam<CentreCase> {};

// A window lies in the middle of the screen to the device pixel: the room left and right (above
// and below) differs by no more than the one pixel an odd difference leaves, at any scale (the
// suite runs again at scale 2).
TEST_P(Centring, LeavesTheSameRoomOnEachSide)
{
    const CentreCase& c = GetParam();
    windowkit::SkinWindow window(windowkit::initFrmLayout(), nullptr);
    window.setFormWidth(windowkit::pixelsToTwips(c.width));
    window.setFormHeight(windowkit::pixelsToTwips(c.height));
    window.centre();
    const QScreen* screen = window.screen();
    ASSERT_NE(screen, nullptr);
    const double ratio = screen->devicePixelRatio();
    const QRect area = screen->geometry();
    const QRect placed(window.pos(), window.size());
    const double left = (placed.left() - area.left()) * ratio, right = (area.right() - placed.right()) * ratio;
    const double top = (placed.top() - area.top()) * ratio, bottom = (area.bottom() - placed.bottom()) * ratio;
    EXPECT_LE(std::abs(left - right), ratio) << "left " << left << ", right " << right << " device pixels";
    EXPECT_LE(std::abs(top - bottom), ratio) << "top " << top << ", bottom " << bottom << " device pixels";
}

INSTANTIATE_TEST_SUITE_P(Sizes, Centring,
                         ::testing::Values(CentreCase{"even", 300, 100}, CentreCase{"odd", 301, 101},
                                           CentreCase{"wider_than_high", 640, 32}),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace tavimo
