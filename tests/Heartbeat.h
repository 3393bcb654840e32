#pragma once

#include <QTimer>

// Counts the ticks of a short timer: a count above zero after a wait shows
// that the event loop, and so the window, went on answering meanwhile.
class Heartbeat {
public:
    Heartbeat()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { ++m_ticks; });
        m_timer.start(50);
    }

    int ticks() const { return m_ticks; }

private:
    QTimer m_timer;
    int m_ticks = 0;
};
