// Limits that the media cannot push past, seen on the real windows: sizes the skin asks for
// beyond any screen, texts of megabytes in labels.
#include "fixturedisc.h"
#include "menudisc.h"
#include "testsupport.h"

#include "platform/textfit.h"
#include "skin/skinreader.h"

#include "startup/forms.h"
#include "windowkit/skinwindow.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include <algorithm>

namespace tavimo {
namespace {

// A window is drawn into a backing store of its full size: whatever the skin says, no side is
// more than twice the largest screen (or 16384 pixels), while the size in twips reads back as set.
TEST(WindowBudget, WindowsAreClampedToWhatAScreenCanShow)
{
    test::DialogRecorder dialogs;
    test::FixtureDisc disc;
    Forms forms(disc.services());
    int largest = 0;
    for (const QScreen* screen : QGuiApplication::screens())
        largest = std::max({largest, screen->geometry().width(), screen->geometry().height()});
    const int limit = std::min(windowkit::kMaxWindowSide, 2 * std::max(largest, 1024));
    for (FormId id : {FormId::MainFrm, FormId::ViewNfoFrm, FormId::BrowseFrm}) {
        windowkit::SkinWindow& window = forms.form(id);
        SCOPED_TRACE(window.formName().toStdString());
        window.setFormWidth(1e30);
        window.setFormHeight(15.0 * 700);
        EXPECT_EQ(window.formWidth(), 1e30);
        EXPECT_EQ(window.size(), QSize(limit, 700));
        window.setFormHeight(1e9);
        EXPECT_EQ(window.size(), QSize(limit, limit));
        window.setFormHeight(-5);
        EXPECT_EQ(window.size(), QSize(limit, 1));
    }
}

// A label lays out its whole text each time it is drawn: a package name or a skin caption of
// megabytes would hold the screen for seconds. Labels show a cut of it, beginning and end kept,
// while the caption reads back whole, so that the action button still knows its own caption.
TEST(LabelBudget, LabelsShowLongTextsCutAndKeepTheirCaptions)
{
    const QString program = QStringLiteral("SETUP\\") + QString(1000000, QLatin1Char('P')) + QStringLiteral("END.SH");
    const QString setupCaption = QStringLiteral("Setup ") + QString(1000000, QLatin1Char('s')) + QStringLiteral(" now");
    test::MenuDisc menu(program.toUtf8() + ",SETUP.NFO,SETUP.BMP,Setup\r\n");
    menu::MainFrm& main = menu.load(setupCaption);
    QString error;
    ASSERT_TRUE(skin::ApplySkinLine(
        *menu.forms, QStringLiteral("maintitle=Title ") + QString(1000000, QLatin1Char('t')) + QStringLiteral(" end"),
        error));
    menu.select(0);
    main.actionCommand();

    ASSERT_EQ(menu.launcher.starts.size(), 1u); // the caption still reads as the setup caption
    const struct {
        const char* name;
        const windowkit::Label& label;
        QString caption;
    } labels[] = {
        {"message", menu.message().Label1[0],
         QStringLiteral("Executing ") + menu.baseFolder() + QString(program).replace(u'\\', u'/')},
        // The hidden text box that keeps the setup caption holds at most 32767 characters.
        {"action button", main.UnpackLabel[0], main.SetupButTxt.text()},
        {"title", main.Titlebar[1],
         QStringLiteral("Title ") + QString(1000000, QLatin1Char('t')) + QStringLiteral(" end")},
    };
    for (const auto& l : labels) {
        SCOPED_TRACE(l.name);
        // Texts of a megabyte are compared without printing them.
        EXPECT_TRUE(l.label.caption() == l.caption)
            << l.label.caption().size() << " characters, ending " << l.label.caption().right(40).toStdString();
        const QString shown = l.label.text();
        EXPECT_LE(shown.size(), platform::kMaxLabelChars);
        EXPECT_TRUE(shown.startsWith(l.caption.left(20))) << shown.left(40).toStdString();
        EXPECT_TRUE(shown.endsWith(l.caption.right(20))) << shown.right(40).toStdString();
        EXPECT_TRUE(shown.contains(QChar(0x2026)));
    }
}

} // namespace
} // namespace tavimo
