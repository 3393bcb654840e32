#pragma once

#include "ReportRowSource.h"

class Table;

// A report's rows straight from a table cursor, in its present filter state:
// the report moves the table's current row, and leaves it at the end.
class TableRowSource : public ReportRowSource {
public:
    explicit TableRowSource(Table &table)
        : m_table(table)
    { }

    void first() override;
    void next() override;
    bool eof() const override;
    QVariant value(const QString &field) const override;

private:
    Table &m_table;
};
