/*
 * Streams one results table into a file. It picks the columns and the sheet name for the kind,
 * opens a TableWriter, and lets the matching ResultsStatistics query pass each row to the writer
 * through a visitor that also counts the rows. Then it finishes the file.
 */
#include "ResultsExport.h"

#include "TableExport.h"

using namespace Qt::StringLiterals;

namespace ResultsExport {

qint64 write(const ResultsStatistics &statistics, Kind kind, const QString &path, const ResultsFilter &filter,
    const QList<FilterClause> &journalClauses)
{
    QList<ResultColumn> columns;
    QString sheet;
    switch (kind) {
    case Kind::Journal:
        columns = ResultsStatistics::journalColumns();
        sheet = u"Журнал"_s;
        break;
    case Kind::Students:
        columns = ResultsStatistics::studentColumns();
        sheet = u"Учащиеся"_s;
        break;
    case Kind::Topics:
        columns = ResultsStatistics::topicColumns();
        sheet = u"Темы"_s;
        break;
    case Kind::Questions:
        columns = ResultsStatistics::questionColumns();
        sheet = u"Вопросы"_s;
        break;
    }
    // The writer is opened before the query runs, so each row is written as it arrives and never
    // collected.
    const auto writer = TableWriter::create(path, sheet, columns);
    qint64 rows = 0;
    const ResultVisitor visit = [&](const ResultRow &row) {
        writer->writeRow(row);
        ++rows;
    };
    switch (kind) {
    case Kind::Journal:
        // Only the journal takes the journal tab's clauses; the other kinds are narrowed by the
        // filter alone.
        statistics.journal(filter, journalClauses, visit);
        break;
    case Kind::Students:
        statistics.students(filter, visit);
        break;
    case Kind::Topics:
        statistics.topics(filter, visit);
        break;
    case Kind::Questions:
        statistics.questions(filter, visit);
        break;
    }
    // Reached only after every row has been visited; an error thrown by a query propagates before
    // finish is called.
    writer->finish();
    return rows;
}

} // namespace ResultsExport
