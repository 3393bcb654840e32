#pragma once

#include "ResultsStatistics.h"

// Writes one of the results tables to a CSV or XLSX file, streaming.
namespace ResultsExport {

enum class Kind { Journal, Students, Topics, Questions };

// The journal takes the filter and the journal tab's clauses; the other
// tables the filter alone. Gives the number of rows written.
qint64 write(const ResultsStatistics &statistics, Kind kind, const QString &path, const ResultsFilter &filter,
    const QList<FilterClause> &journalClauses = {});

} // namespace ResultsExport
