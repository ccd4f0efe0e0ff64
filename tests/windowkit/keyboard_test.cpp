// Every window from the keyboard: the Tab order, the highlight that follows the focus, the keys
// that press and cancel, the busy guard, and what a screen reader is told. Real key events on the
// real windows, shown on the offscreen platform (which gives a shown window the focus).
#include "casename.h"
#include "windowstest.h"

#include "menu/initfrm.h"
#include "menu/mainfrm.h"
#include "menu/viewnfofrm.h"
#include "startup/forms.h"
#include "unpack/browsefrm.h"
#include "unpack/makedirfrm.h"
#include "unpack/unzipfrm.h"
#include "windowkit/skinwindow.h"

#include <QAccessible>
#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace tavimo {
namespace {

using KeyboardTest = test::WindowsTest;
using test::focusName;
using test::key;
using test::lit;
using test::PrintTo;

struct OrderCase {
    const char* name;
    FormId form;
    bool selected;
    QStringList highlightSet;
    // The stops from the first one on, each with the highlight that shows while it has the focus.
    std::vector<std::pair<QString, QStringList>> stops;
};

class TabOrder : public KeyboardTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(TabOrder, VisitsEveryStopInOrderAndTheHighlightFollows)
{
    const OrderCase& c = GetParam();
    if (c.selected)
        select();
    windowkit::SkinWindow& window = forms.form(c.form);
    // As the last showing left them, the pointer or the keys on one button then another.
    for (const QString& image : c.highlightSet)
        window.control(image)->setVisible(true);
    ASSERT_TRUE(open(window));
    ASSERT_EQ(focusName(window), c.stops.front().first) << "the first stop has the focus when the window opens";
    EXPECT_EQ(lit(window, c.highlightSet), QStringList()) << "opening lights nothing, nor leaves anything lit";
    // The keyboard's user sees where the keys begin before pressing one.
    EXPECT_TRUE(window.focusFrame()->isVisible()) << "no visible focus when the window opens";

    // Forwards twice round, so that the wrap from the last stop to the first is seen too.
    for (size_t i = 1; i <= 2 * c.stops.size(); ++i) {
        key(Qt::Key_Tab);
        const auto& [name, highlight] = c.stops[i % c.stops.size()];
        EXPECT_EQ(focusName(window), name) << "after Tab " << i;
        EXPECT_EQ(lit(window, c.highlightSet), highlight) << "on " << name.toStdString();
        EXPECT_TRUE(window.focusFrame()->isVisible()) << "no visible focus on " << name.toStdString();
        if (QWidget* focused = window.focusWidget()) {
            EXPECT_TRUE(window.focusFrame()->geometry().contains(focused->geometry())) << name.toStdString();
        }
    }
    // And back.
    for (size_t i = 1; i <= c.stops.size(); ++i) {
        key(Qt::Key_Backtab, Qt::ShiftModifier);
        const auto& [name, highlight] = c.stops[(2 * c.stops.size() - i) % c.stops.size()];
        EXPECT_EQ(focusName(window), name) << "after Shift+Tab " << i;
        EXPECT_EQ(lit(window, c.highlightSet), highlight) << "on " << name.toStdString();
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(AllWindows, TabOrder, ::testing::Values(
    OrderCase{"main", FormId::MainFrm, true, {"Exit2", "Info2", "Unpack2"},
              {{"List1", {}}, {"Info1", {"Info2"}}, {"Unpack1", {"Unpack2"}}, {"Exit1", {"Exit2"}}}},
    // The selection rule holds for the keyboard as for the pointer.
    OrderCase{"main_without_selection", FormId::MainFrm, false, {"Exit2", "Info2", "Unpack2"},
              {{"List1", {}}, {"Info1", {}}, {"Unpack1", {}}, {"Exit1", {"Exit2"}}}},
    OrderCase{"viewer", FormId::ViewNfoFrm, false, {"Ok2"}, {{"Text1", {}}, {"Ok1", {"Ok2"}}}},
    OrderCase{"browser", FormId::BrowseFrm, false, {"Ok2", "Cancel2", "Makedir2"},
              {{"Drive1", {}}, {"Dir1", {}}, {"MakeDir1", {"Makedir2"}}, {"Ok1", {"Ok2"}}, {"Cancel1", {"Cancel2"}}}},
    OrderCase{"new_folder", FormId::MakeDirFrm, false, {"Ok2", "Cancel2"},
              {{"Text1", {}}, {"Ok1", {"Ok2"}}, {"Cancel1", {"Cancel2"}}}},
    // One stop: Tab stays on it, and lights it.
    OrderCase{"progress", FormId::UnzipFrm, false, {"Cancel2"}, {{"Cancel1", {"Cancel2"}}}}),
    [](const auto& tested) { return std::string(tested.param.name); });
// clang-format on

// The pointer and the keyboard share one highlight set: whichever moved last has the one light.
TEST_F(KeyboardTest, PointerAndKeyboardKeepOneHighlight)
{
    select();
    menu::MainFrm& main = forms.mainFrm();
    ASSERT_TRUE(open(main));
    key(Qt::Key_Tab); // Info1
    ASSERT_TRUE(main.Info2.visible());
    const QPointF at(1, 1);
    QMouseEvent move(QEvent::MouseMove, at, main.Exit1.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&main.Exit1, &move);
    EXPECT_EQ(lit(main, {"Exit2", "Info2", "Unpack2"}), QStringList{"Exit2"});
    key(Qt::Key_Tab); // Unpack1
    EXPECT_EQ(lit(main, {"Exit2", "Info2", "Unpack2"}), QStringList{"Unpack2"});
    // The focus coming back with its window leaves the highlight as it was. The pointer rests off
    // the window: where another window closes over it, the pointer arrives at what lies beneath,
    // which is a move there.
    QCursor::setPos(main.frameGeometry().bottomRight() + QPoint(50, 50));
    focusElsewhere();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return main.isActiveWindow(); }));
    EXPECT_EQ(lit(main, {"Exit2", "Info2", "Unpack2"}), QStringList{"Unpack2"});
}

// A user of the pointer sees no focus frame: clicking a title gives the list the focus quietly.
TEST_F(KeyboardTest, FocusFrameShowsOnlyForTheKeyboard)
{
    select();
    menu::MainFrm& main = forms.mainFrm();
    ASSERT_TRUE(open(main));
    key(Qt::Key_Tab);
    ASSERT_TRUE(main.focusFrame()->isVisible());
    QTest::mouseClick(main.List1.viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(focusName(main), QStringLiteral("List1"));
    EXPECT_FALSE(main.focusFrame()->isVisible());
    // The frame takes no pointer events: the control beneath it gets them.
    key(Qt::Key_Tab);
    ASSERT_TRUE(main.focusFrame()->isVisible());
    EXPECT_NE(main.childAt(main.Info1.geometry().center()), main.focusFrame());
}

// Enter and Space press the focused button; Esc is each window's cancel.
TEST_F(KeyboardTest, EnterSpaceAndEscapeActInEveryWindow)
{
    // The viewer: Esc closes it from its text box, which keeps every other key for typing.
    menu::ViewNfoFrm& viewer = forms.viewNfoFrm();
    ASSERT_TRUE(open(viewer));
    ASSERT_EQ(focusName(viewer), QStringLiteral("Text1"));
    viewer.Text1.setText(QString());
    key(Qt::Key_A);
    key(Qt::Key_Return);
    key(Qt::Key_Space);
    EXPECT_EQ(viewer.Text1.text(), QStringLiteral("a\n ")) << "the text box lost its keys";
    EXPECT_TRUE(viewer.isVisible());
    key(Qt::Key_Escape);
    EXPECT_FALSE(viewer.isVisible()) << "Esc did not close the viewer";
    for (int pressKey : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        ASSERT_TRUE(open(viewer));
        EXPECT_EQ(focusName(viewer), QStringLiteral("Text1")) << "a window shown again starts at its first stop";
        key(Qt::Key_Tab);
        ASSERT_EQ(focusName(viewer), QStringLiteral("Ok1"));
        key(pressKey);
        EXPECT_FALSE(viewer.isVisible()) << "key " << pressKey << " did not press OK";
    }

    // The new-folder window: Esc from the name box, Space on Cancel.
    unpack::MakeDirFrm& makeDir = forms.makeDirFrm();
    ASSERT_TRUE(open(makeDir));
    key(Qt::Key_Escape);
    EXPECT_FALSE(makeDir.isVisible());
    ASSERT_TRUE(open(makeDir));
    key(Qt::Key_Tab);
    key(Qt::Key_Tab);
    ASSERT_EQ(focusName(makeDir), QStringLiteral("Cancel1"));
    key(Qt::Key_Space);
    EXPECT_FALSE(makeDir.isVisible());

    // The browser: Esc from the folder list; Enter on the new-folder button opens that window.
    unpack::BrowseFrm& browser = forms.browseFrm();
    ASSERT_TRUE(open(browser));
    key(Qt::Key_Tab);
    ASSERT_EQ(focusName(browser), QStringLiteral("Dir1"));
    key(Qt::Key_Escape);
    EXPECT_FALSE(browser.isVisible());
    ASSERT_TRUE(open(browser));
    EXPECT_EQ(focusName(browser), QStringLiteral("Drive1")) << "a window shown again starts at its first stop";
    key(Qt::Key_Tab);
    key(Qt::Key_Tab);
    ASSERT_EQ(focusName(browser), QStringLiteral("MakeDir1"));
    key(Qt::Key_Return);
    ASSERT_FALSE(dialogs.modals.empty());
    EXPECT_EQ(dialogs.modals.back(), &makeDir);

    // The progress window: Esc cancels the run, the busy state ends with it.
    unpack::UnzipFrm& progress = forms.unzipFrm();
    progress.Timer1.setInterval(1);
    ASSERT_TRUE(open(progress));
    key(Qt::Key_Escape);
    EXPECT_FALSE(progress.isVisible());
    EXPECT_EQ(progress.Timer1.interval(), 0);
    EXPECT_TRUE(disc.log.contains(QStringLiteral("addUNZIP_Abort(-1)")))
        << disc.log.join(QLatin1Char('\n')).toStdString();

    // The message window has nothing to press: Esc, Enter and Space all close it.
    menu::InitFrm& message = forms.initFrm();
    for (int closeKey : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        message.showMessage(QStringLiteral("Executing something"));
        ASSERT_TRUE(QTest::qWaitForWindowActive(&message));
        QTest::keyClick(&message, Qt::Key(closeKey));
        EXPECT_FALSE(message.isVisible()) << "key " << closeKey << " left the message open";
    }
}

// Closing a window from the keyboard hands the focus back to the window that opened it, so the
// next key reaches the menu even where no window manager does that.
TEST_F(KeyboardTest, ClosingAWindowGivesTheFocusBackToItsOwner)
{
    select();
    menu::MainFrm& main = forms.mainFrm();
    ASSERT_TRUE(open(main));
    menu::ViewNfoFrm& viewer = forms.viewNfoFrm();
    ASSERT_TRUE(open(viewer));
    key(Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return main.isActiveWindow(); }, 10000)) << "the focus went nowhere";
    // A window hidden because another took the focus leaves that one alone.
    menu::InitFrm& message = forms.initFrm();
    message.showMessage(QStringLiteral("Executing something"));
    ASSERT_TRUE(QTest::qWaitForWindowActive(&message));
    QWidget program;
    program.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !message.isVisible(); }, 10000));
    QTest::qWait(50);
    EXPECT_TRUE(program.isActiveWindow()) << "the menu took the focus back from the program";
}

// In the main window Enter on a title is the action command, and the buttons press from the keys.
TEST_F(KeyboardTest, MainWindowEnterOnATitleIsTheActionCommand)
{
    select();
    menu::MainFrm& main = forms.mainFrm();
    ASSERT_TRUE(open(main));
    ASSERT_EQ(focusName(main), QStringLiteral("List1"));
    key(Qt::Key_Return);
    ASSERT_EQ(dialogs.modals.size(), 1u);
    EXPECT_EQ(dialogs.modals.back(), &forms.browseFrm());

    key(Qt::Key_Tab); // Info1
    key(Qt::Key_Space);
    ASSERT_EQ(dialogs.modals.size(), 2u);
    EXPECT_EQ(dialogs.modals.back(), &forms.viewNfoFrm());
    key(Qt::Key_Tab); // Unpack1
    key(Qt::Key_Enter);
    ASSERT_EQ(dialogs.modals.size(), 3u);
    EXPECT_EQ(dialogs.modals.back(), &forms.browseFrm());
    key(Qt::Key_Tab); // Exit1
    EXPECT_THROW(key(Qt::Key_Return), platform::ProgramEnded);
}

// Keys are no way around the busy guard: no highlight, no command, neither from a button nor from
// Enter on a title, while the progress timer ticks.
TEST_F(KeyboardTest, BusyGuardHoldsForKeys)
{
    select();
    menu::MainFrm& main = forms.mainFrm();
    ASSERT_TRUE(open(main));
    main.Info2.setVisible(true); // left on before the run
    forms.unzipFrm().Timer1.setInterval(1);
    const QStringList before = disc.log;
    key(Qt::Key_Return); // on the title
    for (const char* stop : {"Info1", "Unpack1", "Exit1"}) {
        key(Qt::Key_Tab);
        ASSERT_EQ(focusName(main), QString::fromLatin1(stop));
        EXPECT_EQ(lit(main, {"Exit2", "Info2", "Unpack2"}), QStringList{"Info2"}) << stop;
        for (int pressKey : {Qt::Key_Return, Qt::Key_Space})
            EXPECT_NO_THROW(key(pressKey)) << stop;
    }
    EXPECT_TRUE(dialogs.modals.empty());
    EXPECT_EQ(disc.log, before);
    // The guard lifted, the keys act again.
    forms.unzipFrm().Timer1.setInterval(0);
    key(Qt::Key_Tab); // List1
    key(Qt::Key_Return);
    EXPECT_EQ(dialogs.modals.size(), 1u);
}

// ---- What a screen reader is told ------------------------------------------------------------

struct ButtonCase {
    FormId form;
    const char* image;
    const char* highlight;
    const char* caption;
};

TEST_F(KeyboardTest, HoverButtonsAreButtonsNamedByTheirCaption)
{
    const ButtonCase cases[] = {
        {FormId::MainFrm, "Exit1", "Exit2", "Exitlabel"},
        {FormId::MainFrm, "Info1", "Info2", "InfoLabel"},
        {FormId::MainFrm, "Unpack1", "Unpack2", "UnpackLabel"},
        {FormId::ViewNfoFrm, "Ok1", "Ok2", "Oklabel"},
        {FormId::BrowseFrm, "Ok1", "Ok2", "Oklabel"},
        {FormId::BrowseFrm, "Cancel1", "Cancel2", "Cancellabel"},
        {FormId::BrowseFrm, "MakeDir1", "Makedir2", "Makedirlabel"},
        {FormId::MakeDirFrm, "Ok1", "Ok2", "Oklabel"},
        {FormId::MakeDirFrm, "Cancel1", "Cancel2", "Cancellabel"},
        {FormId::UnzipFrm, "Cancel1", "Cancel2", "Cancellabel"},
    };
    for (const ButtonCase& c : cases) {
        windowkit::SkinWindow& window = forms.form(c.form);
        // A caption of the skin's, not the design-time text.
        const QString caption = QStringLiteral("%1 of %2").arg(QString::fromLatin1(c.caption), window.formName());
        for (int i : {0, 1})
            window.control(QString::fromLatin1(c.caption), i)->setCaption(caption);
        QWidget* image = window.control(QString::fromLatin1(c.image))->widget();
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(image);
        ASSERT_NE(access, nullptr) << c.image;
        EXPECT_EQ(access->role(), QAccessible::Button) << c.image;
        EXPECT_EQ(access->text(QAccessible::Name), caption) << c.image;
        ASSERT_NE(access->actionInterface(), nullptr) << c.image;
        EXPECT_TRUE(access->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        // The highlighted image stays a picture: one button per button.
        QWidget* lit = window.control(QString::fromLatin1(c.highlight))->widget();
        EXPECT_NE(QAccessible::queryAccessibleInterface(lit)->role(), QAccessible::Button) << c.image;
    }

    // Pressing through the interface runs the button's command.
    menu::ViewNfoFrm& viewer = forms.viewNfoFrm();
    ASSERT_TRUE(open(viewer));
    QAccessible::queryAccessibleInterface(&viewer.Ok1)
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_FALSE(viewer.isVisible());
}

TEST_F(KeyboardTest, ListsTextAndPictureAreNamedByWindowAndPurpose)
{
    forms.mainFrm().Titlebar.setCaption(QStringLiteral("Starter Disc"));
    forms.viewNfoFrm().Titlebar.setCaption(QStringLiteral("About this package"));
    forms.browseFrm().Titlebar.setCaption(QStringLiteral("Choose a folder"));
    forms.makeDirFrm().Titlebar.setCaption(QStringLiteral("New folder"));
    for (windowkit::SkinWindow* window : {static_cast<windowkit::SkinWindow*>(&forms.mainFrm()),
                                          static_cast<windowkit::SkinWindow*>(&forms.viewNfoFrm()),
                                          static_cast<windowkit::SkinWindow*>(&forms.browseFrm()),
                                          static_cast<windowkit::SkinWindow*>(&forms.makeDirFrm())})
        ASSERT_TRUE(open(*window)); // the names follow the title the skin gave

    const std::vector<std::pair<QWidget*, QString>> expected = {
        {&forms.mainFrm().List1, QStringLiteral("Starter Disc: package titles")},
        {&forms.mainFrm().Picture1, QStringLiteral("Starter Disc: package picture")},
        {&forms.viewNfoFrm().Text1, QStringLiteral("About this package: info text")},
        {&forms.browseFrm().Drive1, QStringLiteral("Choose a folder: drives")},
        {&forms.browseFrm().Dir1, QStringLiteral("Choose a folder: folders")},
        {&forms.makeDirFrm().Text1, QStringLiteral("New folder: name of the new folder")},
    };
    for (const auto& [widget, name] : expected) {
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(widget);
        ASSERT_NE(access, nullptr);
        // A combo box is announced by its current entry on this system; its description names it.
        const bool combo = access->role() == QAccessible::ComboBox;
        EXPECT_EQ(access->text(combo ? QAccessible::Description : QAccessible::Name), name);
    }
}

} // namespace
} // namespace tavimo
