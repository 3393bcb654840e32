/*
 * Walks rows held in memory the way a table cursor does, reading each value by the position of its
 * field name.
 */
#include "ListRowSource.h"

ListRowSource::ListRowSource(QStringList fields, QList<QVariantList> rows)
    : m_fields(std::move(fields))
    , m_rows(std::move(rows))
{ }

void ListRowSource::next()
{
    // Stops at rowCount(), so eof() stays true and position() never goes past the end.
    if (m_pos < m_rows.size()) {
        ++m_pos;
    }
}

QVariant ListRowSource::value(const QString &field) const
{
    const qsizetype column = m_fields.indexOf(field);
    if (eof() || column < 0) {
        return {};
    }
    return m_rows.at(m_pos).value(column);
}
