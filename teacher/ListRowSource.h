#pragma once

#include "ReportRowSource.h"

#include <QList>
#include <QStringList>
#include <QVariantList>

// Rows held in memory, one value list per row in the order of the field names.
class ListRowSource : public ReportRowSource {
public:
    explicit ListRowSource(QStringList fields, QList<QVariantList> rows = {});

    void append(const QVariantList &row) { m_rows.append(row); }
    qsizetype rowCount() const { return m_rows.size(); }
    // Position of the current row; rowCount() once the end is reached.
    qsizetype position() const { return m_pos; }

    void first() override { m_pos = 0; }
    void next() override;
    bool eof() const override { return m_pos >= m_rows.size(); }
    QVariant value(const QString &field) const override;

private:
    QStringList m_fields;
    QList<QVariantList> m_rows;
    qsizetype m_pos = 0;
};
