/*
 * Gives direct use of the SQLite handle under a QSQLITE connection. Statement prepares one
 * statement, binds parameters by 1-based index, steps, reads columns by 0-based index and
 * finalizes itself. Transaction brackets writes with BEGIN IMMEDIATE and COMMIT, and rolls back if
 * it is destroyed uncommitted. Failures throw AppError with SQLite's message passed through
 * SystemReason::explain.
 */
#include "Sqlite.h"

#include "AppError.h"
#include "SystemReason.h"

#include <QDate>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>
#include <QSqlDriver>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace Sqlite {

sqlite3 *handle(const QSqlDatabase &db)
{
    // The driver hands its connection back as a QVariant. Only a non-null value of type sqlite3*
    // is accepted, so a driver of another kind or a closed connection throws.
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0
        || !*static_cast<sqlite3 *const *>(handle.constData())) {
        throw AppError(u"The course database driver gives no SQLite handle"_s);
    }
    return *static_cast<sqlite3 *const *>(handle.constData());
}

namespace {

// SQLite calls this while another connection holds the lock. The timeout arrives packed in the
// pointer, and attempt starts again at 0 for each new wait, which restarts the clock. Returning 1
// retries after a nap of 500 to 1999 microseconds; returning 0 makes the statement fail as busy.
// With timeoutMs 2000, the first call after 2000 ms gives up.
int waitBriefly(void *timeoutMs, int attempt)
{
    // One wait at a time per thread: a statement waits for its lock before
    // the thread goes on.
    thread_local QElapsedTimer waited;
    if (attempt == 0) {
        waited.start();
    } else if (waited.elapsed() >= reinterpret_cast<qintptr>(timeoutMs)) {
        return 0;
    }
    // A random nap keeps the waiting copies from waking in step.
    QThread::usleep(500 + QRandomGenerator::global()->bounded(1500));
    return 1;
}

} // namespace

void waitForLocks(sqlite3 *db, int timeoutMs)
{
    sqlite3_busy_handler(db, &waitBriefly, reinterpret_cast<void *>(qintptr(timeoutMs)));
}

QString errorMessage(sqlite3 *db)
{
    return SystemReason::explain(QString::fromUtf8(sqlite3_errmsg(db)));
}

QString quoteIdentifier(const QString &name)
{
    QString quoted = name;
    quoted.replace(u'"', u"\"\""_s);
    return u'"' + quoted + u'"';
}

Statement::Statement(sqlite3 *db, const QString &sql)
    : m_db(db)
{
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &m_stmt, nullptr) != SQLITE_OK) {
        // A failed prepare may still leave a statement to finalize. The destructor does not run
        // after the constructor throws, so the statement is finalized here.
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        throw AppError(errorMessage(db));
    }
}

Statement::~Statement()
{
    sqlite3_finalize(m_stmt);
}

void Statement::fail() const
{
    const QString message = errorMessage(m_db);
    sqlite3_reset(m_stmt);
    throw AppError(message);
}

void Statement::bind(int index, const QVariant &value)
{
    int rc = SQLITE_OK;
    if (!value.isValid() || value.isNull()) {
        rc = sqlite3_bind_null(m_stmt, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Bool:
            rc = sqlite3_bind_int64(m_stmt, index, value.toLongLong());
            break;
        case QMetaType::Double:
            rc = sqlite3_bind_double(m_stmt, index, value.toDouble());
            break;
        default: {
            const QString text
                = value.typeId() == QMetaType::QDate ? value.toDate().toString(Qt::ISODate) : value.toString();
            // A null pointer would bind NULL, so the empty text gets one of its own.
            const void *data
                = text.isEmpty() ? static_cast<const void *>(u"") : static_cast<const void *>(text.constData());
            // The length is in bytes, two per UTF-16 unit of the QString. SQLITE_TRANSIENT makes
            // SQLite copy the text before text goes out of scope.
            rc = sqlite3_bind_text16(m_stmt, index, data, int(text.size() * 2), SQLITE_TRANSIENT);
            break;
        }
        }
    }
    if (rc != SQLITE_OK) {
        fail();
    }
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) {
        return true;
    }
    if (rc == SQLITE_DONE) {
        return false;
    }
    fail();
}

void Statement::run()
{
    step();
    reset();
}

void Statement::reset()
{
    sqlite3_reset(m_stmt);
    // Clearing the bindings sets every parameter back to NULL, so a reused statement carries
    // nothing over from its last run.
    sqlite3_clear_bindings(m_stmt);
}

bool Statement::isNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

bool Statement::isInteger(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_INTEGER;
}

qint64 Statement::integer(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

double Statement::real(int column) const
{
    return sqlite3_column_double(m_stmt, column);
}

std::string_view Statement::text(int column) const
{
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    const int bytes = sqlite3_column_bytes(m_stmt, column);
    // The view points into SQLite's buffer and stays valid only until the next step or reset of
    // this statement. A NULL column gives an empty view.
    return data ? std::string_view(data, size_t(bytes)) : std::string_view();
}

Transaction::Transaction(sqlite3 *db)
    : m_db(db)
{
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        throw AppError(errorMessage(db));
    }
}

Transaction::~Transaction()
{
    if (m_open) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

void Transaction::commit()
{
    if (sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        throw AppError(errorMessage(m_db));
    }
    // Only a successful COMMIT clears m_open; after a failed COMMIT the destructor still issues
    // ROLLBACK.
    m_open = false;
}

} // namespace Sqlite
