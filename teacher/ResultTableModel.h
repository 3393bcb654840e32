#pragma once

#include "ResultColumns.h"

#include <QAbstractTableModel>

// A results table for a view: a few hundred rows of students, topics or
// questions, already computed by the database.
class ResultTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit ResultTableModel(QList<ResultColumn> columns, QObject *parent = nullptr);

    void setRows(QList<ResultRow> rows);
    const ResultRow &row(int index) const { return m_rows.at(index); }
    const QList<ResultColumn> &columns() const { return m_columns; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<ResultColumn> m_columns;
    QList<ResultRow> m_rows;
};
