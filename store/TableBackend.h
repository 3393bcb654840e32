#pragma once

#include "ColumnStore.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

// How a table's rows are read from and written to one kind of database. The
// cursor (Table) keeps its rows in a ColumnStore and its state and signals to
// itself; a back end only moves rows. Every failure throws AppError with the
// database's own text. Rows are identified by a whole-number key the database
// gives them.
class TableBackend {
public:
    struct FieldValue {
        QString name;
        QVariant value; // of the column's kind: qint64, double, QString, QDate or null
    };

    virtual ~TableBackend() = default;

    // The table's columns in order; empty when there is no such table.
    virtual std::vector<ColumnStore::ColumnInfo> describe() = 0;
    // Replaces the store's rows with every row of the table, in key order.
    virtual void readAll(ColumnStore &store) = 0;
    // Appends the row with this key to the store.
    virtual void readRow(qint64 key, ColumnStore &store) = 0;
    // Writes a new row (no values: all defaults) and gives its key.
    virtual qint64 insert(const std::vector<FieldValue> &values) = 0;
    virtual void update(qint64 key, const std::vector<FieldValue> &values) = 0;
    // Removes these rows in one transaction: all of them or none.
    virtual void remove(const std::vector<qint64> &keys) = 0;
    // Runs the work in one transaction: all of it is written or none.
    virtual void inTransaction(const std::function<void()> &work) = 0;

    // The back end for the database behind this connection.
    static std::unique_ptr<TableBackend> create(const QSqlDatabase &db, const QString &table);
};
