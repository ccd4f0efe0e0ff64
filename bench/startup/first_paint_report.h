// How the start-up benchmark's two reference programs tell it that their window has been painted:
// one byte on descriptor 3, written once the first paint has been handled, as the menu's report
// (first_paint.cpp) is.
#pragma once

#include <QMetaObject>
#include <QObject>

#include <unistd.h>

class FirstPaintReport {
public:
    // Called at the end of each paint of the window; only the first one reports.
    void painted(QObject* window)
    {
        if (m_reported)
            return;
        m_reported = true;
        QMetaObject::invokeMethod(
            window, [] { [[maybe_unused]] auto n = ::write(3, "p", 1); }, Qt::QueuedConnection);
    }

private:
    bool m_reported = false;
};
