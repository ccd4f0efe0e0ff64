// A timer whose interval reads back.
#include "windowkit/controls.h"

namespace tavimo::windowkit {

Timer::Timer(QObject* parent, const QString& name) : QObject(parent), m_name(name)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &Timer::timer);
}

void Timer::setInterval(int milliseconds)
{
    // Kept as given, even when zero or negative, so it reads back unchanged.
    m_interval = milliseconds;
    // QTimer would take 0 as firing on every pass of the event loop.
    if (milliseconds <= 0)
        m_timer.stop();
    else
        m_timer.start(milliseconds);
}

} // namespace tavimo::windowkit
