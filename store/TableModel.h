#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

class Table;

// An item model over a table's view: one item row per row in view, the
// columns a chosen list of fields. Editing a cell moves the table to that row,
// puts it into edit state and assigns the field, as data-aware grids do.
class TableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    struct Column {
        QString field;
        QString title;
        bool editable = false;
    };

    TableModel(Table *table, const QList<Column> &columns, QObject *parent = nullptr);

    Table *table() const { return m_table.data(); }
    const QList<Column> &columns() const { return m_columns; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // The text a cell shows: dates in the short date format, numbers plain,
    // texts as stored, nothing for null.
    static QString displayText(const QVariant &value);

    // Called inside a catch block when an edit through the model fails (the
    // grid cannot let the failure through); the windows report it.
    void setErrorHandler(std::function<void()> handler) { m_onError = std::move(handler); }

Q_SIGNALS:
    // The table's current row moved to this item row (-1: none).
    void currentRowChanged(int row);

private:
    // A grid may outlive the table it shows (windows close in any order):
    // once the table is gone the model has no rows.
    QPointer<Table> m_table;
    QList<Column> m_columns;
    QList<int> m_fieldIndexes;
    std::function<void()> m_onError;
    void resolveFields();
};
