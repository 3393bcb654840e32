#pragma once

#include "ReportRowSource.h"
#include "Table.h"

// A report's rows straight from a table cursor, in its present filter state.
// While the source lives, views of the table do not follow the report's walk;
// afterwards the table stands on its row from before.
class TableRowSource : public ReportRowSource {
public:
    explicit TableRowSource(Table &table)
        : m_table(table)
        , m_walk(table)
    { }

    void first() override;
    void next() override;
    bool eof() const override;
    QVariant value(const QString &field) const override;

private:
    Table &m_table;
    Table::Walk m_walk;
};
