// Hover buttons, reset areas and the busy guard, driven by real pointer events on the controls.
#include "fixturedisc.h"
#include "testsupport.h"

#include "menu/mainfrm.h"
#include "startup/forms.h"
#include "unpack/unzipfrm.h"
#include "windowkit/skinwindow.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>

namespace tavimo {
namespace {

// Enter: the pointer arrives in the window onto the control in one step, which Qt on Windows
// reports as the arrival alone, without a move.
enum class Act { Move, Click, Enter };

struct Step {
    const char* control; // "" for the window's own background
    int index = -1;
    Act act = Act::Move;
};

struct HoverCase {
    const char* name;
    FormId form;
    bool selected; // a title of the main window is selected
    bool busy;     // an extraction runs
    std::vector<Step> steps;
    std::vector<const char*> lit;            // the highlighted images visible afterwards
    std::vector<const char*> litBefore = {}; // highlighted images shown before the steps (and the run)
};

void PrintTo(const HoverCase& c, std::ostream* os)
{
    *os << c.name;
}

// The highlight set of each window.
std::vector<const char*> highlightSet(FormId form)
{
    switch (form) {
    case FormId::MainFrm: return {"Exit2", "Info2", "Unpack2"};
    case FormId::ViewNfoFrm: return {"Ok2"};
    case FormId::BrowseFrm: return {"Ok2", "Cancel2", "Makedir2"};
    case FormId::MakeDirFrm: return {"Ok2", "Cancel2"};
    case FormId::UnzipFrm: return {"Cancel2"};
    default: return {};
    }
}

// clang-format off
const HoverCase kCases[] = {
    {"exit lights up without a selection", FormId::MainFrm, false, false, {{"Exit1"}}, {"Exit2"}},
    {"exit caption lights exit", FormId::MainFrm, false, false, {{"Exitlabel", 1}}, {"Exit2"}},
    {"info without selection resets", FormId::MainFrm, false, false, {{"Exit1"}, {"Info1"}}, {}},
    {"action caption without selection resets", FormId::MainFrm, false, false, {{"Exit1"}, {"UnpackLabel", 0}}, {}},
    {"info with selection", FormId::MainFrm, true, false, {{"InfoLabel", 0}}, {"Info2"}},
    {"button to button keeps one", FormId::MainFrm, true, false, {{"Info1"}, {"Exit1"}, {"Unpack1"}}, {"Unpack2"}},
    {"info caption to exit and back", FormId::MainFrm, true, false, {{"InfoLabel", 1}, {"Exitlabel", 0}, {"InfoLabel", 0}}, {"Info2"}},
    {"background resets", FormId::MainFrm, true, false, {{"Unpack1"}, {""}}, {}},
    {"title list resets", FormId::MainFrm, true, false, {{"Exit1"}, {"List1"}}, {}},
    {"title and picture change nothing", FormId::MainFrm, true, false, {{"Exit1"}, {"Titlebar", 0}, {"Picture1"}}, {"Exit2"}},
    {"busy: no highlight", FormId::MainFrm, true, true, {{"Exit1"}, {"InfoLabel", 0}, {"Unpack1"}}, {}},
    {"busy: title list still resets", FormId::MainFrm, true, true, {{"List1"}}, {}, {"Exit2"}},
    {"busy: background still resets", FormId::MainFrm, true, true, {{""}}, {}, {"Unpack2"}},
    {"busy: normal image move and click do nothing", FormId::MainFrm, true, true,
     {{"Exit1"}, {"Exit1", -1, Act::Click}}, {"Info2"}, {"Info2"}},
    {"viewer ok", FormId::ViewNfoFrm, false, false, {{"Oklabel", 1}}, {"Ok2"}},
    {"viewer text resets", FormId::ViewNfoFrm, false, false, {{"Ok1"}, {"Text1"}}, {}},
    {"viewer title changes nothing", FormId::ViewNfoFrm, false, false, {{"Ok1"}, {"Titlebar", 0}}, {"Ok2"}},
    {"browser ok then cancel", FormId::BrowseFrm, false, false, {{"Ok1"}, {"Cancellabel", 1}}, {"Cancel2"}},
    {"browser new folder", FormId::BrowseFrm, false, false, {{"Makedirlabel", 0}, {"Makedir2"}}, {"Makedir2"}},
    {"browser path label resets", FormId::BrowseFrm, false, false, {{"MakeDir1"}, {"DirPathLabel", 1}}, {}},
    {"browser lists change nothing", FormId::BrowseFrm, false, false, {{"Ok1"}, {"Dir1"}, {"Drive1"}}, {"Ok2"}},
    {"browser background resets", FormId::BrowseFrm, false, false, {{"Cancel1"}, {""}}, {}},
    {"new folder ok to cancel", FormId::MakeDirFrm, false, false, {{"Oklabel", 0}, {"Cancel1"}}, {"Cancel2"}},
    {"new folder name box changes nothing", FormId::MakeDirFrm, false, false, {{"Ok1"}, {"Text1"}}, {"Ok2"}},
    {"new folder background resets", FormId::MakeDirFrm, false, false, {{"Ok1"}, {""}}, {}},
    {"progress cancel", FormId::UnzipFrm, false, false, {{"Cancellabel", 1}}, {"Cancel2"}},
    {"progress status changes nothing", FormId::UnzipFrm, false, false, {{"Cancel1"}, {"StatusLabel", 0}}, {"Cancel2"}},
    {"progress background resets", FormId::UnzipFrm, false, false, {{"Cancel1"}, {""}}, {}},
    {"arriving on exit lights it", FormId::MainFrm, false, false, {{"Exit1", -1, Act::Enter}}, {"Exit2"}},
    {"arriving on a caption lights its button", FormId::MainFrm, true, false,
     {{"Exit1"}, {"UnpackLabel", 1, Act::Enter}}, {"Unpack2"}},
    {"arriving on the background resets", FormId::MainFrm, true, false, {{"Info1"}, {"", -1, Act::Enter}}, {}},
    {"arriving on the title list resets", FormId::MainFrm, true, false, {{"Exit1"}, {"List1", -1, Act::Enter}}, {}},
    {"arriving on the viewer's ok", FormId::ViewNfoFrm, false, false, {{"Ok1", -1, Act::Enter}}, {"Ok2"}},
};
// clang-format on

void send(QWidget* target, QEvent::Type type, Qt::MouseButton button)
{
    const QPointF local(1, 1);
    QMouseEvent event(type, local, target->mapToGlobal(local), button,
                      type == QEvent::MouseButtonRelease || type == QEvent::MouseMove ? Qt::NoButton : button,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// A point of the window that no control covers.
QPoint backgroundPoint(const QWidget& window)
{
    for (int y = 0; y < window.height(); y += 4)
        for (int x = 0; x < window.width(); x += 4)
            if (!window.childAt(x, y))
                return {x, y};
    return {};
}

QWidget* targetOf(windowkit::SkinWindow& window, const Step& step)
{
    if (!*step.control)
        return &window;
    windowkit::Control* control = window.control(QString::fromLatin1(step.control), step.index);
    if (!control)
        return nullptr;
    // Scroll areas take the pointer in their viewport.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(control->widget()))
        return area->viewport();
    return control->widget();
}

class HoverTest : public ::testing::TestWithParam<HoverCase> {
protected:
    test::DialogRecorder dialogs;
    test::FixtureDisc disc;
    Forms forms{disc.services()};
};

TEST_P(HoverTest, LeavesExactlyTheExpectedHighlights)
{
    const HoverCase& c = GetParam();
    menu::MainFrm& main = forms.mainFrm();
    if (c.selected) {
        main.List1.addItem(QStringLiteral("A title"));
        main.List2.addItem(QStringLiteral("A.ZIP"));
        main.List1.blockSignals(true);
        main.List1.setListIndex(0);
        main.List1.blockSignals(false);
    }
    windowkit::SkinWindow& window = forms.form(c.form);
    // The system reports arrivals to a shown window; showing puts every light out.
    if (std::any_of(c.steps.begin(), c.steps.end(), [](const Step& s) { return s.act == Act::Enter; }))
        window.show();
    for (const char* name : c.litBefore)
        window.control(QString::fromLatin1(name))->setVisible(true);
    if (c.busy)
        forms.unzipFrm().Timer1.setInterval(1);
    const QStringList before = disc.log;
    for (const Step& step : c.steps) {
        QWidget* target = targetOf(window, step);
        ASSERT_NE(target, nullptr) << step.control;
        if (step.act == Act::Move) {
            send(target, QEvent::MouseMove, Qt::NoButton);
        } else if (step.act == Act::Enter) {
            // At a point of the control (its centre) or of the window's own background.
            ASSERT_NE(window.windowHandle(), nullptr);
            const QPointF local = *step.control ? QPointF(target->mapTo(&window, target->rect().center()))
                                                : QPointF(backgroundPoint(window));
            QEnterEvent event(local, local, window.mapToGlobal(local));
            QApplication::sendEvent(window.windowHandle(), &event);
        } else {
            send(target, QEvent::MouseButtonPress, Qt::LeftButton);
            send(target, QEvent::MouseButtonRelease, Qt::LeftButton);
        }
    }
    for (const char* name : highlightSet(c.form)) {
        const bool expected =
            std::find_if(c.lit.begin(), c.lit.end(), [&](const char* n) { return !strcmp(n, name); }) != c.lit.end();
        EXPECT_EQ(window.control(QString::fromLatin1(name))->visible(), expected) << name;
    }
    EXPECT_EQ(disc.log, before) << "no command may run";
    if (c.busy)
        forms.unzipFrm().Timer1.setInterval(0);
}

INSTANTIATE_TEST_SUITE_P(AllWindows, HoverTest, ::testing::ValuesIn(kCases), [](const auto& tested) {
    std::string name = tested.param.name;
    for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
});

class BusyGuardTest : public ::testing::Test {
protected:
    test::DialogRecorder dialogs;
    test::FixtureDisc disc;
    Forms forms{disc.services()};
};

// A highlight left on before a run is no way around the guard: clicks on it and on the captions
// run nothing while the progress timer ticks.
TEST_F(BusyGuardTest, ClicksOnLitButtonsRunNothingWhileBusy)
{
    menu::MainFrm& main = forms.mainFrm();
    main.List1.addItem(QStringLiteral("A title"));
    main.List2.addItem(QStringLiteral("A.ZIP"));
    main.List1.setListIndex(0);
    main.Exit2.setVisible(true);
    forms.unzipFrm().Timer1.setInterval(1);
    const QStringList before = disc.log;
    const size_t modals = dialogs.modals.size();
    for (QWidget* target : std::initializer_list<QWidget*>{&main.Exit2, &main.Exitlabel[0], &main.Exitlabel[1],
                                                           &main.InfoLabel[0], &main.UnpackLabel[1]}) {
        send(target, QEvent::MouseButtonPress, Qt::LeftButton);
        send(target, QEvent::MouseButtonRelease, Qt::LeftButton);
    }
    main.Info2_Click();
    main.Unpack2_Click();
    EXPECT_EQ(disc.log, before);
    EXPECT_EQ(dialogs.modals.size(), modals);
    forms.unzipFrm().Timer1.setInterval(0);
}

} // namespace
} // namespace tavimo
