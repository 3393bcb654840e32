#pragma once

#include "TableBackend.h"

typedef struct pg_conn PGconn;

// A course table on a PostgreSQL server. Rows come in with COPY ... TO
// STDOUT (one stream, no row-by-row round trips); writes are bound
// parameters. A connection found broken is opened again before the next
// statement, and a statement is repeated on the new connection only when it
// is certain the first try wrote nothing, so no row is written twice.
class PgTableBackend final : public TableBackend {
public:
    PgTableBackend(const QSqlDatabase &db, const QString &table);

    std::vector<ColumnStore::ColumnInfo> describe() override;
    void readAll(ColumnStore &store) override;
    void readRow(qint64 key, ColumnStore &store) override;
    qint64 insert(const std::vector<FieldValue> &values) override;
    void update(qint64 key, const std::vector<FieldValue> &values) override;
    void remove(const std::vector<qint64> &keys) override;
    void inTransaction(const std::function<void()> &work) override;

private:
    PGconn *connection() const;
    QString selectRows(const ColumnStore &store) const;
    qint64 insertOnce(const std::vector<FieldValue> &values);

    QString m_connectionName;
    QString m_table;
    // The column the server numbers rows by: a field of the table, or a
    // column of its own that is not one of the fields.
    QString m_keyColumn;
};
