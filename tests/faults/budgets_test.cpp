// Limits that the media cannot push past, seen on the real windows: sizes the skin asks for
// beyond any screen.
#include "fixturedisc.h"
#include "testsupport.h"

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

} // namespace
} // namespace tavimo
