/*
 * Implements TableBackend over a libpq connection taken from a named Qt database connection, which
 * is looked up afresh on each call. describe finds the columns and the integer column the server
 * numbers rows by, and every later statement uses that column as the row key. readAll streams rows
 * through COPY into a ColumnStore, readRow reads one row again, and insert, update and remove
 * write with bound parameters. Reads and writes that can be repeated go through again(), which
 * reconnects a lost connection and tries once more outside a transaction. insert and inTransaction
 * handle a loss themselves, because a blind retry could write twice.
 */
#include "PgTableBackend.h"

#include "AppError.h"
#include "Postgres.h"

#include <QStringList>

#include <libpq-fe.h>

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <string>

using namespace Qt::StringLiterals;

namespace {

using Kind = ColumnStore::Kind;

QString lostMessage(const QSqlDatabase &db, const QString &reason)
{
    return u"Связь с сервером базы данных курса %1 прервалась: %2"_s.arg(Postgres::serverName(db), reason);
}

// Runs work that writes nothing, or writes the same again when repeated. A
// connection found lost is opened again and the work runs once more, unless
// it was part of a caller's transaction, which the loss has ended.
template <typename Work> auto again(const QSqlDatabase &db, PGconn *conn, Work &&work)
{
    // A connection already found lost is reopened first, so the work's first try runs on a live
    // connection.
    if (Postgres::isLost(conn)) {
        Postgres::reconnect(conn, Postgres::serverName(db));
    }
    // Read before the work runs, because after a loss libpq can no longer report the transaction
    // state.
    const bool partOfTransaction = Postgres::inTransaction(conn);
    try {
        return work();
    } catch (const AppError &e) {
        // An error on a live connection belongs to the statement itself, such as bad SQL or a
        // constraint, and goes up unchanged.
        if (!Postgres::isLost(conn)) {
            throw;
        }
        if (partOfTransaction) {
            throw AppError(lostMessage(db, e.message()));
        }
    }
    // Reached only after a loss outside a transaction; a failure on this second try, including
    // another loss, propagates.
    Postgres::reconnect(conn, Postgres::serverName(db));
    return work();
}

// Ends a transaction left open by a failure; on a lost connection the server has already ended it,
// so nothing is sent.
void rollback(PGconn *conn)
{
    if (!Postgres::isLost(conn) && Postgres::inTransaction(conn)) {
        PQclear(PQexec(conn, "ROLLBACK"));
    }
}

// One field's text as the server sends it (not null).
void appendField(ColumnStore &store, size_t column, std::string_view text)
{
    // Parses by the kind describe gave the column. For an Integer column, "42" appends 42, while
    // "4x" or a value beyond qint64 appends null instead of failing the read.
    switch (store.column(column).info.kind) {
    case Kind::Integer: {
        qint64 value = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec != std::errc() || end != text.data() + text.size()) {
            store.appendNull(column);
        } else {
            store.appendInteger(column, value);
        }
        break;
    }
    case Kind::Real:
        // strtod needs a NUL-terminated copy because the view is not terminated; text that is not
        // a number gives 0.
        store.appendReal(column, std::strtod(std::string(text).c_str(), nullptr));
        break;
    case Kind::Text:
        store.appendText(column, text);
        break;
    case Kind::Date:
        // Relies on the server sending dates in ISO form, the datestyle that reconnect sets on
        // each new connection.
        store.appendIsoDate(column, text);
        break;
    }
}

qint64 keyFrom(std::string_view text)
{
    // The key must be a whole qint64 with nothing after it; a row without one could not be
    // addressed later, so the read fails instead of storing it.
    qint64 key = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), key);
    if (ec != std::errc() || end != text.data() + text.size()) {
        throw AppError(u"The server gave a row without a key"_s);
    }
    return key;
}

// Undoes the escapes of COPY's text format.
void unescape(std::string_view field, std::string &out)
{
    // A backslash at the very end is kept as is. \x41 gives byte 0x41 ('A'); \x with no hex digit
    // leaves a plain 'x'; any other escaped character, such as a second backslash, stands for
    // itself.
    out.clear();
    for (size_t i = 0; i < field.size(); ++i) {
        const char ch = field[i];
        if (ch != '\\' || i + 1 == field.size()) {
            out.push_back(ch);
            continue;
        }
        const char e = field[++i];
        switch (e) {
        case 'b':
            out.push_back('\b');
            break;
        case 'f':
            out.push_back('\f');
            break;
        case 'n':
            out.push_back('\n');
            break;
        case 'r':
            out.push_back('\r');
            break;
        case 't':
            out.push_back('\t');
            break;
        case 'v':
            out.push_back('\v');
            break;
        case 'x': {
            int value = 0;
            int digits = 0;
            // At most two hex digits are taken, and (d | 0x20) folds 'A'–'F' to lower case before
            // the subtraction.
            while (digits < 2 && i + 1 < field.size() && std::isxdigit(static_cast<unsigned char>(field[i + 1]))) {
                const char d = field[++i];
                value = value * 16 + (d <= '9' ? d - '0' : (d | 0x20) - 'a' + 10);
                ++digits;
            }
            out.push_back(digits ? char(value) : 'x');
            break;
        }
        default:
            if (e >= '0' && e <= '7') {
                int value = e - '0';
                // Up to three octal digits in all. \101 gives 1, then 8, then 65; in \1012 the
                // trailing '2' stays a literal character.
                for (int digits = 1; digits < 3 && i + 1 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '7';
                     ++digits) {
                    value = value * 8 + (field[++i] - '0');
                }
                out.push_back(char(value));
            } else {
                out.push_back(e);
            }
        }
    }
}

// One line of COPY ... TO STDOUT: the key, then every column, tab-separated.
void appendCopyLine(ColumnStore &store, std::string_view line, std::string &scratch)
{
    // Lines from PQgetCopyData end with a newline, which would otherwise stick to the last field.
    if (!line.empty() && line.back() == '\n') {
        line.remove_suffix(1);
    }
    size_t pos = 0;
    // Each call returns the text up to the next tab and moves pos past it. After the last field,
    // pos is line.size()+1, and the loop below uses that to detect a short line.
    auto nextField = [&]() -> std::string_view {
        const size_t tab = line.find('\t', pos);
        const size_t end = tab == std::string_view::npos ? line.size() : tab;
        const std::string_view field = line.substr(pos, end - pos);
        pos = end + 1;
        return field;
    };
    // Most lines hold no escape at all: one look for the whole line.
    const bool escaped = line.find('\\') != std::string_view::npos;
    // The first field is the key column, which selectRows puts ahead of the store's columns.
    store.beginRow(keyFrom(nextField()));
    for (size_t i = 0; i < store.columnCount(); ++i) {
        // A line with fewer fields than columns gets nulls for the rest, so every column keeps the
        // same length.
        if (pos > line.size()) {
            store.appendNull(i);
            continue;
        }
        const std::string_view field = nextField();
        // \N is COPY's null. A line with no backslash can hold neither a null nor an escape, so
        // both checks are skipped for it.
        if (escaped && field == "\\N") {
            store.appendNull(i);
        } else if (escaped && field.find('\\') != std::string_view::npos) {
            // Only fields that contain a backslash are copied into scratch, which is reused across
            // lines.
            unescape(field, scratch);
            appendField(store, i, scratch);
        } else {
            appendField(store, i, field);
        }
    }
}

} // namespace

PgTableBackend::PgTableBackend(const QSqlDatabase &db, const QString &table)
    : m_connectionName(db.connectionName())
    , m_table(table)
{
    // Called only so that a database without a PostgreSQL handle fails here, at construction,
    // rather than on first use.
    Postgres::handle(db);
}

PGconn *PgTableBackend::connection() const
{
    // Looks the connection up by name each time instead of keeping the pointer; false tells Qt not
    // to open it.
    return Postgres::handle(QSqlDatabase::database(m_connectionName, false));
}

std::vector<ColumnStore::ColumnInfo> PgTableBackend::describe()
{
    const QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    PGconn *conn = connection();
    // An identity column has a non-empty attidentity and a serial column has a sequence; either
    // counts as numbered. to_regclass gives null for an unknown table, so no rows come back and an
    // empty list is returned without error.
    const Postgres::Result r = again(db, conn, [&] {
        return Postgres::exec(conn,
            u"SELECT a.attname, t.typname, "
            "a.attidentity <> '' OR pg_catalog.pg_get_serial_sequence($1, a.attname) IS NOT NULL "
            "FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_type t ON t.oid = a.atttypid "
            "WHERE a.attrelid = pg_catalog.to_regclass($1) AND a.attnum > 0 AND NOT a.attisdropped "
            "ORDER BY a.attnum"_s,
            { Postgres::quoteIdentifier(m_table) });
    });
    std::vector<ColumnStore::ColumnInfo> columns;
    // Cleared so that calling describe again picks the key afresh.
    m_keyColumn.clear();
    for (int row = 0; row < PQntuples(r.get()); ++row) {
        ColumnStore::ColumnInfo c;
        c.name = QString::fromUtf8(PQgetvalue(r.get(), row, 0));
        const QByteArray type = PQgetvalue(r.get(), row, 1);
        const bool numbered = qstrcmp(PQgetvalue(r.get(), row, 2), "t") == 0;
        // Type names map to four kinds; any other type, bool or varchar for instance, is read as
        // Text.
        if (type == "int2" || type == "int4" || type == "int8") {
            c.kind = Kind::Integer;
        } else if (type == "date" || type == "timestamp" || type == "timestamptz") {
            c.kind = Kind::Date;
        } else if (type == "float4" || type == "float8" || type == "numeric") {
            c.kind = Kind::Real;
        } else {
            c.kind = Kind::Text;
        }
        // Only the first numbered integer column becomes the key, and later ones stay ordinary
        // fields. Example: id serial followed by name text gives key id with rowKey set. A
        // numbered column named rowid becomes the key but is not listed as a field.
        if (numbered && c.kind == Kind::Integer && m_keyColumn.isEmpty()) {
            m_keyColumn = c.name;
            // A row number that is not one of the table's fields.
            if (c.name == u"rowid"_s) {
                continue;
            }
            c.rowKey = true;
        }
        columns.push_back(std::move(c));
    }
    // A table that has fields but no key column cannot address its rows, so it is refused; an
    // empty result is not refused.
    if (!columns.empty() && m_keyColumn.isEmpty()) {
        throw AppError(u"Table '%1' has no column the server numbers its rows by"_s.arg(m_table));
    }
    return columns;
}

QString PgTableBackend::selectRows(const ColumnStore &store) const
{
    // Key first, then the store's columns in their order; appendCopyLine and readRow both depend
    // on this order.
    QString sql = u"SELECT "_s + Postgres::quoteIdentifier(m_keyColumn);
    for (const auto &c : store.columns()) {
        sql += u", "_s + Postgres::quoteIdentifier(c.info.name);
    }
    return sql + u" FROM "_s + Postgres::quoteIdentifier(m_table);
}

void PgTableBackend::readAll(ColumnStore &store)
{
    const QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    PGconn *conn = connection();
    const QString copy
        = u"COPY ("_s + selectRows(store) + u" ORDER BY "_s + Postgres::quoteIdentifier(m_keyColumn) + u") TO STDOUT"_s;
    // The whole read may run twice after a loss, and clearing rows first keeps the retry from
    // adding to the rows of the broken try.
    again(db, conn, [&] {
        store.clearRows();
        try {
            {
                // The planner's estimate is enough to reserve room.
                const Postgres::Result estimate = Postgres::exec(conn,
                    u"SELECT reltuples::bigint FROM pg_catalog.pg_class WHERE oid = pg_catalog.to_regclass($1)"_s,
                    { Postgres::quoteIdentifier(m_table) });
                if (PQntuples(estimate.get()) == 1) {
                    const qint64 rows = QByteArray(PQgetvalue(estimate.get(), 0, 0)).toLongLong();
                    // reltuples can be -1 for a table never analysed, or 0; in those cases nothing
                    // is reserved.
                    if (rows > 0) {
                        store.reserve(size_t(rows));
                    }
                }
            }
            const QByteArray sql = copy.toUtf8();
            Postgres::Result start(PQexec(conn, sql.constData()));
            // Sent with PQexec rather than exec, because exec accepts only command and tuple
            // results and would throw on the COPY_OUT state.
            if (!start || PQresultStatus(start.get()) != PGRES_COPY_OUT) {
                throw AppError(
                    QString::fromUtf8(start ? PQresultErrorMessage(start.get()) : PQerrorMessage(conn)).trimmed());
            }
            std::string scratch;
            char *buffer = nullptr;
            int size;
            // A blocking read (last argument 0): a positive size is one row line, -1 ends the copy
            // and -2 is an error.
            while ((size = PQgetCopyData(conn, &buffer, 0)) > 0) {
                appendCopyLine(store, std::string_view(buffer, size_t(size)), scratch);
                PQfreemem(buffer);
                buffer = nullptr;
            }
            QString failure;
            if (size == -2) {
                failure = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
            }
            // finishCopy drains the closing results even after an error, so the connection is
            // ready for the next statement, and it throws the -2 message or the server's.
            Postgres::finishCopy(conn, failure);
        } catch (...) {
            // Any failure leaves the store empty rather than half filled.
            store.clearRows();
            throw;
        }
    });
}

void PgTableBackend::readRow(qint64 key, ColumnStore &store)
{
    const QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    PGconn *conn = connection();
    const Postgres::Result r = again(db, conn, [&] {
        return Postgres::exec(
            conn, selectRows(store) + u" WHERE "_s + Postgres::quoteIdentifier(m_keyColumn) + u" = $1"_s, { key });
    });
    // No row means the key is gone; the message also covers a row changed elsewhere.
    if (PQntuples(r.get()) != 1) {
        throw AppError(u"Record not found or changed by another user"_s);
    }
    store.beginRow(keyFrom(PQgetvalue(r.get(), 0, 0)));
    for (size_t i = 0; i < store.columnCount(); ++i) {
        // Result column 0 holds the key, so store column i is result column i+1.
        const int col = int(i) + 1;
        if (PQgetisnull(r.get(), 0, col)) {
            store.appendNull(i);
        } else {
            appendField(store, i, std::string_view(PQgetvalue(r.get(), 0, col), size_t(PQgetlength(r.get(), 0, col))));
        }
    }
}

qint64 PgTableBackend::insertOnce(const std::vector<FieldValue> &values)
{
    QString sql = u"INSERT INTO "_s + Postgres::quoteIdentifier(m_table);
    std::vector<QVariant> params;
    // With no values the server fills every column from its defaults, the key included.
    if (values.empty()) {
        sql += u" DEFAULT VALUES"_s;
    } else {
        QStringList names;
        QStringList marks;
        for (const FieldValue &v : values) {
            names.append(Postgres::quoteIdentifier(v.name));
            params.push_back(v.value);
            // Placeholder numbers follow the parameter count, so values a, b give VALUES ($1, $2).
            marks.append(u"$%1"_s.arg(params.size()));
        }
        sql += u" ("_s + names.join(u", "_s) + u") VALUES ("_s + marks.join(u", "_s) + u')';
    }
    // RETURNING hands back the key the server assigned, which becomes the new row's identity for
    // the caller.
    sql += u" RETURNING "_s + Postgres::quoteIdentifier(m_keyColumn);
    const Postgres::Result r = Postgres::exec(connection(), sql, params);
    return keyFrom(PQgetvalue(r.get(), 0, 0));
}

qint64 PgTableBackend::insert(const std::vector<FieldValue> &values)
{
    const QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    PGconn *conn = connection();
    // Inside a caller's transaction the caller owns commit and rollback, so the insert runs once
    // with no retry.
    if (Postgres::inTransaction(conn)) {
        return insertOnce(values);
    }
    if (Postgres::isLost(conn)) {
        Postgres::reconnect(conn, Postgres::serverName(db));
    }
    // At most two tries: the first loss leads to a reconnect and possibly a second try, and a loss
    // on the second try is reported.
    for (int attempt = 0;; ++attempt) {
        qint64 key = 0;
        bool committing = false;
        try {
            Postgres::exec(conn, u"BEGIN"_s);
            key = insertOnce(values);
            // Set only once the insert has returned a key, so only a failure during COMMIT leads
            // to the existence check below.
            committing = true;
            Postgres::exec(conn, u"COMMIT"_s);
            return key;
        } catch (const AppError &e) {
            if (!Postgres::isLost(conn)) {
                // A failure on a live connection, such as a constraint, rolls back the open BEGIN
                // before the error goes up.
                rollback(conn);
                throw;
            }
            if (attempt > 0) {
                throw AppError(lostMessage(db, e.message()));
            }
        }
        // The server ends a transaction whose connection went, so a row
        // not yet committed is not there; a commit that was under way may
        // have reached the server, and then the row is there under its key.
        Postgres::reconnect(conn, Postgres::serverName(db));
        if (committing) {
            // Looks the key up. If the row is found, the commit reached the server and the key is
            // returned without inserting again; if not, the loop inserts once more.
            const Postgres::Result found = Postgres::exec(conn,
                u"SELECT 1 FROM "_s + Postgres::quoteIdentifier(m_table) + u" WHERE "_s
                    + Postgres::quoteIdentifier(m_keyColumn) + u" = $1"_s,
                { key });
            if (PQntuples(found.get()) == 1) {
                return key;
            }
        }
    }
}

void PgTableBackend::update(qint64 key, const std::vector<FieldValue> &values)
{
    // Nothing to change, so no statement is sent.
    if (values.empty()) {
        return;
    }
    QStringList sets;
    std::vector<QVariant> params;
    for (const FieldValue &v : values) {
        params.push_back(v.value);
        sets.append(Postgres::quoteIdentifier(v.name) + u" = $%1"_s.arg(params.size()));
    }
    // The key is the last parameter: values a, b give SET a = $1, b = $2 WHERE key = $3.
    params.push_back(key);
    const QString sql = u"UPDATE "_s + Postgres::quoteIdentifier(m_table) + u" SET "_s + sets.join(u", "_s)
        + u" WHERE "_s + Postgres::quoteIdentifier(m_keyColumn) + u" = $%1"_s.arg(params.size());
    const QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    PGconn *conn = connection();
    // Setting the same values again has the same effect, so the update may be retried after a
    // loss.
    again(db, conn, [&] { Postgres::exec(conn, sql, params); });
}

void PgTableBackend::remove(const std::vector<qint64> &keys)
{
    if (keys.empty()) {
        return;
    }
    // One statement, so all of them go or none; the keys travel as one array.
    QByteArray array;
    // Keys 3 and 7 give the text {3,7}, which the server casts to bigint[]; the reserve guesses
    // about eight bytes per key.
    array.reserve(qsizetype(keys.size() * 8 + 2));
    array += '{';
    for (size_t i = 0; i < keys.size(); ++i) {
        if (i) {
            array += ',';
        }
        array += QByteArray::number(keys[i]);
    }
    array += '}';
    const QString sql = u"DELETE FROM "_s + Postgres::quoteIdentifier(m_table)
        + u" USING unnest($1::bigint[]) AS k(key) WHERE "_s + Postgres::quoteIdentifier(m_table) + u'.'
        + Postgres::quoteIdentifier(m_keyColumn) + u" = k.key"_s;
    const QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    PGconn *conn = connection();
    // Deleting rows that are already gone deletes nothing, so a retry after a loss does no harm.
    again(db, conn, [&] { Postgres::exec(conn, sql, { QString::fromLatin1(array) }); });
}

void PgTableBackend::inTransaction(const std::function<void()> &work)
{
    const QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    PGconn *conn = connection();
    // A nested call joins the outer transaction, and the outer call commits.
    if (Postgres::inTransaction(conn)) {
        work();
        return;
    }
    // Nothing is written before BEGIN, so it may be tried again.
    again(db, conn, [&] { Postgres::exec(conn, u"BEGIN"_s); });
    try {
        work();
        // COMMIT is not retried, because after a loss it cannot be known whether it reached the
        // server; the loss is reported with the server's name.
        Postgres::exec(conn, u"COMMIT"_s);
    } catch (const AppError &e) {
        rollback(conn);
        if (Postgres::isLost(conn)) {
            throw AppError(lostMessage(db, e.message()));
        }
        throw;
    } catch (...) {
        rollback(conn);
        throw;
    }
}
