/*
 * Runs journal_writer as separate processes against one test course, to check that concurrent or
 * interrupted writers lose no journal row and write none twice. serverUp starts the PostgreSQL
 * test server lazily, and cleanupTestCase stops it; the file backend needs none. The first test
 * counts rows after thirty writers finish. The second restarts the server under a running writer
 * and compares the row numbers it printed with what the table holds.
 */
#include "TestCourse.h"

#include <QProcess>
#include <QSet>
#include <QTest>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

class TestConcurrency : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanupTestCase();
    void thirtyCopiesLoseNoJournalRow_data();
    void thirtyCopiesLoseNoJournalRow();
    void cutConnectionLosesNoToldRowAndDoublesNone();

private:
    // A successful start is remembered; after a failure the next call tries again.
    bool serverUp() { return m_serverStarted || (m_serverStarted = m_server.start()); }

    // journal_writer is expected beside the test binary.
    static QString writer() { return QCoreApplication::applicationDirPath() + u"/journal_writer"_s; }

    PgTestServer m_server;
    bool m_serverStarted = false;
};

void TestConcurrency::cleanupTestCase()
{
    m_server.stop();
}

void TestConcurrency::thirtyCopiesLoseNoJournalRow_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addRow("file") << TestBackend::Sqlite;
    QTest::addRow("server") << TestBackend::Postgres;
}

void TestConcurrency::thirtyCopiesLoseNoJournalRow()
{
    QFETCH(QString, backend);
    if (backend == TestBackend::Postgres && !serverUp()) {
        QFAIL(qPrintable(m_server.error()));
    }
    TestCourse course(backend, &m_server);
    QVERIFY2(course.error().isEmpty(), qPrintable(course.error()));
    // Thirty writers of a thousand rows each, each under its own student name, so every row is
    // told apart by name and topic.
    constexpr int copies = 30;
    constexpr int rows = 1000;

    std::vector<std::unique_ptr<QProcess>> processes;
    for (int i = 0; i < copies; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Row numbers on standard output are not needed here and go to the null device; refused
        // rows still show on the test's error output.
        p->setStandardOutputFile(QProcess::nullDevice());
        p->start(writer(), { course.databasePath(), u"Ученик %1"_s.arg(i), QString::number(rows) });
        QVERIFY(p->waitForStarted());
        processes.push_back(std::move(p));
    }
    for (auto &p : processes) {
        // A writer exits 0 even when it skipped refused rows, so only the counts below catch a
        // lost row.
        QVERIFY(p->waitForFinished(280000));
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), 0);
    }

    // Expected: 30000 rows, 30000 distinct keys, 30 distinct names and 30000 distinct name and
    // topic pairs.
    QCOMPARE(course.scalar(u"SELECT count(*) FROM jurnal"_s).toInt(), copies * rows);
    QCOMPARE(course.scalar(u"SELECT count(DISTINCT \"код\") FROM jurnal"_s).toInt(), copies * rows);
    QCOMPARE(course.scalar(u"SELECT count(DISTINCT fio) FROM jurnal"_s).toInt(), copies);
    // Each copy's rows, each once.
    QCOMPARE(
        course.scalar(u"SELECT count(*) FROM (SELECT DISTINCT fio, urok FROM jurnal) AS t"_s).toInt(), copies * rows);
}

void TestConcurrency::cutConnectionLosesNoToldRowAndDoublesNone()
{
    if (!serverUp()) {
        QFAIL(qPrintable(m_server.error()));
    }
    TestCourse course(TestBackend::Postgres, &m_server);
    QVERIFY2(course.error().isEmpty(), qPrintable(course.error()));
    constexpr int rows = 1000;

    // The writer names on its output every row it was told it wrote.
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(writer(), { course.databasePath(), u"Ученик"_s, QString::number(rows), u"2"_s });
    QVERIFY(p.waitForStarted());
    QByteArray told;
    while (told.count('\n') < rows / 4) {
        QVERIFY2(p.waitForReadyRead(60000), "the writer stopped writing");
        told += p.readAllStandardOutput();
    }
    // Restarting the server cuts the writer's connection while it is still writing.
    QVERIFY2(m_server.restart(), qPrintable(m_server.error()));
    QVERIFY(p.waitForFinished(240000));
    told += p.readAllStandardOutput();
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);

    QSet<int> toldRows;
    for (const QByteArray &line : told.split('\n')) {
        if (!line.isEmpty()) {
            toldRows.insert(line.toInt());
        }
    }
    // The writer goes on after the cut: most rows get through.
    QVERIFY2(toldRows.size() > rows / 2, qPrintable(QString::number(toldRows.size())));
    // Row 999, the last, must be reported, so writing went on after the cut.
    QVERIFY(toldRows.contains(rows - 1));

    // The test's own connection was cut too.
    course.admin().close();
    QVERIFY(course.admin().open());
    QSqlQuery q(course.admin());
    // Topics are "Тема n", so grouping by topic finds any row written twice, and the number after
    // the space gives back n. A row may be in the table without having been reported; only the
    // reported ones must be there.
    QVERIFY(q.exec(u"SELECT urok, count(*) FROM jurnal GROUP BY urok"_s));
    QSet<int> written;
    while (q.next()) {
        QCOMPARE(q.value(1).toInt(), 1);
        written.insert(q.value(0).toString().section(u' ', 1).toInt());
    }
    for (const int row : std::as_const(toldRows)) {
        QVERIFY2(written.contains(row), qPrintable(u"row %1 was told written but is missing"_s.arg(row)));
    }
}

QTEST_GUILESS_MAIN(TestConcurrency)
#include "tst_concurrency.moc"
