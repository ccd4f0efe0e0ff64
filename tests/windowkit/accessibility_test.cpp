// What a screen reader meets in every window, read through the toolkit's accessibility
// interfaces as the platform's bridge reads them: which controls are there at all, what the
// windows are called, what the message, the progress bars and the folder browser say, and that a
// text box answers every question about its text. The news the controls send needs a platform
// with a bridge: the screen-reader end-to-end test follows it.
#include "windowstest.h"

#include "menu/initfrm.h"
#include "unpack/browsefrm.h"
#include "unpack/makedirfrm.h"

#include <QAccessible>
#include <QDir>
#include <QTemporaryDir>

#include <chrono>
#include <climits>
#include <future>
#include <set>
#include <thread>

namespace tavimo {
namespace {

using AccessibilityTest = test::WindowsTest;

QAccessibleInterface* access(QObject* object)
{
    return QAccessible::queryAccessibleInterface(object);
}

// What the user sees of a window's controls, and so all a screen reader may meet: no hidden
// helper, no shadow of a caption, no image that only decorates, no fill of a progress bar.
bool seen(const windowkit::SkinWindow& window, const windowkit::Control& control)
{
    const QString& name = control.name();
    if (!control.visible() || control.index() == 1)
        return false;
    if (control.kind() == windowkit::ControlKind::Image)
        return static_cast<const windowkit::Image&>(control).isButton();
    return !(window.formName() == QLatin1String("UnzipFrm") && (name == "Picture3" || name == "Picture4"));
}

TEST_F(AccessibilityTest, OnlyWhatTheUserSeesIsInTheTree)
{
    for (FormId id : {FormId::MainFrm, FormId::InitFrm, FormId::ViewNfoFrm, FormId::BrowseFrm, FormId::MakeDirFrm,
                      FormId::UnzipFrm}) {
        windowkit::SkinWindow& window = forms.form(id);
        QAccessibleInterface* tree = access(&window);
        ASSERT_NE(tree, nullptr);
        std::set<QObject*> children;
        std::pair<int, int> previous(INT_MIN, INT_MIN);
        for (int i = 0; i < tree->childCount(); ++i) {
            QAccessibleInterface* child = tree->child(i);
            ASSERT_NE(child, nullptr) << window.formName().toStdString() << " child " << i;
            EXPECT_EQ(tree->indexOfChild(child), i);
            EXPECT_EQ(child->parent()->object(), &window);
            children.insert(child->object());
            // In reading order: top to bottom, then left to right.
            const QWidget* widget = static_cast<QWidget*>(child->object());
            const std::pair<int, int> at(widget->y(), widget->x());
            EXPECT_LE(previous, at) << window.formName().toStdString() << " child " << i;
            previous = at;
        }
        for (windowkit::Control* control : window.controls()) {
            const std::string what = window.formName().toStdString() + "." + control->name().toStdString() + "(" +
                                     std::to_string(control->index()) + ")";
            EXPECT_EQ(children.count(control->widget()), seen(window, *control) ? 1u : 0u) << what;
        }
        EXPECT_EQ(children.count(window.focusFrame()), 0u) << window.formName().toStdString();
    }
}

struct WindowCase {
    FormId form;
    QAccessible::Role role;
};

TEST_F(AccessibilityTest, WindowsAreNamedByTheTitleTheirSkinShows)
{
    const WindowCase cases[] = {
        {FormId::MainFrm, QAccessible::Window},   {FormId::ViewNfoFrm, QAccessible::Dialog},
        {FormId::BrowseFrm, QAccessible::Dialog}, {FormId::MakeDirFrm, QAccessible::Dialog},
        {FormId::UnzipFrm, QAccessible::Dialog},
    };
    for (const WindowCase& c : cases) {
        windowkit::SkinWindow& window = forms.form(c.form);
        const QString title = QStringLiteral("The disc's words for %1").arg(window.formName());
        for (int i : {0, 1})
            window.control(QStringLiteral("Titlebar"), i)->setCaption(title);
        QAccessibleInterface* tree = access(&window);
        EXPECT_EQ(tree->role(), c.role) << window.formName().toStdString();
        EXPECT_EQ(tree->text(QAccessible::Name), title);
    }
}

// The message window is an alert that says the whole message, though its labels show it cut.
TEST_F(AccessibilityTest, TheMessageIsAnAlertWithItsWholeText)
{
    menu::InitFrm& message = forms.initFrm();
    const QString text = QStringLiteral("Executing ") + QString(300, u'x') + QStringLiteral("\\SETUP.SH");
    message.showMessage(text);
    ASSERT_NE(message.Label1[0].text(), text) << "the fixture's message must be too long to show whole";
    QAccessibleInterface* alert = access(&message);
    EXPECT_EQ(alert->role(), QAccessible::AlertMessage);
    EXPECT_EQ(alert->text(QAccessible::Name), text);
    EXPECT_EQ(alert->text(QAccessible::Description), text);
    ASSERT_EQ(alert->childCount(), 1);
    EXPECT_EQ(alert->child(0)->text(QAccessible::Name), text) << "the label reads its caption whole";
    // It has nothing to focus inside: it takes the focus itself, and a reader reads what has it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&message));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == &message; }));
    EXPECT_TRUE(alert->state().focused);
}

struct BarCase {
    const char* track;
    const char* fill;
    const char* purpose;
};

TEST_F(AccessibilityTest, ProgressBarsAreNamedAndFollowTheirFill)
{
    unpack::UnzipFrm& progress = forms.unzipFrm();
    for (const BarCase& c :
         {BarCase{"Picture1", "Picture3", "current file"}, BarCase{"Picture2", "Picture4", "whole archive"}}) {
        auto& track = *static_cast<windowkit::PictureBox*>(progress.control(QString::fromLatin1(c.track)));
        auto& fill = *static_cast<windowkit::PictureBox*>(progress.control(QString::fromLatin1(c.fill)));
        track.setWidth(4000);
        QAccessibleInterface* bar = access(&track);
        EXPECT_EQ(bar->role(), QAccessible::ProgressBar) << c.track;
        EXPECT_TRUE(bar->text(QAccessible::Name).endsWith(QLatin1String(c.purpose)))
            << bar->text(QAccessible::Name).toStdString();
        QAccessibleValueInterface* value = bar->valueInterface();
        ASSERT_NE(value, nullptr) << c.track;
        EXPECT_EQ(value->minimumValue().toInt(), 0);
        EXPECT_EQ(value->maximumValue().toInt(), 100);
        std::vector<int> seenValues;
        for (double share : {0.0, 0.25, 0.5, 1.0, 1.2}) {
            fill.setWidth(share * 4000);
            seenValues.push_back(value->currentValue().toInt());
        }
        EXPECT_EQ(seenValues, (std::vector<int>{0, 25, 50, 100, 100})) << c.track;
    }
}

TEST_F(AccessibilityTest, TheFolderBrowserTellsThePathAndEachFoldersLevel)
{
    QTemporaryDir root;
    const QString deepest = QDir::toNativeSeparators(root.path() + QStringLiteral("/one/two"));
    ASSERT_TRUE(QDir().mkpath(deepest + QStringLiteral("/child")));
    unpack::BrowseFrm& browser = forms.browseFrm();
    ASSERT_TRUE(browser.Dir1.setPath(deepest));

    QAccessibleInterface* folders = access(&browser.Dir1);
    EXPECT_EQ(folders->text(QAccessible::Description), deepest);
    // The path line reads whole, with the separator the browser adds.
    EXPECT_EQ(access(&browser.DirPathLabel[0])->text(QAccessible::Name), browser.DirPathLabel.caption());
    EXPECT_TRUE(browser.DirPathLabel.caption().startsWith(deepest));

    // The root, each folder down to the one open, and its one child: a level deeper each.
    const int depth = int(QDir::fromNativeSeparators(deepest).count(u'/')) + (QDir::rootPath() == "/" ? 0 : 1);
    ASSERT_EQ(browser.Dir1.count(), depth + 2);
    for (int row = 0; row < browser.Dir1.count(); ++row) {
        QAccessibleInterface* folder = folders->child(row);
        ASSERT_NE(folder, nullptr) << row;
        const int level = row + 1;
        EXPECT_EQ(folder->text(QAccessible::Name), browser.Dir1.item(row)->text());
        EXPECT_EQ(folder->text(QAccessible::Description), QStringLiteral("level %1").arg(level)) << row;
    }
}

struct TextCase {
    const char* name;
    const char* text;
    int offset; // -2 is the caret (at the end), -1 the end
    QAccessible::TextBoundaryType boundary;
    const char* answer;
    int start, end;
};

void PrintTo(const TextCase& c, std::ostream* os)
{
    *os << c.name;
}

class TextBoxAnswers : public AccessibilityTest, public ::testing::WithParamInterface<TextCase> {};

// A screen reader asks for the word at the caret; at the end of the text the toolkit's own
// interface never answered. Every question gets an answer within a second.
TEST_P(TextBoxAnswers, EveryOffsetWithinASecond)
{
    const TextCase& c = GetParam();
    unpack::MakeDirFrm& window = forms.makeDirFrm();
    window.Text1.setText(QString::fromUtf8(c.text));
    window.Text1.setCursorPosition(int(window.Text1.text().size()));
    QAccessibleTextInterface* text = access(&window.Text1)->textInterface();
    ASSERT_NE(text, nullptr);

    struct Answer {
        QString text;
        int start = -1, end = -1;
    };
    // A hang is no answer: the question runs beside the test, which gives up after a second.
    auto promise = std::make_shared<std::promise<Answer>>();
    std::future<Answer> answer = promise->get_future();
    std::thread([promise, text, c] {
        Answer a;
        a.text = text->textAtOffset(c.offset, c.boundary, &a.start, &a.end);
        promise->set_value(a);
    }).detach();
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(1)), std::future_status::ready) << "no answer";
    const Answer a = answer.get();
    EXPECT_EQ(a.text, QString::fromUtf8(c.answer));
    EXPECT_EQ(a.start, c.start);
    EXPECT_EQ(a.end, c.end);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(MakeDirName, TextBoxAnswers, ::testing::Values(
    TextCase{"word_at_the_end",        "Keyboard Kit", 12, QAccessible::WordBoundary, "Kit", 9, 12},
    TextCase{"word_at_the_caret",      "Keyboard Kit", -2, QAccessible::WordBoundary, "Kit", 9, 12},
    TextCase{"word_past_the_end",      "Keyboard Kit", 40, QAccessible::WordBoundary, "Kit", 9, 12},
    TextCase{"word_inside",            "Keyboard Kit",  3, QAccessible::WordBoundary, "Keyboard", 0, 8},
    TextCase{"sentence_at_the_end",    "Keyboard Kit", 12, QAccessible::SentenceBoundary, "Keyboard Kit", 0, 12},
    TextCase{"line_at_the_end",        "Keyboard Kit", 12, QAccessible::LineBoundary, "Keyboard Kit", 0, 12},
    TextCase{"word_in_an_empty_box",   "",              0, QAccessible::WordBoundary, "", 0, 0}),
    [](const auto& row) { return std::string(row.param.name); });
// clang-format on

} // namespace
} // namespace tavimo
