#include "SqliteTableBackend.h"

#include "AppError.h"
#include "PgTableBackend.h"
#include "Sqlite.h"

#include <QStringList>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

// The driver name picks the backend; any driver other than QSQLITE or QPSQL throws.
std::unique_ptr<TableBackend> TableBackend::create(const QSqlDatabase &db, const QString &table)
{
    if (!db.isOpen()) {
        throw AppError(u"The course database is not open"_s);
    }
    if (db.driverName() == u"QSQLITE"_s) {
        return std::make_unique<SqliteTableBackend>(db, table);
    }
    if (db.driverName() == u"QPSQL"_s) {
        return std::make_unique<PgTableBackend>(db, table);
    }
    throw AppError(u"The course database driver %1 is not supported"_s.arg(db.driverName()));
}

SqliteTableBackend::SqliteTableBackend(const QSqlDatabase &db, const QString &table)
    : m_db(Sqlite::handle(db))
    , m_table(table)
{ }

std::vector<ColumnStore::ColumnInfo> SqliteTableBackend::describe()
{
    using Kind = ColumnStore::Kind;
    std::vector<ColumnStore::ColumnInfo> columns;
    // table_info gives one row per column: column 1 is the name, 2 the declared type, and 5 the
    // column's position in the primary key, or 0 when it is not part of the key. A missing table
    // gives no rows.
    Sqlite::Statement info(m_db, u"PRAGMA table_info("_s + Sqlite::quoteIdentifier(m_table) + u')');
    while (info.step()) {
        ColumnStore::ColumnInfo c;
        c.name = QString::fromUtf8(info.text(1));
        // Column kinds follow SQLite's own affinity rules, dates by name.
        const QString type = QString::fromUtf8(info.text(2)).toUpper();
        const bool pk = info.integer(5) == 1;
        if (type.contains(u"INT"_s)) {
            c.kind = Kind::Integer;
            // In SQLite only a column declared exactly INTEGER PRIMARY KEY stands for the rowid,
            // so an INT or BIGINT key stays a plain Integer column.
            c.rowKey = pk && type == u"INTEGER"_s;
        } else if (type.contains(u"DATE"_s) || type.contains(u"TIME"_s)) {
            c.kind = Kind::Date;
        } else if (type.contains(u"REAL"_s) || type.contains(u"FLOA"_s) || type.contains(u"DOUB"_s)
            || type.contains(u"NUM"_s) || type.contains(u"DEC"_s)) {
            c.kind = Kind::Real;
        } else {
            c.kind = Kind::Text;
        }
        columns.push_back(std::move(c));
    }
    return columns;
}

// The rowid, then every column in order: the shape read() takes.
QString SqliteTableBackend::selectRows(const ColumnStore &store, const QString &tail) const
{
    QString sql = u"SELECT rowid"_s;
    for (const auto &c : store.columns()) {
        sql += u", "_s + Sqlite::quoteIdentifier(c.info.name);
    }
    return sql + u" FROM "_s + Sqlite::quoteIdentifier(m_table) + u' ' + tail;
}

namespace {

// Appends the select's current row to store. Select column 0 is the rowid, and store column i is
// select column i + 1. A NULL of any kind is appended as null.
void read(const Sqlite::Statement &select, ColumnStore &store)
{
    store.beginRow(select.integer(0));
    for (size_t i = 0; i < store.columnCount(); ++i) {
        const int col = int(i) + 1;
        if (select.isNull(col)) {
            store.appendNull(i);
            continue;
        }
        switch (store.column(i).info.kind) {
        case ColumnStore::Kind::Integer:
            store.appendInteger(i, select.integer(col));
            break;
        case ColumnStore::Kind::Real:
            store.appendReal(i, select.real(col));
            break;
        case ColumnStore::Kind::Text:
            store.appendText(i, select.text(col));
            break;
        case ColumnStore::Kind::Date:
            // A Date column may hold an integer, taken as a day number, or text, taken as an ISO
            // date. bind() writes dates as ISO text.
            if (select.isInteger(col)) {
                store.appendDay(i, qint32(select.integer(col)));
            } else {
                store.appendIsoDate(i, select.text(col));
            }
            break;
        }
    }
}

} // namespace

void SqliteTableBackend::readAll(ColumnStore &store)
{
    // Rows are cleared before reading and again on failure, so a failed read leaves an empty store
    // rather than part of the table.
    store.clearRows();
    try {
        Sqlite::Statement count(m_db, u"SELECT count(*) FROM "_s + Sqlite::quoteIdentifier(m_table));
        if (count.step()) {
            store.reserve(size_t(count.integer(0)));
        }
        Sqlite::Statement select(m_db, selectRows(store, u"ORDER BY rowid"_s));
        while (select.step()) {
            read(select, store);
        }
    } catch (...) {
        store.clearRows();
        throw;
    }
}

void SqliteTableBackend::readRow(qint64 key, ColumnStore &store)
{
    Sqlite::Statement select(m_db, selectRows(store, u"WHERE rowid = ?"_s));
    select.bind(1, key);
    if (!select.step()) {
        throw AppError(u"Record not found or changed by another user"_s);
    }
    read(select, store);
}

qint64 SqliteTableBackend::insert(const std::vector<FieldValue> &values)
{
    QString sql = u"INSERT INTO "_s + Sqlite::quoteIdentifier(m_table);
    if (values.empty()) {
        sql += u" DEFAULT VALUES"_s;
    } else {
        QStringList names;
        QStringList marks;
        for (const FieldValue &v : values) {
            names.append(Sqlite::quoteIdentifier(v.name));
            marks.append(u"?"_s);
        }
        sql += u" ("_s + names.join(u", "_s) + u") VALUES ("_s + marks.join(u", "_s) + u')';
    }
    Sqlite::Statement insert(m_db, sql);
    for (size_t i = 0; i < values.size(); ++i) {
        insert.bind(int(i) + 1, values[i].value);
    }
    insert.run();
    // The rowid of the last insert on this connection, which Table uses to read the new row back.
    return sqlite3_last_insert_rowid(m_db);
}

void SqliteTableBackend::update(qint64 key, const std::vector<FieldValue> &values)
{
    if (values.empty()) {
        return;
    }
    QStringList sets;
    for (const FieldValue &v : values) {
        sets.append(Sqlite::quoteIdentifier(v.name) + u" = ?"_s);
    }
    Sqlite::Statement update(m_db,
        u"UPDATE "_s + Sqlite::quoteIdentifier(m_table) + u" SET "_s + sets.join(u", "_s) + u" WHERE rowid = ?"_s);
    int index = 1;
    for (const FieldValue &v : values) {
        update.bind(index++, v.value);
    }
    // The key binds after the values: with two fields, ?1 and ?2 are the new values and ?3 is the
    // rowid. A rowid with no row updates nothing and does not throw.
    update.bind(index, key);
    update.run();
}

void SqliteTableBackend::remove(const std::vector<qint64> &keys)
{
    // The deletes share one transaction, so if any fails, the Transaction destructor rolls back
    // those already done. A key with no row deletes nothing.
    Sqlite::Transaction transaction(m_db);
    Sqlite::Statement del(m_db, u"DELETE FROM "_s + Sqlite::quoteIdentifier(m_table) + u" WHERE rowid = ?"_s);
    for (const qint64 key : keys) {
        del.bind(1, key);
        del.run();
    }
    transaction.commit();
}

// If work throws, commit is skipped and the destructor rolls back everything work wrote.
void SqliteTableBackend::inTransaction(const std::function<void()> &work)
{
    Sqlite::Transaction transaction(m_db);
    work();
    transaction.commit();
}
