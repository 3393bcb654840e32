#pragma once

#include <QString>

#include <array>

// The test's marks as bands of its points (the percentage written to the
// journal). The mark is the share of right answers times 5, rounded half to
// even, so it is the points over 20 rounded the same way: a 4 from 70 points
// (3.5 rounds up to even), a 2 from 50 (2.5 rounds down). For the usual test
// of 40 slots this is exact; the journal keeps no more than the points.
namespace MarkBands {

// Lowest points of marks 1 to 5.
inline constexpr std::array<int, 5> LowestPoints { 11, 30, 51, 70, 91 };
constexpr int markForPoints(int points)
{
    int mark = 0;
    for (const int lowest : LowestPoints) {
        if (points >= lowest) {
            ++mark;
        }
    }
    return mark;
}

// The same rule as an SQL expression over a column of points.
QString sqlMark(const QString &column);

// A run that earned at least a 4 counts as a strong student's run.
inline constexpr int StrongPoints = LowestPoints[3];

} // namespace MarkBands
