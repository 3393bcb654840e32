/*
 * Copies a course database file to an empty PostgreSQL database in one transaction. upload() opens
 * the file read-only and reads the urok, jurnal and pas tables whole into ColumnStores. It then
 * checks that the server holds no course, creates the schema and streams each table through COPY
 * FROM STDIN. After each table it compares the server's row count and key sum with what was sent
 * and moves the table's sequence past the highest key. The recorded answers stream straight from
 * the file query to the server, and any AppError rolls the whole transaction back.
 */
#include "CourseUpload.h"

#include "AnswerRecord.h"
#include "AppError.h"
#include "ColumnStore.h"
#include "CourseDatabase.h"
#include "Postgres.h"
#include "SqliteTableBackend.h"

#include <QDate>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <libpq-fe.h>

#include <array>

using namespace Qt::StringLiterals;

namespace {

// One course table to copy: its name on both sides, the columns sent in COPY order, and whether it
// has a serial key to check and renumber.
struct TableCopy {
    const char *name;
    // The server's columns in order; the first is the key where numbered.
    QStringList columns;
    // When true, the key sum is checked after the copy and the server's sequence is moved past the
    // highest key; pas has no key, so only its row count is compared.
    bool numbered;
};

// The index in this array also picks the store in upload() and which Counts field gets the row
// count: 0 topics, 1 journal rows, 2 passwords.
const std::array<TableCopy, 3> Tables { {
    { "urok", { u"id"_s, u"urok"_s, u"htm"_s, u"jpg"_s, u"avi"_s, u"test"_s, u"mid"_s, u"wav"_s, u"exe"_s }, true },
    { "jurnal", { u"код"_s, u"urok"_s, u"data"_s, u"ocenka"_s, u"fio"_s, u"gruppa"_s }, true },
    { "pas", { u"pas"_s }, false },
} };

// A connection closed and removed however the scope is left.
class Connection {
public:
    explicit Connection(QString name)
        : m_name(std::move(name))
    { }
    // database(name, false) fetches the connection without opening it, so a connection that never
    // opened is only removed.
    ~Connection()
    {
        if (QSqlDatabase::contains(m_name)) {
            QSqlDatabase::database(m_name, false).close();
            QSqlDatabase::removeDatabase(m_name);
        }
    }
    const QString &name() const { return m_name; }

private:
    QString m_name;
};

// Escapes text for COPY's text format, where tab separates fields and newline ends a row. For
// example a\tb with a real tab becomes a, backslash, t, b, so the server reads one field back.
// Bytes are compared one at a time on UTF-8; multibyte characters pass through because none of
// their bytes equals these four ASCII codes.
void appendCopyText(QByteArray &out, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    for (const char ch : utf8) {
        switch (ch) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += ch;
        }
    }
}

// Writes one field in COPY text form: \N for null, numbers and dates unquoted, everything else
// escaped as text.
void appendCopyValue(QByteArray &out, const QVariant &v)
{
    if (!v.isValid() || v.isNull()) {
        out += "\\N";
        return;
    }
    switch (v.typeId()) {
    case QMetaType::LongLong:
        out += QByteArray::number(v.toLongLong());
        break;
    case QMetaType::Double:
        // 17 significant digits are enough for the server to read back the same double.
        out += QByteArray::number(v.toDouble(), 'g', 17);
        break;
    case QMetaType::QDate:
        // ISO form, e.g. 2024-03-05, which the server's date input accepts whatever its DateStyle.
        out += v.toDate().toString(Qt::ISODate).toLatin1();
        break;
    default:
        appendCopyText(out, v.toString());
    }
}

// Sends the buffer and empties it; a result other than 1 throws with the connection's error text.
void putCopyData(PGconn *conn, QByteArray &buffer)
{
    if (PQputCopyData(conn, buffer.constData(), int(buffer.size())) != 1) {
        throw AppError(QString::fromUtf8(PQerrorMessage(conn)).trimmed());
    }
    buffer.clear();
}

// Reads the first field of the first row; NULL counts as 0, so sum() over an empty table equals a
// keySum of 0.
qint64 scalar(PGconn *conn, const QString &sql)
{
    const Postgres::Result r = Postgres::exec(conn, sql);
    return PQgetisnull(r.get(), 0, 0) ? 0 : QByteArray(PQgetvalue(r.get(), 0, 0)).toLongLong();
}

// Starts COPY … FROM STDIN into these columns of a server table.
void beginCopy(PGconn *conn, const QString &table, const QStringList &columns)
{
    QStringList names;
    for (const QString &column : columns) {
        names.append(Postgres::quoteIdentifier(column));
    }
    // Table and column names are quoted, so keys such as код and mixed-case names reach the server
    // unchanged.
    const QByteArray copy
        = (u"COPY "_s + Postgres::quoteIdentifier(table) + u" ("_s + names.join(u", "_s) + u") FROM STDIN"_s).toUtf8();
    Postgres::Result start(PQexec(conn, copy.constData()));
    // Only PGRES_COPY_IN means the server now waits for rows; anything else is an error.
    if (!start || PQresultStatus(start.get()) != PGRES_COPY_IN) {
        throw AppError(QString::fromUtf8(PQerrorMessage(conn)).trimmed());
    }
}

// Sends what is left and ends the COPY.
void endCopy(PGconn *conn, QByteArray &buffer)
{
    // The last partial buffer goes first, then PQputCopyEnd closes the stream before finishCopy
    // collects the result.
    putCopyData(conn, buffer);
    if (PQputCopyEnd(conn, nullptr) != 1) {
        throw AppError(QString::fromUtf8(PQerrorMessage(conn)).trimmed());
    }
    Postgres::finishCopy(conn);
}

// Compares the server's table with what was sent: its row count and, where
// keyColumn is given, the sum of that column.
void checkCopied(PGconn *conn, const QString &table, const QString &keyColumn, qint64 rows, qint64 keySum)
{
    const QString quoted = Postgres::quoteIdentifier(table);
    // The sum is only queried when the counts already agree. Example: 3 rows with keys 1, 2, 5
    // must give count 3 and sum 8 on the server.
    bool same = scalar(conn, u"SELECT count(*) FROM "_s + quoted) == rows;
    if (same && !keyColumn.isEmpty()) {
        same = scalar(conn, u"SELECT sum("_s + Postgres::quoteIdentifier(keyColumn) + u") FROM "_s + quoted) == keySum;
    }
    if (!same) {
        throw AppError(u"После копирования таблица %1 на сервере не совпадает с файлом курса; "
                       "ничего не загружено"_s.arg(table));
    }
}

void sendWhenFull(PGconn *conn, QByteArray &buffer)
{
    // Sends once the buffer passes 1 MiB (1 << 20 bytes), so memory stays bounded however many
    // rows there are.
    if (buffer.size() > (1 << 20)) {
        putCopyData(conn, buffer);
    }
}

// The first column, jurnal, is the one summed to check the copy; its order here is both the SELECT
// order and the COPY order.
const QStringList AnswerColumns { u"jurnal"_s, u"slot"_s, u"papka"_s, u"vopros"_s, u"vybor"_s, u"verno"_s };

// The recorded answers of the course file, streamed to the server as they are
// read: a class's answers run to forty rows a test. Returns how many were
// copied; a course that never recorded a run has none.
qint64 copyAnswers(const QSqlDatabase &file, QSqlDatabase &server, PGconn *conn)
{
    // A file with no answer table copies nothing, and 0 is returned.
    if (!AnswerRecord::exists(file)) {
        return 0;
    }
    const QString table = QString::fromLatin1(AnswerRecord::TableName);
    // The table is created on the server inside the open transaction, so a rollback removes it as
    // well.
    AnswerRecord::ensureTable(server);
    qint64 rows = 0;
    qint64 keySum = 0;
    {
        QSqlQuery read(file);
        read.setForwardOnly(true);
        if (!read.exec(u"SELECT "_s + AnswerColumns.join(u", "_s) + u" FROM "_s + table)) {
            throw AppError(read.lastError().text());
        }
        beginCopy(conn, table, AnswerColumns);
        QByteArray buffer;
        while (read.next()) {
            ++rows;
            // The checksum is the sum of the jurnal column, field 0 of the SELECT.
            keySum += read.value(0).toLongLong();
            for (int f = 0; f < AnswerColumns.size(); ++f) {
                if (f) {
                    buffer += '\t';
                }
                const QVariant v = read.value(f);
                // papka (field 2) and vybor and verno (fields 4 and 5) go as text; jurnal, slot
                // and vopros go as integers.
                appendCopyValue(buffer, f == 2 || f >= 4 ? QVariant(v.toString()) : QVariant(v.toLongLong()));
            }
            buffer += '\n';
            sendWhenFull(conn, buffer);
        }
        // A read error during the scan would otherwise look like the end of the rows and give a
        // short copy.
        if (read.lastError().isValid()) {
            throw AppError(read.lastError().text());
        }
        endCopy(conn, buffer);
    }
    // The check runs after the copy is closed, outside the query's scope.
    checkCopied(conn, table, AnswerColumns.front(), rows, keySum);
    return rows;
}

} // namespace

namespace CourseUpload {

// The order is fixed: read and validate everything from the file, refuse a server that already
// holds a course, then write in one transaction. A failure before BEGIN leaves the server
// untouched.
Counts upload(const QString &databaseFile, const CourseSettings::Database &server)
{
    const QFileInfo info(databaseFile);
    if (!info.isFile()) {
        throw AppError(u"Файл базы данных курса \"%1\" не найден"_s.arg(info.absoluteFilePath()));
    }
    // Read through a read-only connection: the file stays as it is whatever
    // happens on the server. The tables are read first; the answers, which
    // may run to millions, stream to the server later.
    const Connection local(u"korvent-upload-file"_s);
    QSqlDatabase file = QSqlDatabase::addDatabase(u"QSQLITE"_s, local.name());
    file.setDatabaseName(info.absoluteFilePath());
    // The busy timeout waits up to 30000 ms for another program's lock on the file instead of
    // failing at once.
    file.setConnectOptions(u"QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=30000"_s);
    if (!file.open()) {
        throw AppError(
            u"Не удаётся открыть базу данных курса \"%1\": %2"_s.arg(info.absoluteFilePath(), file.lastError().text()));
    }
    // One store per entry of Tables, at the same index.
    std::array<ColumnStore, 3> stores;
    for (size_t t = 0; t < Tables.size(); ++t) {
        const QString name = QString::fromLatin1(Tables[t].name);
        SqliteTableBackend source(file, name);
        const auto infos = source.describe();
        // describe() giving no columns means the table is missing; a required column missing fails
        // the same way, all before the server is opened.
        if (infos.empty()) {
            throw AppError(u"Table '%1' not found"_s.arg(name));
        }
        stores[t].setColumns(infos);
        for (const QString &column : Tables[t].columns) {
            if (stores[t].indexOf(column) < 0) {
                throw AppError(u"Field '%1' not found"_s.arg(column));
            }
        }
        source.readAll(stores[t]);
    }

    const Connection remote(u"korvent-upload-server"_s);
    QSqlDatabase db = CourseDatabase::openServerConnection(server, remote.name());
    if (CourseDatabase::serverHoldsCourse(db)) {
        throw AppError(u"В базе данных %1 на сервере уже есть курс. Курс загружается только в пустую базу данных: "
                       "создайте новую (например, createdb) и повторите загрузку"_s.arg(server.displayName()));
    }
    // COPY runs on the raw libpq handle of the same connection, so the schema, the COPY and the
    // commit all share one transaction.
    PGconn *conn = Postgres::handle(db);
    Counts counts;
    try {
        Postgres::exec(conn, u"BEGIN"_s);
        CourseDatabase::createServerSchema(db);
        for (size_t t = 0; t < Tables.size(); ++t) {
            const TableCopy &table = Tables[t];
            const ColumnStore &store = stores[t];
            std::vector<size_t> fields;
            for (const QString &column : table.columns) {
                fields.push_back(size_t(store.indexOf(column)));
            }
            const QString name = QString::fromLatin1(table.name);
            beginCopy(conn, name, table.columns);
            QByteArray buffer;
            qint64 rows = 0;
            qint64 keySum = 0;
            // Rows the store marks as not alive are skipped, and they count toward neither rows
            // nor keySum.
            for (size_t row = 0; row < store.size(); ++row) {
                if (!store.isAlive(row)) {
                    continue;
                }
                ++rows;
                // Summed for every table; the sum is only compared where the table is numbered.
                keySum += store.key(row);
                for (size_t f = 0; f < fields.size(); ++f) {
                    if (f) {
                        buffer += '\t';
                    }
                    appendCopyValue(buffer, store.value(row, fields[f]));
                }
                buffer += '\n';
                sendWhenFull(conn, buffer);
            }
            endCopy(conn, buffer);

            // For pas an empty key column makes checkCopied compare the row count only.
            checkCopied(conn, name, table.numbered ? table.columns.front() : QString(), rows, keySum);
            if (table.numbered) {
                // New rows are numbered after the highest key copied.
                const QString quoted = Postgres::quoteIdentifier(name);
                // setval with false makes the next nextval return the value itself. Keys 1..40 set
                // it to 41; an empty table gives coalesce 0 + 1 = 1. The table name is passed
                // quoted because pg_get_serial_sequence parses it as an identifier.
                Postgres::exec(conn,
                    u"SELECT setval(pg_get_serial_sequence($1, $2), coalesce(max("_s
                        + Postgres::quoteIdentifier(table.columns.front()) + u"), 0) + 1, false) FROM "_s + quoted,
                    { quoted, table.columns.front() });
            }
            (t == 0 ? counts.topics : t == 1 ? counts.journalRows : counts.passwords) = rows;
        }
        // Built once over the copied rows: cheaper than kept up during the copy.
        CourseDatabase::createResultIndex(db);
        // Answers are copied after the index exists; the commit covers them together with the
        // tables.
        counts.answers = copyAnswers(file, db, conn);
        Postgres::exec(conn, u"COMMIT"_s);
    } catch (const AppError &e) {
        // ROLLBACK is sent only on a live connection, and the user message names the server and
        // keeps the inner reason.
        if (!Postgres::isLost(conn)) {
            PQclear(PQexec(conn, "ROLLBACK"));
        }
        throw AppError(u"Курс не загружен на сервер %1: %2"_s.arg(server.displayName(), e.message()));
    }
    // The handle is released before remote's destructor removes the connection.
    db.close();
    db = QSqlDatabase();
    return counts;
}

} // namespace CourseUpload
