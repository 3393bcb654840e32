/*
 * Checks that a student's session on a course writes to a million-row journal without reading any
 * of its rows, on both the file and the server backend. It then checks that the teacher's journal
 * window, Form4, reads every row, with the student's ones last. The course gets one lesson, a pas
 * row, the large journal and a log.log tree file before the program's windows are created from the
 * course folder. The visit and the test result go through Journal's write functions on the shared
 * Tjurnal table, whose rowsRead counter shows how many rows were fetched.
 */
#include "DataControls.h"
#include "Journal.h"
#include "Table.h"
#include "TestCourse.h"
#include "Unit2.h"
#include "Unit4.h"
#include "Windows.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;

// A student's start on a course with a large journal: the program only
// appends to the journal, so it must not read it; the teacher's window reads
// it, with the rows the student wrote.
class TestStudentStart : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void studentReadsNoJournalRow_data();
    void studentReadsNoJournalRow();

private:
    PgTestServer m_server;
    QString m_startDir;
};

namespace {

// A million rows; after the student's two writes the count is checked as JournalRows + 2.
constexpr qint64 JournalRows = 1000000;

// Fills jurnal with JournalRows rows cycling over 40 topics, marks 0 to 6 and 600 names in group
// 9А. The server gets a single INSERT ... SELECT over generate_series. The file database gets one
// prepared INSERT run once per row between one BEGIN and COMMIT. Returns false at the first
// failing statement.
bool fillJournal(const TestCourse &course)
{
    if (course.isServer()) {
        return course.exec(u"INSERT INTO jurnal (urok, data, ocenka, fio, gruppa) "
                           "SELECT 'Тема ' || (i % 40), DATE '2026-09-01' + (i % 120), i % 7, "
                           "'Ученик ' || (i % 600), '9А' FROM generate_series(1, %1) AS i"_s.arg(JournalRows));
    }
    QSqlDatabase db = course.admin();
    QSqlQuery q(db);
    if (!q.exec(u"BEGIN"_s)
        || !q.prepare(u"INSERT INTO jurnal (urok, data, ocenka, fio, gruppa) VALUES (?, '2026-09-01', ?, ?, '9А')"_s)) {
        return false;
    }
    for (qint64 i = 0; i < JournalRows; ++i) {
        q.addBindValue(u"Тема %1"_s.arg(i % 40));
        q.addBindValue(i % 7);
        q.addBindValue(u"Ученик %1"_s.arg(i % 600));
        if (!q.exec()) {
            return false;
        }
    }
    return q.exec(u"COMMIT"_s);
}

} // namespace

// The working directory is saved because the test moves into the course folder.
void TestStudentStart::initTestCase()
{
    KORVENT_REQUIRE_PG(m_server);
    m_startDir = QDir::currentPath();
}

void TestStudentStart::cleanupTestCase()
{
    QDir::setCurrent(m_startDir);
    m_server.stop();
}

void TestStudentStart::studentReadsNoJournalRow_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addRow("file") << TestBackend::Sqlite;
    QTest::addRow("server") << TestBackend::Postgres;
}

void TestStudentStart::studentReadsNoJournalRow()
{
    QFETCH(QString, backend);
    TestCourse course(backend, &m_server);
    QVERIFY2(course.error().isEmpty(), qPrintable(course.error()));
    QVERIFY(course.exec(u"INSERT INTO urok (urok) VALUES ('Закон Ома')"_s));
    QVERIFY(course.exec(u"INSERT INTO pas (pas) VALUES ('x')"_s));
    QVERIFY(fillJournal(course));
    QFile tree(course.folder() + u"/log.log"_s);
    QVERIFY(tree.open(QIODevice::WriteOnly));
    tree.write("\xc7\xe0\xea\xee\xed \xce\xec\xe0\r\n"); // "Закон Ома" in Windows-1251
    tree.close();

    // Entered before the windows are created; cleanupTestCase moves back even if a check fails
    // before the end of the test.
    QDir::setCurrent(course.folder());
    Windows windows;
    windows.create();
    Table &journal = *DataModule2->Tjurnal;
    // A topic opened and a test finished, through the functions the
    // student's windows write with.
    Journal::writeVisit(journal, u"Закон Ома"_s, u"Иванов"_s, u"9А"_s);
    Journal::Row result;
    result.topic = u"Тест: Закон Ома"_s;
    result.name = u"Иванов"_s;
    result.group = u"9А"_s;
    result.points = 85;
    const qint64 key = Journal::writeResult(journal, result);
    // No row has been read yet, though the journal holds JournalRows + 2 rows. The key returned by
    // writeResult finds the row with its mark of 85.
    QCOMPARE(journal.rowsRead(), 0);
    QCOMPARE(course.scalar(u"SELECT count(*) FROM jurnal"_s).toLongLong(), JournalRows + 2);
    QCOMPARE(course.scalar(u"SELECT ocenka FROM jurnal WHERE \"код\" = %1"_s.arg(key)).toInt(), 85);

    // The teacher's journal reads them all, the student's rows last.
    Form4->show();
    QCOMPARE(journal.rowsRead(), JournalRows + 2);
    QCOMPARE(journal.rowCount(), int(JournalRows + 2));
    QCOMPARE(Form4->DBGrid4->model()->rowCount(), int(JournalRows + 2));
    journal.last();
    QCOMPARE(journal.value(u"ocenka"_s).toInt(), 85);
    windows.destroy();
    QDir::setCurrent(m_startDir);
}

QTEST_MAIN(TestStudentStart)
#include "tst_studentstart.moc"
