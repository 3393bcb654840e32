/*
 * Wraps libpq calls on the connection the Qt driver opened. It pulls the raw handle out of the
 * driver, runs parameterised statements that throw on failure, checks for loss and transaction
 * state, reopens a lost connection with its session settings, and drains a finished COPY. Each
 * failure here becomes an AppError that carries the server's text.
 */
#include "Postgres.h"

#include "AppError.h"

#include <QDate>
#include <QSqlDriver>

#include <libpq-fe.h>

using namespace Qt::StringLiterals;

namespace Postgres {

PGconn *handle(const QSqlDatabase &db)
{
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    // The driver's type name follows the compiler's spelling of the type.
    if (!h.isValid() || (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0)) {
        throw AppError(u"The course database driver gives no PostgreSQL handle"_s);
    }
    // The QVariant stores the pointer itself, so constData points at a PGconn*.
    return *static_cast<PGconn *const *>(h.constData());
}

QString serverName(const QSqlDatabase &db)
{
    QString name = db.hostName().isEmpty() ? u"localhost"_s : db.hostName();
    if (!db.userName().isEmpty()) {
        name = db.userName() + u'@' + name;
    }
    // Missing host gives localhost, and a port of 0 or less gives 5432. Example: user u, no host,
    // port 0 and database c give u@localhost:5432/c.
    return u"%1:%2/%3"_s.arg(name).arg(db.port() > 0 ? db.port() : 5432).arg(db.databaseName());
}

QString quoteIdentifier(const QString &name)
{
    QString quoted = name;
    // Doubling inner quotes and wrapping the whole name in quotes keeps it a single identifier:
    // a"b becomes "a""b".
    quoted.replace(u'"', u"\"\""_s);
    return u'"' + quoted + u'"';
}

void ResultDeleter::operator()(PGresult *r) const
{
    PQclear(r);
}

namespace {

QByteArray text(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate).toLatin1();
    case QMetaType::Double:
        // Seventeen significant digits let any double be read back exactly.
        return QByteArray::number(v.toDouble(), 'g', 17);
    case QMetaType::Bool:
        return v.toBool() ? "1" : "0";
    default:
        return v.toString().toUtf8();
    }
}

QString message(PGconn *conn, const PGresult *r)
{
    const char *m = r ? PQresultErrorMessage(r) : nullptr;
    // Falls back to the connection's message when the result has none, or when PQexecParams
    // returned null.
    if (m == nullptr || *m == '\0') {
        m = PQerrorMessage(conn);
    }
    return QString::fromUtf8(m).trimmed();
}

} // namespace

Result exec(PGconn *conn, const QString &sql, const std::vector<QVariant> &params)
{
    std::vector<QByteArray> texts;
    std::vector<const char *> values;
    texts.reserve(params.size());
    for (const QVariant &p : params) {
        // Invalid and null QVariants both go as SQL null. The reserve keeps texts from
        // reallocating while values holds pointers into its entries.
        if (!p.isValid() || p.isNull()) {
            values.push_back(nullptr);
        } else {
            texts.push_back(text(p));
            values.push_back(texts.back().constData());
        }
    }
    const QByteArray utf8 = sql.toUtf8();
    // Parameter types are left for the server to infer (null type array), and the result comes
    // back in text format.
    Result r(PQexecParams(conn, utf8.constData(), int(values.size()), nullptr, values.data(), nullptr, nullptr, 0));
    const ExecStatusType status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        throw AppError(message(conn, r.get()));
    }
    return r;
}

bool isLost(PGconn *conn)
{
    return PQstatus(conn) == CONNECTION_BAD;
}

bool inTransaction(PGconn *conn)
{
    const PGTransactionStatusType s = PQtransactionStatus(conn);
    // PQTRANS_ACTIVE, a command under way, also counts as inside a transaction.
    return s == PQTRANS_INTRANS || s == PQTRANS_INERROR || s == PQTRANS_ACTIVE;
}

void reconnect(PGconn *conn, const QString &server)
{
    // PQreset reopens with the original parameters on the same PGconn, so handles already held by
    // callers stay valid.
    PQreset(conn);
    if (PQstatus(conn) != CONNECTION_OK) {
        throw AppError(u"Нет связи с сервером базы данных курса %1: %2"_s.arg(
            server, QString::fromUtf8(PQerrorMessage(conn)).trimmed()));
    }
    // The settings the driver made when it first connected.
    exec(conn, u"SET client_encoding TO 'UTF8'"_s);
    exec(conn, u"SET datestyle TO 'ISO'"_s);
    exec(conn, u"SET TIME ZONE 'UTC'"_s);
}

void finishCopy(PGconn *conn, QString failure)
{
    // Reads until PQgetResult returns null; the first failed result is kept unless a failure was
    // passed in.
    while (PGresult *end = PQgetResult(conn)) {
        if (PQresultStatus(end) != PGRES_COMMAND_OK && failure.isEmpty()) {
            failure = QString::fromUtf8(PQresultErrorMessage(end)).trimmed();
        }
        PQclear(end);
    }
    if (!failure.isEmpty()) {
        throw AppError(failure);
    }
}

} // namespace Postgres
