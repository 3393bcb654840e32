#pragma once

#include "ResultColumns.h"

#include <QString>

#include <memory>

// Writes a results table to a file row by row, so that a million rows take
// no more memory than ten: CSV (UTF-8 with a byte order mark, ";" between
// fields, dates and decimals as a Russian spreadsheet reads them) or XLSX
// (real dates and numbers, a header row, column widths). The file appears
// whole at finish(); a writer dropped before that leaves nothing behind.
class TableWriter {
public:
    virtual ~TableWriter() = default;
    virtual void writeRow(const ResultRow &row) = 0;
    virtual void finish() = 0;

    // Chooses the format by the file's extension (.csv or .xlsx); throws
    // AppError for any other.
    static std::unique_ptr<TableWriter> create(
        const QString &path, const QString &sheetName, const QList<ResultColumn> &columns);
};

namespace TableExport {

bool isSupported(const QString &path);

} // namespace TableExport
