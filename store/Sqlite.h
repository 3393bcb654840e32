#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

// Straight access to the SQLite handle under a Qt connection: binding and
// reading through QSqlQuery costs several times the work itself on a journal
// of a million rows. Every failure throws AppError with SQLite's own text.
namespace Sqlite {

// The handle of an open QSQLITE connection.
sqlite3 *handle(const QSqlDatabase &db);
QString errorMessage(sqlite3 *db);
QString quoteIdentifier(const QString &name);
// Waits up to timeoutMs for another connection's lock, checking every
// millisecond or two. SQLite's own waiting backs off to 100 ms naps, and a
// copy of the program that naps that long can lose the write lock to busier
// copies again and again until its time runs out.
void waitForLocks(sqlite3 *db, int timeoutMs);

class Statement {
    Q_DISABLE_COPY_MOVE(Statement)

public:
    Statement(sqlite3 *db, const QString &sql);
    ~Statement();

    // Null is NULL; whole numbers and booleans go in as integers, doubles as
    // reals, dates as ISO texts, the rest as texts.
    void bind(int index, const QVariant &value);
    // True while there is a row to read; false when done.
    bool step();
    // Runs a statement that gives no rows and makes it ready to run again.
    void run();
    void reset();

    bool isNull(int column) const;
    bool isInteger(int column) const;
    qint64 integer(int column) const;
    double real(int column) const;
    std::string_view text(int column) const;

private:
    [[noreturn]] void fail() const;

    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

// BEGIN IMMEDIATE: the write lock is taken at once, so a busy database fails
// here and not halfway through. Rolled back unless committed.
class Transaction {
    Q_DISABLE_COPY_MOVE(Transaction)

public:
    explicit Transaction(sqlite3 *db);
    ~Transaction();
    void commit();

private:
    sqlite3 *m_db;
    bool m_open = true;
};

} // namespace Sqlite
