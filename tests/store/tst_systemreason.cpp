/*
 * Tests SystemReason, which turns technical failure texts into a Russian phrase followed by the
 * original text in parentheses. The texts come from the C library, Qt file classes and the SQLite
 * driver. texts checks explain on fixed strings, including SQLite messages with the Qt driver's
 * words appended. Texts without a known cause must come back unchanged. realFailures provokes a
 * missing file, a locked database and a file that is not a database. It checks only the start of
 * the result, because the technical tail comes from the system.
 */
#include "SystemReason.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestSystemReason : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void texts_data();
    void texts();
    void realFailures_data();
    void realFailures();
};

void TestSystemReason::texts_data()
{
    QTest::addColumn<QString>("technical");
    QTest::addColumn<QString>("shown");

    QTest::addRow("file missing") << "No such file or directory"
                                  << "Файл или папка не найдены (No such file or directory)";
    QTest::addRow("no permission") << "Permission denied"
                                   << "Нет прав доступа (Permission denied)";
    QTest::addRow("disk full (C library)") << "No space left on device"
                                           << "Диск заполнен (No space left on device)";
    // The cause is recognised even with the driver's words appended, and the whole technical text
    // is kept inside the parentheses.
    QTest::addRow("disk full (SQLite, with the driver's text)")
        << "database or disk is full Unable to fetch row"
        << "Диск заполнен (database or disk is full Unable to fetch row)";
    QTest::addRow("database locked") << "database is locked Unable to fetch row"
                                     << "База данных занята другой программой (database is locked Unable to fetch row)";
    QTest::addRow("not a database")
        << "file is not a database Unable to execute statement"
        << "Файл не является базой данных (file is not a database Unable to execute statement)";
    QTest::addRow("read-only database")
        << "attempt to write a readonly database Unable to fetch row"
        << "Запись запрещена: база данных открыта только для чтения (attempt to write a "
           "readonly database Unable to fetch row)";
    // Designed texts and texts without a known cause stay as they are.
    QTest::addRow("designed text") << "Table 'jurnal' not found"
                                   << "Table 'jurnal' not found";
    QTest::addRow("unknown cause") << "Unknown error"
                                   << "Unknown error";
}

void TestSystemReason::texts()
{
    QFETCH(QString, technical);
    QFETCH(QString, shown);
    // explain takes the bare text and returns it either wrapped or unchanged.
    QCOMPARE(SystemReason::explain(technical), shown);
}

// What the C library and SQLite really say is recognised.
void TestSystemReason::realFailures_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("russian");

    // Only the phrase up to the opening parenthesis is expected, because the real technical text
    // can differ between systems.
    QTest::addRow("file missing") << "missing"
                                  << "Файл или папка не найдены (";
    QTest::addRow("database locked by another connection") << "locked"
                                                           << "База данных занята другой программой (";
    QTest::addRow("not a database") << "garbage"
                                    << "Файл не является базой данных (";
}

void TestSystemReason::realFailures()
{
    QFETCH(QString, failure);
    QFETCH(QString, russian);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"db1.sqlite"_s);
    QString shown;
    if (failure == u"missing"_s) {
        // The absent subfolder makes the open fail, and of is given the failed QFile itself.
        QFile file(dir.filePath(u"absent/log.log"_s));
        QVERIFY(!file.open(QIODevice::ReadOnly));
        shown = SystemReason::of(file);
    } else {
        if (failure == u"garbage"_s) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // 4096 bytes of x replace the SQLite header, so any query reports that the file is not
            // a database.
            file.write(QByteArray(4096, 'x'));
        }
        {
            // For the locked case, holder creates a table and takes an exclusive transaction,
            // which keeps the reader from reading the schema. For the garbage case, holder only
            // opens the file.
            QSqlDatabase holder = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"holder"_s);
            holder.setDatabaseName(path);
            QVERIFY(holder.open());
            QSqlQuery hold(holder);
            if (failure == u"locked"_s) {
                QVERIFY(hold.exec(u"CREATE TABLE t (x)"_s));
                QVERIFY(hold.exec(u"BEGIN EXCLUSIVE"_s));
            }
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"reader"_s);
            db.setDatabaseName(path);
            // A zero busy timeout makes the reader fail at once instead of waiting for the lock.
            db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=0"_s);
            QVERIFY(db.open());
            QSqlQuery q(db);
            // The read of sqlite_master must fail in both cases, and its error text goes to
            // explain.
            QVERIFY(!q.exec(u"SELECT * FROM sqlite_master"_s));
            shown = SystemReason::explain(q.lastError().text());
            // Both queries are finished before the block ends so that the two connections can be
            // removed afterwards.
            hold.finish();
            q.finish();
        }
        QSqlDatabase::removeDatabase(u"reader"_s);
        QSqlDatabase::removeDatabase(u"holder"_s);
    }
    QVERIFY2(shown.startsWith(russian), qPrintable(shown));
}

QTEST_GUILESS_MAIN(TestSystemReason)
#include "tst_systemreason.moc"
