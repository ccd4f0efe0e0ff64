// The info viewer and the message window as the main window's commands use them.
#include "casename.h"
#include "menudisc.h"

#include "windowkit/units.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QMessageBox>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

namespace tavimo::menu {
namespace {

using test::PrintTo;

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
    DecodeCase{"utf8_with_bom", QByteArray("\xEF\xBB\xBF\xE2\x95\x94 Caf\xC3\xA9"), "\u2554 Caf\u00E9"},
    // What Linux editors save: UTF-8 without a mark.
    DecodeCase{"utf8_without_bom", QByteArray("W\xC3\xB6rterbuch \xE2\x80\x93 \xE2\x95\x94"), "W\u00F6rterbuch \u2013 \u2554"}),
    [](const auto& tested) { return std::string(tested.param.name); });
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

// The focus is taken the way the window system hands it over, never by the test activating a
// window itself: a box that the same command opens, or another window shown after the message
// had the focus (a started program's, say).
TEST(MessageWindow, HidesWhenABoxOfTheSameCommandTakesTheFocus)
{
    MenuDisc menu("TOOLS\\SETUP.EXE,INFO.NFO,PIC.BMP,Package\r\n");
    menu.disc.write(QStringLiteral("INFO.NFO"), "info");
    menu.disc.write(QStringLiteral("PIC.BMP"), test::pictureBytes({8, 8}, Qt::red));
    menu.launcher.passOn = true; // the program is missing: the command opens its error box
    MainFrm& main = menu.load();
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    menu.select(0);

    InitFrm& message = menu.message();
    bool shownUnderTheBox = true;
    menu.dialogs.onCritical = [&](const test::DialogRecorder::Box& recorded) {
        // A real box, modal as the seam's own: it takes the focus when it shows.
        QMessageBox box(QMessageBox::Critical, recorded.title, recorded.text, QMessageBox::Ok);
        box.setWindowModality(Qt::ApplicationModal);
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
        QTest::qWait(20);
        shownUnderTheBox = message.isVisible();
        box.close();
    };
    main.Unpack2_Click();
    ASSERT_EQ(menu.dialogs.boxes.size(), 1u);
    EXPECT_FALSE(shownUnderTheBox) << "the message stayed under the error box";
    QTest::qWait(50);
    EXPECT_FALSE(message.isVisible()) << "the message came back after the box";
    EXPECT_NE(QApplication::activeWindow(), &message);
    EXPECT_EQ(message.Label1[0].caption(),
              QStringLiteral("Executing ") + menu.baseFolder() + QStringLiteral("TOOLS/SETUP.EXE"));
}

struct ShorteningCase {
    const char* name;
    double windowWidth; // twips; 0 keeps the design width
    int length;         // of the path's middle part
};

class MessageText : public ::testing::TestWithParam<ShorteningCase> {};

// A long text is shortened in the middle, never cut at either end, and both labels show the same;
// a window the skin makes wider than its design gives the text that room.
TEST_P(MessageText, KeepsBothEndsAndUsesTheWindowsWidth)
{
    const ShorteningCase& c = GetParam();
    MenuDisc menu("DEMO.ZIP,DEMO.NFO,DEMO.BMP,Demo\r\n");
    menu.load();
    InitFrm& message = menu.message();
    if (c.windowWidth > 0)
        message.setFormWidth(c.windowWidth);
    const QString text =
        QStringLiteral("Executing /media/disc/") + QString(c.length, QLatin1Char('x')) + QStringLiteral("/SETUP.SH");
    message.showMessage(text);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&message));

    for (int i : {0, 1}) {
        windowkit::Label& label = message.Label1[i];
        EXPECT_EQ(label.caption(), text) << "the caption keeps the whole text";
        EXPECT_EQ(label.text(), message.Label1[0].text()) << "face and shadow differ";
        // The drawn text lies inside the window, and inside its label.
        const int drawn = QFontMetrics(label.font()).horizontalAdvance(label.text());
        const int centre = label.geometry().center().x();
        EXPECT_GE(centre - drawn / 2, 0) << "cut at the left";
        EXPECT_LE(centre + drawn / 2, message.width()) << "cut at the right";
        EXPECT_LE(drawn, label.QWidget::width());
    }
    const QString shown = message.Label1[0].text();
    const bool fits = QFontMetrics(message.Label1[0].font()).horizontalAdvance(text) < message.width() - 20;
    if (fits) {
        EXPECT_EQ(shown, text);
    } else {
        EXPECT_TRUE(shown.startsWith(QStringLiteral("Exec"))) << shown.toStdString();
        EXPECT_TRUE(shown.endsWith(QStringLiteral("SH"))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    }
    // Wider than designed: the labels grow with the window, so the text keeps its place relative
    // to the window's middle.
    if (c.windowWidth > windowkit::initFrmLayout().width) {
        const int designWidth = windowkit::twipsToPixels(windowkit::initFrmLayout().width);
        const int extra = message.width() - designWidth;
        const int designOffset = (-8 + 377 / 2) - designWidth / 2; // label (0): left -120, width 5655
        EXPECT_EQ(message.Label1[0].QWidget::width(), windowkit::twipsToPixels(5655) + extra);
        EXPECT_NEAR(message.Label1[0].geometry().center().x() - message.width() / 2, designOffset, 1);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(MessageWindow, MessageText, ::testing::Values(
    ShorteningCase{"short_text", 0, 3},
    ShorteningCase{"long_path", 0, 200},
    ShorteningCase{"long_path_in_the_sample_skins_narrower_window", 5400, 200},
    ShorteningCase{"wide_window_shows_more", 13560, 40},
    ShorteningCase{"wide_window_long_path", 13560, 2000},
    ShorteningCase{"path_of_a_megabyte", 0, 1000000}),
    [](const auto& tested) { return std::string(tested.param.name); });
// clang-format on

// A message of two things (where the files went, and what the run overcame) shows each on a line
// of its own, shortened on its own: a long folder name cannot take the second line with it.
TEST(MessageWindow, ShortensEachLineOnItsOwn)
{
    MenuDisc menu("DEMO.ZIP,DEMO.NFO,DEMO.BMP,Demo\r\n");
    menu.load();
    InitFrm& message = menu.message();
    const QString first = QStringLiteral("Unpacked 3 files into /home/") + QString(300, QLatin1Char('x')) + u'/';
    const QString second = QStringLiteral("Recovered.");
    message.showMessage(first + u'\n' + second);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&message));

    const QStringList lines = message.Label1[0].text().split(u'\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Unpacked 3 files"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("x/"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(QChar(0x2026))) << lines[0].toStdString();
    EXPECT_EQ(lines[1], second);
    EXPECT_EQ(message.Label1[1].text(), message.Label1[0].text());
    const int lineHeight = QFontMetrics(message.Label1[0].font()).lineSpacing();
    for (int i : {0, 1}) {
        EXPECT_GE(message.Label1[i].QWidget::height(),
                  std::min(2 * lineHeight, message.height() - message.Label1[i].y()));
        EXPECT_LE(message.Label1[i].geometry().bottom(), message.height());
    }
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

void showAProgramWindow(MainFrm&, const std::function<void()>& whileTaken)
{
    QWidget program; // an ordinary window, not modal, as a started program's would be
    program.resize(100, 100);
    program.show();
    whileTaken();
}

void openABox(MainFrm&, const std::function<void()>& whileTaken)
{
    // The real box of the dialog seam, confirmed from within once the check has run.
    platform::Dialogs* recorder = &platform::dialogs();
    platform::setDialogs(nullptr);
    QTimer::singleShot(0, [&] {
        const bool boxUp = QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 10000);
        EXPECT_TRUE(boxUp) << "the box never became the modal window";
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
    // Not yet: the main window showing or repainting beneath does not move the focus.
    QTest::qWait(20);
    EXPECT_TRUE(message.isVisible());

    bool hidden = false;
    GetParam().take(main, [&] { hidden = QTest::qWaitFor([&] { return !message.isVisible(); }, 10000); });
    EXPECT_TRUE(hidden);
    EXPECT_EQ(message.Label1[0].caption(), QStringLiteral("Executing something"));
}

INSTANTIATE_TEST_SUITE_P(MessageWindow, MessageFocus,
                         ::testing::Values(FocusTaker{"a_program_window_shows", showAProgramWindow},
                                           FocusTaker{"click_on_the_main_window", clickTheMainWindow},
                                           FocusTaker{"box_opens", openABox}),
                         [](const auto& tested) { return std::string(tested.param.name); });

} // namespace
} // namespace tavimo::menu
