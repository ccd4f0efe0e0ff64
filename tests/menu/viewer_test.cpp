// The info viewer and the message window as the main window's commands use them.
#include "menudisc.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <functional>

namespace tavimo::menu {
namespace {

using test::MenuDisc;

struct DecodeCase {
    const char* name;
    QByteArray bytes;
    const char* shown; // UTF-8
};

class InfoText : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(InfoText, IsShownInTheOemCharacterSet)
{
    const DecodeCase& c = GetParam();
    MenuDisc menu("DEMO.ZIP,DEMO.NFO,DEMO.BMP,Demo\r\n");
    menu.disc.write(QStringLiteral("DEMO.NFO"), c.bytes);
    menu.disc.write(QStringLiteral("DEMO.BMP"), test::pictureBytes({8, 8}, Qt::red));
    menu.load();
    menu.select(0);

    const QString expected = QString::fromUtf8(c.shown);
    EXPECT_EQ(menu.viewer().Text1.text(), expected);
    // The box's font draws every character of it, box-drawing characters included.
    const QFontMetrics metrics(menu.viewer().Text1.font());
    for (const char32_t ch : expected.toUcs4()) {
        if (ch != U'\n') {
            EXPECT_TRUE(metrics.inFontUcs4(ch)) << "no glyph for U+" << std::hex << static_cast<unsigned>(ch);
        }
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Viewer, InfoText, ::testing::Values(
    DecodeCase{"box_drawing", QByteArray("\xC9\xCD\xCD\xBB\n\xBA\xB0\xB1\xBA\n\xC8\xCD\xCD\xBC"),
               "\u2554\u2550\u2550\u2557\n\u2551\u2591\u2592\u2551\n\u255A\u2550\u2550\u255D"},
    DecodeCase{"accented_letters", QByteArray("Gr\x81\xE1" "e, Fran\x87" "ais"), "Gr\u00FC\u00DFe, Fran\u00E7ais"},
    DecodeCase{"utf8_with_bom", QByteArray("\xEF\xBB\xBF\xE2\x95\x94 Caf\xC3\xA9"), "\u2554 Caf\u00E9"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(Viewer, FallsBackToAMonospaceFontForTerminal)
{
    MenuDisc menu("DEMO.ZIP,DEMO.NFO,DEMO.BMP,Demo\r\n");
    menu.load();
    const QFontInfo info(menu.viewer().Text1.font());
    EXPECT_TRUE(info.fixedPitch()) << info.family().toStdString();
}

TEST(Viewer, WrapsLongLinesAndScrollsToTheLastLine)
{
    MenuDisc menu("DEMO.ZIP,DEMO.NFO,DEMO.BMP,Demo\r\n");
    QByteArray text(400, 'x');
    text += "\r\n";
    for (int i = 0; i < 200; ++i)
        text += "line " + QByteArray::number(i) + "\r\n";
    text += "the last line";
    menu.disc.write(QStringLiteral("DEMO.NFO"), text);
    menu.disc.write(QStringLiteral("DEMO.BMP"), test::pictureBytes({8, 8}, Qt::red));
    menu.load();
    menu.select(0);

    bool checked = false;
    menu.dialogs.onModal = [&](QWidget& window) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        windowkit::MultiLineTextBox& box = menu.viewer().Text1;
        const QTextBlock first = box.document()->firstBlock();
        box.document()->documentLayout()->blockBoundingRect(first); // lays the block out
        QScrollBar* bar = box.verticalScrollBar();
        EXPECT_GT(bar->maximum(), 0);
        EXPECT_EQ(box.horizontalScrollBar()->maximum(), 0);
        EXPECT_GT(first.layout()->lineCount(), 1); // the long line wraps
        bar->setValue(bar->maximum());
        QTest::qWait(10);
        const QTextBlock last = box.document()->lastBlock();
        EXPECT_EQ(last.text(), QStringLiteral("the last line"));
        EXPECT_TRUE(box.viewport()->rect().intersects(box.cursorRect(QTextCursor(last)))) << "last line not reachable";
        checked = true;
    };
    menu.main().Info2_Click();
    EXPECT_TRUE(checked);
}

TEST(Viewer, KeepsTypedTextUntilTheNextSelectionAndClosesWithOk)
{
    MenuDisc menu("ONE.ZIP,ONE.NFO,ONE.BMP,One\r\nTWO.ZIP,TWO.NFO,TWO.BMP,Two\r\n");
    for (const char* name : {"ONE", "TWO"}) {
        menu.disc.write(QString::fromLatin1(name) + QStringLiteral(".NFO"), QByteArray(name) + " info");
        menu.disc.write(QString::fromLatin1(name) + QStringLiteral(".BMP"), test::pictureBytes({8, 8}, Qt::red));
    }
    MainFrm& main = menu.load();
    menu.select(0);

    menu.dialogs.onModal = [&](QWidget&) {
        ViewNfoFrm& viewer = menu.viewer();
        viewer.Text1.moveCursor(QTextCursor::End);
        QTest::keyClicks(&viewer.Text1, " typed");
        viewer.Oklabel_Click(1);
        EXPECT_FALSE(viewer.isVisible()) << "OK did not close the viewer";
    };
    main.InfoLabel_Click(0);
    EXPECT_EQ(menu.viewer().Text1.text(), QStringLiteral("ONE info typed"));

    QString shownAgain;
    menu.dialogs.onModal = [&](QWidget&) {
        shownAgain = menu.viewer().Text1.text();
        menu.viewer().Ok2_Click();
        EXPECT_FALSE(menu.viewer().isVisible());
    };
    main.Info2_Click();
    EXPECT_EQ(shownAgain, QStringLiteral("ONE info typed"));

    menu.select(1);
    EXPECT_EQ(menu.viewer().Text1.text(), QStringLiteral("TWO info"));
}

// ---- The message window ----------------------------------------------------------------------

TEST(MessageWindow, ASecondMessageReplacesTheFirst)
{
    MenuDisc menu("DEMO.ZIP,DEMO.NFO,DEMO.BMP,Demo\r\n");
    menu.load();
    InitFrm& message = menu.message();
    message.showMessage(QStringLiteral("first"));
    message.showMessage(QStringLiteral("second"));
    EXPECT_TRUE(message.isVisible());
    EXPECT_EQ(message.Label1[0].caption(), QStringLiteral("second"));
    EXPECT_EQ(message.Label1[1].caption(), QStringLiteral("second"));
}

// What takes the focus from the message window in the running program: a press on the main
// window, which the X11 platform answers by activating the pressed window, or a box that opens
// over it and is activated when it is shown. The program itself asks for neither.
struct FocusTaker {
    const char* name;
    // Takes the focus from the message window; calls `whileTaken` with the focus taken.
    void (*take)(MainFrm& main, const std::function<void()>& whileTaken);
};

void clickTheMainWindow(MainFrm& main, const std::function<void()>& whileTaken)
{
    // The offscreen platform activates nothing on a press; the request is what the X11 one makes.
    QWindow* window = main.windowHandle();
    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(5, 5));
    window->requestActivate();
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(5, 5));
    whileTaken();
}

void openABox(MainFrm&, const std::function<void()>& whileTaken)
{
    // The real box of the dialog seam, confirmed from within once the check has run.
    platform::Dialogs* recorder = &platform::dialogs();
    platform::setDialogs(nullptr);
    QTimer::singleShot(0, [&] {
        QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 2000);
        whileTaken();
        if (QWidget* box = QApplication::activeModalWidget())
            box->close();
    });
    platform::dialogs().critical(QStringLiteral("Tavimo"), QStringLiteral("A box"));
    platform::setDialogs(recorder);
}

class MessageFocus : public ::testing::TestWithParam<FocusTaker> {};

TEST_P(MessageFocus, HidesWhenAnotherWindowTakesTheFocus)
{
    MenuDisc menu("DEMO.ZIP,DEMO.NFO,DEMO.BMP,Demo\r\n");
    MainFrm& main = menu.load();
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));

    InitFrm& message = menu.message();
    message.showMessage(QStringLiteral("Executing something"));
    ASSERT_TRUE(QTest::qWaitForWindowActive(&message));
    EXPECT_TRUE(message.isVisible());

    bool hidden = false;
    GetParam().take(main, [&] { hidden = QTest::qWaitFor([&] { return !message.isVisible(); }, 2000); });
    EXPECT_TRUE(hidden);
    EXPECT_EQ(message.Label1[0].caption(), QStringLiteral("Executing something"));
}

INSTANTIATE_TEST_SUITE_P(MessageWindow, MessageFocus,
                         ::testing::Values(FocusTaker{"click_on_the_main_window", clickTheMainWindow},
                                           FocusTaker{"box_opens", openABox}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tavimo::menu
