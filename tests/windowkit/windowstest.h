// What the keyboard and screen-reader tests of the windows share: every window of a fixture disc,
// shown on the offscreen platform (which gives a shown window the focus), and ways to read them.
#pragma once

#include "fixturedisc.h"
#include "testsupport.h"

#include "menu/mainfrm.h"
#include "startup/forms.h"
#include "unpack/unzipfrm.h"
#include "windowkit/skinwindow.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace tavimo::test {

// The control that has the focus, by its name in the window's layout.
inline QString focusName(windowkit::SkinWindow& window)
{
    QWidget* focused = window.focusWidget();
    for (windowkit::Control* control : window.controls()) {
        if (control->widget() == focused)
            return control->name();
    }
    return focused ? QStringLiteral("<%1>").arg(QString::fromLatin1(focused->metaObject()->className()))
                   : QStringLiteral("<none>");
}

// The highlighted images that are visible, in the order of the window's highlight set.
inline QStringList lit(windowkit::SkinWindow& window, const QStringList& set)
{
    QStringList on;
    for (const QString& name : set) {
        if (window.control(name)->visible())
            on << name;
    }
    return on;
}

inline void key(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr) << "nothing has the focus";
    QTest::keyClick(target, Qt::Key(k), modifiers);
}

class WindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        menu::MainFrm& main = forms.mainFrm();
        main.UnpackButTxt.setText(QStringLiteral("Unpack"));
        main.SetupButTxt.setText(QStringLiteral("Setup"));
        main.UnpackLabel.setCaption(QStringLiteral("Unpack"));
    }
    void TearDown() override
    {
        forms.unzipFrm().Timer1.setInterval(0);
        for (QWidget* w : QApplication::topLevelWidgets())
            w->hide();
    }

    void select()
    {
        menu::MainFrm& main = forms.mainFrm();
        main.List1.addItem(QStringLiteral("A title"));
        main.List2.addItem(QStringLiteral("A.ZIP"));
        main.List1.blockSignals(true);
        main.List1.setListIndex(0);
        main.List1.blockSignals(false);
    }

    // Shows the window as its command would and waits until it has the focus. The offscreen
    // platform does not hand the focus to a window that had it when it was hidden, as a window
    // system does; another window taking it in between puts that right.
    bool open(windowkit::SkinWindow& window)
    {
        focusElsewhere();
        window.show();
        window.activateWindow();
        // Active is not enough: the focus lands in the window a moment later.
        return QTest::qWaitFor([&] {
            QWidget* focused = QApplication::focusWidget();
            return window.isActiveWindow() && focused && focused->window() == &window;
        });
    }

    // Another window takes the focus for a moment and goes.
    void focusElsewhere()
    {
        m_elsewhere.show();
        m_elsewhere.activateWindow();
        (void)QTest::qWaitFor([&] { return m_elsewhere.isActiveWindow(); });
        m_elsewhere.hide();
    }

    DialogRecorder dialogs;
    FixtureDisc disc;
    Forms forms{disc.services()};

private:
    QWidget m_elsewhere;
};

} // namespace tavimo::test
