/*
 * Builds the results view's two Qt charts from rows already computed. pointsChart places each test
 * on a date-time axis over tinted horizontal zones whose edges come from MarkBands::LowestPoints,
 * then draws the points as a line with dots. marksChart stacks, for each topic, the count of tests
 * ending with each mark from 0 to 5. Both take their colours from markColour, so a mark looks the
 * same in the zones and in the bars. Each call returns a new chart with its own series and axes.
 */
#include "ResultsCharts.h"

#include "MarkBands.h"

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QDateTimeAxis>
#include <QHorizontalStackedBarSeries>
#include <QLineSeries>
#include <QScatterSeries>
#include <QLegendMarker>
#include <QValueAxis>

using namespace Qt::StringLiterals;

namespace ResultsCharts {

QColor markColour(int mark)
{
    static const QColor colours[] { QColor(0xc0, 0x39, 0x2b), QColor(0xe6, 0x7e, 0x22), QColor(0xf1, 0xc4, 0x0f),
        QColor(0x95, 0xc6, 0x23), QColor(0x27, 0xae, 0x60), QColor(0x16, 0x8a, 0x9c) };
    // Marks outside 0 to 5 are clamped: -1 gets the colour of mark 0, and 7 gets the colour of
    // mark 5.
    return colours[qBound(0, mark, 5)];
}

QColor pointsColour()
{
    return QColor(0x1f, 0x3a, 0x93);
}

namespace {

QChart *newChart(const QString &title)
{
    auto *chart = new QChart;
    chart->setTitle(title);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setMargins(QMargins(4, 4, 4, 4));
    return chart;
}

} // namespace

QChart *pointsChart(const QList<ResultsStatistics::TestPoint> &points, const QString &student)
{
    QChart *chart = newChart(
        student.isEmpty() ? u"Баллы учащегося: выберите учащегося"_s : u"Баллы учащегося: %1"_s.arg(student));
    // Tests of one day stand side by side, an hour apart.
    QList<QPointF> xy;
    QDate day;
    int sameDay = 0;
    for (const auto &p : points) {
        // sameDay counts the points just before this one with the same date, so three tests on one
        // day sit at 08:00, 09:00 and 10:00. The counter restarts whenever the date changes.
        sameDay = p.date == day ? sameDay + 1 : 0;
        day = p.date;
        // UTC keeps the hour offsets free of daylight-saving shifts. A point without a date is
        // placed at x = 0.
        const QDateTime at = p.date.isValid() ? QDateTime(p.date, QTime(8, 0), Qt::UTC) : QDateTime();
        xy.append(QPointF(at.isValid() ? double(at.addSecs(3600 * sameDay).toMSecsSinceEpoch()) : 0.0, p.points));
    }
    // With no points, the range is centred on today at midnight and still padded.
    double minX = xy.isEmpty() ? double(QDateTime(QDate::currentDate(), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch())
                               : xy.first().x();
    double maxX = xy.isEmpty() ? minX : xy.last().x();
    // Each side is padded by at least 12 hours, or by 3 % of the span when that is more: a span of
    // 30 days (2,592,000,000 ms) gives 77,760,000 ms, that is 21.6 hours.
    const double pad = qMax(12.0 * 3600 * 1000, (maxX - minX) * 0.03);
    minX -= pad;
    maxX += pad;

    auto *axisX = new QDateTimeAxis;
    axisX->setFormat(u"dd.MM.yy"_s);
    axisX->setTickCount(6);
    axisX->setRange(
        QDateTime::fromMSecsSinceEpoch(qint64(minX), Qt::UTC), QDateTime::fromMSecsSinceEpoch(qint64(maxX), Qt::UTC));
    auto *axisY = new QValueAxis;
    axisY->setRange(0, 100);
    axisY->setTickCount(6);
    axisY->setLabelFormat(u"%d"_s);
    axisY->setTitleText(u"Баллы"_s);
    chart->addAxis(axisX, Qt::AlignBottom);
    chart->addAxis(axisY, Qt::AlignLeft);

    // Each zone runs from its mark's lowest points to the next mark's lowest points: mark 0 from 0
    // to 11, mark 3 from 51 to 70, mark 5 from 91 to 100.
    for (int mark = 0; mark <= 5; ++mark) {
        const double low = mark == 0 ? 0 : MarkBands::LowestPoints[size_t(mark - 1)];
        const double high = mark == 5 ? 100 : MarkBands::LowestPoints[size_t(mark)];
        auto *upper = new QLineSeries;
        upper->append(minX, high);
        upper->append(maxX, high);
        auto *lower = new QLineSeries;
        lower->append(minX, low);
        lower->append(maxX, low);
        auto *zone = new QAreaSeries(upper, lower);
        // The area series draws its edges but does not own them.
        upper->setParent(zone);
        lower->setParent(zone);
        zone->setName(u"оценка %1"_s.arg(mark));
        QColor fill = markColour(mark);
        // An alpha of 55 out of 255 tints the zones without hiding the line drawn over them.
        fill.setAlpha(55);
        zone->setBrush(fill);
        zone->setPen(Qt::NoPen);
        chart->addSeries(zone);
        zone->attachAxis(axisX);
        zone->attachAxis(axisY);
    }

    auto *line = new QLineSeries;
    line->setName(u"баллы"_s);
    line->setPen(QPen(pointsColour(), 2));
    auto *dots = new QScatterSeries;
    dots->setMarkerSize(8);
    dots->setColor(pointsColour());
    for (const QPointF &p : std::as_const(xy)) {
        line->append(p);
        dots->append(p);
    }
    // The line and the dots hold the same points and are attached to the same axes, so the dots
    // sit on the line's corners.
    for (QXYSeries *series : { static_cast<QXYSeries *>(line), static_cast<QXYSeries *>(dots) }) {
        chart->addSeries(series);
        series->attachAxis(axisX);
        series->attachAxis(axisY);
    }
    // The dots' legend marker is hidden, so the points appear once in the legend, as "баллы".
    chart->legend()->markers(dots).first()->setVisible(false);
    return chart;
}

QChart *marksChart(const QList<ResultsStatistics::TopicMarks> &marks, const QString &group)
{
    QChart *chart
        = newChart(group.isEmpty() ? u"Оценки по темам: все группы"_s : u"Оценки по темам: группа %1"_s.arg(group));
    auto *series = new QHorizontalStackedBarSeries;
    QStringList topics;
    for (const auto &t : marks) {
        // Labels longer than 40 characters are cut to 39 plus an ellipsis, 40 in all.
        topics << (t.topic.size() > 40 ? t.topic.left(39) + u'…' : t.topic);
    }
    // most starts at 1, so the axis is never 0 to 0 when there are no tests; with topic totals of
    // 3 and 7 the range is 0 to 7.
    int most = 1;
    for (const auto &t : marks) {
        int sum = 0;
        for (int c : t.counts) {
            sum += c;
        }
        most = qMax(most, sum);
    }
    for (int mark = 0; mark <= 5; ++mark) {
        auto *set = new QBarSet(u"оценка %1"_s.arg(mark));
        set->setColor(markColour(mark));
        for (const auto &t : marks) {
            // Each set takes, for every topic in turn, the count of its own mark, so the bars line
            // up with the topic labels in the same order.
            set->append(t.counts[size_t(mark)]);
        }
        series->append(set);
    }
    chart->addSeries(series);
    auto *axisY = new QBarCategoryAxis;
    axisY->append(topics);
    auto *axisX = new QValueAxis;
    axisX->setRange(0, most);
    axisX->setLabelFormat(u"%d"_s);
    axisX->setTitleText(u"Тестов"_s);
    chart->addAxis(axisY, Qt::AlignLeft);
    chart->addAxis(axisX, Qt::AlignBottom);
    series->attachAxis(axisY);
    series->attachAxis(axisX);
    return chart;
}

} // namespace ResultsCharts
