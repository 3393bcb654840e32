/*
 * Times a callable over several rounds and keeps the fastest, so one run slowed by machine load
 * does not inflate the figure.
 */
#pragma once

#include <QElapsedTimer>

#include <algorithm>
#include <functional>

// Best of a few runs, in milliseconds.
inline double timeIt(const std::function<void()> &run, int rounds = 5)
{
    double best = 1e100;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}
