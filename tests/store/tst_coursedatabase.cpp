/*
 * Checks that CourseDatabase::openConnection picks the SQLite journal mode from what
 * FileSystemProbe reports about the course file. A local disk gets WAL and a network share gets
 * DELETE, and both keep synchronous at FULL. A probe lambda installed through
 * FileSystemProbe::setProbe replaces the check and records every path it is asked about. cleanup
 * resets the probe with an empty function after each test function. Courses left in WAL are made
 * by copying a database together with its -wal file, which shows that rows held only in the WAL
 * survive the mode change. The last test asks the statfs-based check about real local folders.
 */
#include "CourseDatabase.h"
#include "FileSystemProbe.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestCourseDatabase : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void journalModeFollowsTheFileSystem_data();
    void journalModeFollowsTheFileSystem();
    void localFoldersAreNotNetwork();
};

namespace {

// Returns the first column of the first row as text. If the statement fails or yields no row it
// returns the marker <failed>, so a failing QCOMPARE shows a readable actual value instead of an
// empty one.
QString scalar(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next()) {
        return u"<failed>"_s;
    }
    return q.value(0).toString();
}

// A course another PC left in WAL mode: three journal rows committed but
// still only in the WAL file, as a crash or a copy taken mid-lesson leaves.
void makeCourseLeftInWal(const QString &target)
{
    // The course is built in its own temporary folder and only copies reach target, so target
    // never has a live writer attached.
    QTemporaryDir source;
    CourseDatabase::createCourse(source.path(), u"x"_s);
    const QString file = source.filePath(u"db1.sqlite"_s);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"writer"_s);
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(u"PRAGMA journal_mode=WAL"_s));
        // With automatic checkpoints off, the three inserts stay in the -wal file and never reach
        // the main database file.
        QVERIFY(q.exec(u"PRAGMA wal_autocheckpoint=0"_s));
        for (int i = 0; i < 3; ++i) {
            QVERIFY(q.exec(u"INSERT INTO jurnal (urok, fio) VALUES ('Тема', 'Ученик')"_s));
        }
        // If the -wal file is missing, the setup did not create the case under test.
        QVERIFY(QFile::exists(file + u"-wal"_s));
        // Both files are copied while the writer is still open, because closing the last
        // connection lets SQLite checkpoint the WAL into the main file. The copy therefore holds
        // the rows only in its -wal file.
        QVERIFY(QFile::copy(file, target + u"/db1.sqlite"_s));
        QVERIFY(QFile::copy(file + u"-wal"_s, target + u"/db1.sqlite-wal"_s));
        // Releasing the query before close means no live query is left on the named connection
        // when removeDatabase runs.
        q = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(u"writer"_s);
}

} // namespace

void TestCourseDatabase::cleanup()
{
    FileSystemProbe::setProbe({});
}

void TestCourseDatabase::journalModeFollowsTheFileSystem_data()
{
    QTest::addColumn<bool>("network");
    QTest::addColumn<bool>("leftInWal");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("rows");
    QTest::addRow("local disk, new course") << false << false << u"wal"_s << 0;
    QTest::addRow("local disk, course left in WAL") << false << true << u"wal"_s << 3;
    QTest::addRow("network share, new course") << true << false << u"delete"_s << 0;
    QTest::addRow("network share, course left in WAL") << true << true << u"delete"_s << 3;
}

void TestCourseDatabase::journalModeFollowsTheFileSystem()
{
    QFETCH(bool, network);
    QFETCH(bool, leftInWal);
    QFETCH(QString, mode);
    QFETCH(int, rows);

    QTemporaryDir dir;
    if (leftInWal) {
        makeCourseLeftInWal(dir.path());
        // A QVERIFY inside the helper only returns from the helper, so its failure is caught here
        // before the test goes on with a half-built course.
        if (QTest::currentTestFailed()) {
            return;
        }
    } else {
        CourseDatabase::createCourse(dir.path(), u"x"_s);
    }
    const QString file = dir.filePath(u"db1.sqlite"_s);
    QStringList probed;
    // For any path the lambda returns the row's network value and appends the path to probed. The
    // check that follows therefore demands exactly one probe, and that probe must be of the
    // database file itself.
    FileSystemProbe::setProbe([&](const QString &path) {
        probed.append(path);
        return network;
    });
    {
        QSqlDatabase db = CourseDatabase::openConnection(file, u"course"_s);
        QCOMPARE(probed, QStringList { file });
        QCOMPARE(scalar(db, u"PRAGMA journal_mode"_s), mode);
        QCOMPARE(scalar(db, u"PRAGMA synchronous"_s), u"2"_s); // FULL: rows survive a power cut
        // rows is 3 only for a course left in WAL. A matching count shows that setting the mode
        // kept the rows that lived only in the copied -wal file.
        QCOMPARE(scalar(db, u"SELECT count(*) FROM jurnal"_s), QString::number(rows));
        QSqlQuery q(db);
        QVERIFY(q.exec(u"INSERT INTO jurnal (urok) VALUES ('ещё')"_s));
        // The file checks are made while the connection is still open, when a WAL-mode database
        // would still have its side files.
        if (network) {
            // Nothing of WAL is left beside a course on a share.
            QVERIFY(!QFile::exists(file + u"-wal"_s));
            QVERIFY(!QFile::exists(file + u"-shm"_s));
        }
        db.close();
    }
    // removeDatabase runs after the block, once the QSqlDatabase handle has gone out of scope.
    QSqlDatabase::removeDatabase(u"course"_s);

    // The mode is stored in the file: the next PC on the share finds it so.
    QSqlDatabase check = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"check"_s);
    check.setDatabaseName(file);
    QVERIFY(check.open());
    // The separate connection must see rows + 1 rows, counting the single insert made through the
    // course connection.
    QCOMPARE(scalar(check, u"SELECT count(*) FROM jurnal"_s), QString::number(rows + 1));
    QCOMPARE(scalar(check, u"PRAGMA journal_mode"_s), mode);
    check.close();
    // The handle is dropped before removeDatabase so that the connection is no longer in use when
    // its name is removed.
    check = QSqlDatabase();
    QSqlDatabase::removeDatabase(u"check"_s);
}

void TestCourseDatabase::localFoldersAreNotNetwork()
{
    QTemporaryDir dir;
    // A file not yet created inside the temporary folder and the working directory must both be
    // judged local by statfsSaysNetwork. isNetwork is then checked on the folder itself.
    QVERIFY(!FileSystemProbe::statfsSaysNetwork(dir.filePath(u"db1.sqlite"_s)));
    QVERIFY(!FileSystemProbe::statfsSaysNetwork(QDir::currentPath()));
    QVERIFY(!FileSystemProbe::isNetwork(dir.path()));
}

QTEST_GUILESS_MAIN(TestCourseDatabase)
#include "tst_coursedatabase.moc"
