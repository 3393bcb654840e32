/*
 * Forwards each row-source call, unchanged, to the wrapped table's own cursor method of the same
 * name.
 */
#include "TableRowSource.h"

#include "Table.h"

void TableRowSource::first()
{
    m_table.first();
}

void TableRowSource::next()
{
    m_table.next();
}

bool TableRowSource::eof() const
{
    return m_table.eof();
}

QVariant TableRowSource::value(const QString &field) const
{
    return m_table.value(field);
}
