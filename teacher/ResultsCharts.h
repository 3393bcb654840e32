#pragma once

#include "ResultsStatistics.h"

#include <QColor>

class QChart;

// The results view's two charts, built anew for every filter.
namespace ResultsCharts {

// The colour of a mark, 0 to 5, shared by the zones and the bars.
QColor markColour(int mark);
// The colour of the line of a student's points.
QColor pointsColour();

// One point per test in the order taken, over the mark bands drawn as
// horizontal zones.
QChart *pointsChart(const QList<ResultsStatistics::TestPoint> &points, const QString &student);
// How many tests of each topic ended with each mark.
QChart *marksChart(const QList<ResultsStatistics::TopicMarks> &marks, const QString &group);

} // namespace ResultsCharts
