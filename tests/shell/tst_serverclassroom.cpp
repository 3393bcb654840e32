// A classroom PC on a course kept on a PostgreSQL server: the demonstration
// course is uploaded with the program's own command, and a folder holding
// only the settings file and the lesson files runs it through the program's
// windows. Everything the student and the teacher do must land on the server,
// once, and nothing in the folder.
#include "DataControls.h"
#include "HeadlessKorvent.h"
#include "Messages.h"
#include "PgTestServer.h"
#include "Table.h"
#include "TreeTestSupport.h"
#include "Unit1.h"
#include "Unit13.h"
#include "Unit2.h"
#include "Unit4.h"
#include "Unit5.h"
#include "Unit6.h"
#include "Unit7.h"
#include "Windows.h"
#include "teacher/DemoCourse.h"

#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

// The password protects the generated course and later opens the teacher's journal; the database
// name is shared by the server, the upload address and the check connection.
const QString Password = u"Учитель-9А"_s;
const QString Student = u"Сидорова Мария"_s;
const QString Group = u"9А"_s;
const QString Database = u"klass"_s;

// Copies the course's files except its database, keeping the subfolders.
bool copyLessonFiles(const QString &from, const QString &to)
{
    const QDir source(from);
    // Hidden files are included and subfolders walked, so the settings file and every lesson
    // folder are copied.
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString relative = source.relativeFilePath(file);
        // Only top-level files are skipped: a file in a subfolder has the folder in its relative
        // path, so the case-insensitive db1. prefix does not match it.
        if (relative.startsWith(u"db1."_s, Qt::CaseInsensitive)) {
            continue;
        }
        const QString target = to + u'/' + relative;
        // Stops at the first folder or copy that fails; QFile::copy also fails when the target
        // already exists.
        if (!QDir().mkpath(QFileInfo(target).path()) || !QFile::copy(file, target)) {
            return false;
        }
    }
    return true;
}

} // namespace

class TestServerClassroom : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void demoCourseRunsFromTheServer();

private:
    // A connection of the test's own, not the program's.
    QSqlDatabase server();
    QStringList rows(const QString &sql);

    PgTestServer m_server;
    QString m_startDir;
    RecordingMessages m_messages;
};

void TestServerClassroom::initTestCase()
{
#ifndef MAKE_DEMO_COURSE
    // Without the tool the whole class is skipped, which leaves m_startDir empty for
    // cleanupTestCase.
    QSKIP("the demonstration course tool is not part of this build");
#else
    KORVENT_REQUIRE_PG(m_server);
    QVERIFY2(QSqlDatabase::isDriverAvailable(u"QPSQL"_s), "install libqt6sql6-psql");
    m_startDir = QDir::currentPath();
    Messages::setInstance(&m_messages);
#endif
}

void TestServerClassroom::cleanupTestCase()
{
    // The check connection is removed before the server stops; the folder is restored only if
    // initTestCase got far enough to record it.
    QSqlDatabase::removeDatabase(u"check"_s);
    Messages::setInstance(nullptr);
    if (!m_startDir.isEmpty()) {
        QDir::setCurrent(m_startDir);
    }
    m_server.stop();
}

QSqlDatabase TestServerClassroom::server()
{
    // Made once under the name check and reused; passing false keeps database() from opening it.
    QSqlDatabase db = QSqlDatabase::database(u"check"_s, false);
    if (!db.isValid()) {
        db = QSqlDatabase::addDatabase(u"QPSQL"_s, u"check"_s);
        db.setHostName(PgTestServer::host());
        db.setPort(m_server.port());
        db.setUserName(PgTestServer::superuser());
        db.setDatabaseName(Database);
    }
    // A failed open is only logged; queries on the closed connection then fail, and rows reports
    // that as an error row.
    if (!db.isOpen() && !db.open()) {
        qWarning("%s", qPrintable(db.lastError().text()));
    }
    return db;
}

// Each row of the query's result as its fields joined by " | ".
QStringList TestServerClassroom::rows(const QString &sql)
{
    QSqlQuery q(server());
    if (!q.exec(sql)) {
        // The error comes back as the single row, so comparisons show it.
        return { u"error: "_s + q.lastError().text() };
    }
    QStringList out;
    while (q.next()) {
        QStringList fields;
        for (int i = 0; i < q.record().count(); ++i) {
            fields.append(q.value(i).toString());
        }
        out.append(fields.join(u" | "_s));
    }
    return out;
}

void TestServerClassroom::demoCourseRunsFromTheServer()
{
#ifdef MAKE_DEMO_COURSE
    QTemporaryDir dir;
    const QString course = dir.filePath(u"course"_s);
    const QString classroom = dir.filePath(u"classroom"_s);
    // An empty string means the course was made.
    const QString failure = makeDemoCourse(course, Password.toUtf8());
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QVERIFY2(m_server.createDatabase(Database), qPrintable(m_server.error()));
    const QString address = u"postgresql://%1@%2:%3/%4"_s.arg(PgTestServer::superuser(), PgTestServer::host())
                                .arg(m_server.port())
                                .arg(Database);
    // The upload runs the program's own command against the address built above; a non-zero exit
    // fails with its error output.
    const KorventRun upload = runHeadlessKorvent({ u"--upload-course"_s, address }, course);
    QVERIFY2(upload.exitCode == 0, qPrintable(upload.err));

    QVERIFY(copyLessonFiles(course, classroom));
    QVERIFY(QFileInfo::exists(classroom + u"/korvent.ini"_s));
    // With no db1.sqlite copied, every read and write below has to go to the server.
    QVERIFY(!QFileInfo::exists(classroom + u"/db1.sqlite"_s));
    // The journal's row count before the session; the session must add exactly four rows.
    const QStringList sample = rows(u"SELECT count(*) FROM jurnal"_s);
    const QStringList tests = rows(u"SELECT urok FROM urok WHERE coalesce(test, '') <> '' ORDER BY id LIMIT 1"_s);
    const QStringList pages = rows(
        u"SELECT urok FROM urok WHERE coalesce(test, '') = '' AND coalesce(htm, '') <> '' ORDER BY id LIMIT 2"_s);
    // Needs one topic with a test and two with a page but no test.
    QCOMPARE(tests.size(), 1);
    QCOMPARE(pages.size(), 2);
    const QString testTopic = tests.first();

    QDir::setCurrent(classroom);
    m_messages.clear();
    {
        Windows windows;
        windows.create();
        Form6->show();
        Form6->Edit1->setText(Student);
        Form6->Edit2->setText(Group);
        Form6->Image2Click();
        // Waits until the main window shows rather than checking at once.
        QTRY_VERIFY(Form1->isVisible());

        // Two lessons read, then the test topic opened and its test taken.
        for (const QString &topic : { pages.at(0), pages.at(1), testTopic }) {
            QTreeWidgetItem *node = TreeTestSupport::findNode(Form1->TreeView1, topic);
            QVERIFY2(node, qPrintable(topic));
            Form1->TreeView1->setCurrentItem(node);
        }
        Form1->nn5->trigger();
        QVERIFY(Form13->isVisible());
        Form13->BitBtn41->click();
        TestRun &run = Form13->run();
        QVERIFY(run.drawnCount() > 0);
        // Every drawn question gets its correct choice, which gives the mark of 100 checked later.
        for (int k = 1; k <= run.drawnCount(); ++k) {
            Form13->numberButtons[k - 1]->click();
            Form13->answerButtons[run.slot(k).Correct - 1]->click();
        }
        Form13->BitBtn42->click();
        QVERIFY(Form5->isVisible());
        Form5->Button1->click();
        QVERIFY2(m_messages.errors.isEmpty(), qPrintable(m_messages.errors.join(u'\n')));

        // The teacher's journal, opened with the password, holds the class's rows.
        Form1->N4->trigger();
        Form7->Edit1->setText(Password);
        Form7->Button1->click();
        QVERIFY(Form1->N1->isVisible());
        Form1->N1->trigger();
        QVERIFY(Form4->isVisible());
        Form4->PageControl1->setCurrentWidget(Form4->TabSheet6);
        // The grid holds the whole journal: the earlier rows plus the four written in this
        // session.
        QCOMPARE(Form4->DBGrid4->model()->rowCount(), sample.first().toInt() + 4);
        Table &journal = *DataModule2->Tjurnal;
        // The last row in the journal is this session's result.
        journal.last();
        QCOMPARE(journal.value(u"fio"_s).toString(), Student);
        QCOMPARE(journal.value(u"ocenka"_s).toInt(), 100);
        QVERIFY2(m_messages.errors.isEmpty(), qPrintable(m_messages.errors.join(u'\n')));
        // The windows are destroyed inside the block, before the folder is left.
        windows.destroy();
    }
    QDir::setCurrent(m_startDir);

    // Straight from the server: each visit once, the result once with its answers.
    const QStringList written
        = rows(u"SELECT urok, ocenka, gruppa, data = CURRENT_DATE, \"код\" IN (SELECT jurnal FROM otvety) "
               "FROM jurnal WHERE fio = '%1' ORDER BY \"код\""_s.arg(Student));
    // In код order: three visits with mark 0 and no answers, then the result with 100 and answers
    // in otvety, each dated today.
    const QStringList expected { pages.at(0) + u" | 0 | 9А | true | false"_s,
        pages.at(1) + u" | 0 | 9А | true | false"_s, testTopic + u" | 0 | 9А | true | false"_s,
        testTopic + u" | 100 | 9А | true | true"_s };
    QCOMPARE(written, expected);
    // The total grew by exactly four, so no row was written twice.
    QCOMPARE(rows(u"SELECT count(*) FROM jurnal"_s), QStringList { QString::number(sample.first().toInt() + 4) });
    // No slot repeats in otvety, and it is not empty.
    QCOMPARE(rows(u"SELECT count(*) = count(DISTINCT slot) AND count(*) > 0 FROM otvety"_s), QStringList { u"true"_s });
    QVERIFY(!QFileInfo::exists(classroom + u"/db1.sqlite"_s));
    // No db1 file of any extension appeared in the folder during the run.
    QVERIFY(QDir(classroom).entryList({ u"db1*"_s }, QDir::Files | QDir::Hidden).isEmpty());
#endif
}

QTEST_MAIN(TestServerClassroom)
#include "tst_serverclassroom.moc"
