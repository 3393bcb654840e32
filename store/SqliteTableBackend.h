/*
 * Declares the SQLite TableBackend. It holds the sqlite3 handle taken from the Qt connection,
 * which it never closes, and the table name that every statement it builds targets.
 */
#pragma once

#include "TableBackend.h"

struct sqlite3;

class SqliteTableBackend final : public TableBackend {
public:
    SqliteTableBackend(const QSqlDatabase &db, const QString &table);

    std::vector<ColumnStore::ColumnInfo> describe() override;
    void readAll(ColumnStore &store) override;
    void readRow(qint64 key, ColumnStore &store) override;
    qint64 insert(const std::vector<FieldValue> &values) override;
    void update(qint64 key, const std::vector<FieldValue> &values) override;
    void remove(const std::vector<qint64> &keys) override;
    void inTransaction(const std::function<void()> &work) override;

private:
    QString selectRows(const ColumnStore &store, const QString &tail) const;

    sqlite3 *m_db;
    QString m_table;
};
