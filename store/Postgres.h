#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

// Small helpers over libpq for a connection the Qt PostgreSQL driver opened.
namespace Postgres {

PGconn *handle(const QSqlDatabase &db);

// "user@host:port/dbname" of a connection, for messages; never a secret.
QString serverName(const QSqlDatabase &db);

QString quoteIdentifier(const QString &name);

struct ResultDeleter {
    void operator()(PGresult *r) const;
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// Runs one statement with text parameters (a null QVariant is SQL null).
// Throws AppError with the server's text unless the statement succeeds.
Result exec(PGconn *conn, const QString &sql, const std::vector<QVariant> &params = {});

// The connection was lost (server restarted, network cut): a new one may be
// tried.
// Collects the results that end a COPY and throws the first failure among
// them, or the given one.
void finishCopy(PGconn *conn, QString failure = {});

bool isLost(PGconn *conn);
// Whether the connection is inside a transaction block.
bool inTransaction(PGconn *conn);
// Opens a lost connection again with the same parameters and settings.
// Throws AppError naming the server when it cannot.
void reconnect(PGconn *conn, const QString &server);

} // namespace Postgres
