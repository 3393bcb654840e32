#pragma once

#include "ResultsCharts.h"

#include <QColor>
#include <QImage>

// What a screenshot of a chart shows, counted in pixels of known colours.

// Pixels of the image within a small distance of the colour.
inline int pixelsNear(const QImage &image, QColor colour, int tolerance = 12)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - colour.red()) <= tolerance && qAbs(c.green() - colour.green()) <= tolerance
                && qAbs(c.blue() - colour.blue()) <= tolerance) {
                ++count;
            }
        }
    }
    return count;
}

// A mark's zone: its colour at the zone's transparency over white.
inline QColor zoneColour(int mark)
{
    const QColor c = ResultsCharts::markColour(mark);
    const auto over = [](int v) { return (v * 55 + 255 * 200) / 255; };
    return QColor(over(c.red()), over(c.green()), over(c.blue()));
}
