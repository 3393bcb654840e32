/*
 * Tests ResultsStatistics, the queries behind the results view. Every case runs twice through a
 * global data column: once on a SQLite course file and once on a fresh PostgreSQL database from
 * PgTestServer. open builds the chosen store from the shared fixture rows and topics, optionally
 * adds answers for zero-point results, and wraps the connection; each case calls it first and
 * returns at once if it failed. dumped turns a visitor-driven query into text lines that are
 * compared with tables written in the data functions. Other cases check that marks agree between
 * TestRun, C++ and SQL, that filter values stay data, that deleting a journal row removes its
 * answers, and that prepare changes no figure.
 */
#include "AnswerRecord.h"
#include "AppError.h"
#include "CourseDatabase.h"
#include "MarkBands.h"
#include "PgTestServer.h"
#include "ResultsFixture.h"
#include "ResultsStatistics.h"
#include "TestRun.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// Lets ResultsFilter be a QTest data column that QFETCH can read back.
Q_DECLARE_METATYPE(ResultsFilter)

class TestResultsStatistics : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data();
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void marksFollowTheTestRun_data();
    void marksFollowTheTestRun();
    void sqlMarkMatches();
    void students_data();
    void students();
    void topics_data();
    void topics();
    void questions_data();
    void questions();
    void charts();
    void journalKeepsClauseValuesAsData();
    void deletedRowTakesItsAnswers();
    void sameFiguresWithTheIndexes();

private:
    void open(bool withAnswers);
    QStringList dumped(const std::function<void(const ResultVisitor &)> &run) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    // One server serves the whole run and is stopped in cleanupTestCase. Each server-side open
    // gets its own database on it.
    PgTestServer m_server;
    // Grows with every server-side open, so the names run course1, course2 and so on, and no case
    // sees another case's rows.
    int m_databases = 0;
    QSqlDatabase m_db;
    std::unique_ptr<ResultsStatistics> m_stats;
};

// Every case runs on a course file and on a course database on a server.
void TestResultsStatistics::initTestCase_data()
{
    // A global data column: QTest runs every test function once per row, and open picks the store
    // with QFETCH_GLOBAL.
    QTest::addColumn<bool>("server");
    QTest::addRow("file") << false;
    QTest::addRow("server") << true;
}

void TestResultsStatistics::initTestCase()
{
    KORVENT_REQUIRE_PG(m_server);
}

void TestResultsStatistics::cleanupTestCase()
{
    m_server.stop();
}

void TestResultsStatistics::init()
{
    // A fresh directory for each case's SQLite file and key files.
    m_dir = std::make_unique<QTemporaryDir>();
}

void TestResultsStatistics::cleanup()
{
    // Statistics and the connection handle go before removeDatabase frees the name "results", so
    // the next open can reuse it without a warning.
    m_stats.reset();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(u"results"_s);
}

void TestResultsStatistics::open(bool withAnswers)
{
    QFETCH_GLOBAL(bool, server);
    // On the server, the schema and fixture rows are created here step by step. The file path gets
    // both from createJournalDatabase.
    if (server) {
        const QString name = u"course%1"_s.arg(++m_databases);
        // PgTestServer::error explains a failed createDatabase in the test output.
        QVERIFY2(m_server.createDatabase(name), qPrintable(m_server.error()));
        CourseSettings::Database address;
        address.host = PgTestServer::host();
        address.port = m_server.port();
        address.dbname = name;
        address.user = PgTestServer::superuser();
        m_db = CourseDatabase::openServerConnection(address, u"results"_s);
        CourseDatabase::createServerSchema(m_db);
        QSqlQuery rows(m_db);
        QVERIFY2(rows.exec(ResultsFixtureRows), qPrintable(rows.lastError().text()));
    } else {
        const QString path = m_dir->filePath(u"db1.sqlite"_s);
        const QString failure = createJournalDatabase(path, ResultsFixtureRows);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_db = CourseDatabase::openConnection(path, u"results"_s);
    }
    // Topics are added after the rows in both stores.
    QSqlQuery topics(m_db);
    QVERIFY(topics.exec(ResultsFixtureTopics));
    // Without these answers a zero-point row reads as a visit, which students_data compares in its
    // second row.
    if (withAnswers) {
        addZeroResultAnswers(m_db);
    }
    m_stats = std::make_unique<ResultsStatistics>(m_db);
}

// Passes run a visitor that formats each row with dumpRow, so the list keeps the order in which
// the query visits rows.
QStringList TestResultsStatistics::dumped(const std::function<void(const ResultVisitor &)> &run) const
{
    QStringList rows;
    run([&](const ResultRow &row) { rows << dumpRow(row); });
    return rows;
}

void TestResultsStatistics::marksFollowTheTestRun_data()
{
    // Key lengths. For each one, the mark is compared for every count of right answers from none
    // to all.
    QTest::addColumn<int>("questions");
    QTest::addRow("the usual test of 40") << 40;
    QTest::addRow("a short key of 10") << 10;
    QTest::addRow("a key of 30") << 30;
}

// The mark shown from a journal row's points is the mark the result window
// showed for every possible count of right answers.
void TestResultsStatistics::marksFollowTheTestRun()
{
    QFETCH(int, questions);
    // The key file t/otwet.txt names C as right for every question, one CRLF line each.
    // SetAnswer(3) below picks that letter.
    QVERIFY(QDir(m_dir->path()).mkpath(u"t"_s));
    QFile key(m_dir->filePath(u"t/otwet.txt"_s));
    QVERIFY(key.open(QIODevice::WriteOnly));
    for (int i = 0; i < questions; ++i) {
        key.write("C\r\n");
    }
    key.close();
    const QString root = m_dir->path();
    for (int right = 0; right <= questions; ++right) {
        // Each run gets a resolver that turns a stored path with backslashes into one under the
        // temporary directory, where the key was written.
        TestRun run(
            [&](const QString &stored) -> QString { return root + u'/' + QString(stored).replace(u'\\', u'/'); });
        run.ClearRun();
        run.LoadRun(u"t\\1.htm"_s);
        // The first `right` slots get the right letter and the rest stay unanswered, so RightCount
        // must equal right.
        for (int slot = 1; slot <= right; ++slot) {
            QVERIFY(run.SelectSlot(slot));
            QVERIFY(run.SetAnswer(3));
        }
        QVERIFY(run.FinishRun());
        QCOMPARE(run.RightCount(), right);
        // markForPoints applied to the run's percentage must give the mark TestRun computed
        // itself. A mismatch names the count of right answers and the points.
        QVERIFY2(MarkBands::markForPoints(run.ScorePercent()) == run.ScoreMark(),
            qPrintable(u"%1 right, %2 points"_s.arg(right).arg(run.ScorePercent())));
    }
}

// The SQL expression from sqlMark must give the same mark as markForPoints for every integer from
// -1 to 100 on both backends. NULL points must stay NULL rather than map to a mark.
void TestResultsStatistics::sqlMarkMatches()
{
    open(false);
    // open reports its failure with QVERIFY, which only returns from open itself, so each case
    // checks and returns here.
    if (QTest::currentTestFailed()) {
        return;
    }
    QSqlQuery query(m_db);
    for (int points = -1; points <= 100; ++points) {
        QVERIFY(query.exec(u"SELECT "_s + MarkBands::sqlMark(QString::number(points))));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toInt(), MarkBands::markForPoints(points));
    }
    QVERIFY(query.exec(u"SELECT "_s + MarkBands::sqlMark(u"NULL"_s)));
    QVERIFY(query.next());
    QVERIFY(query.value(0).isNull());
}

// In the first row the student has three tests of 40, 92 and 70 points. The average is (40 + 92 +
// 70) / 3 = 67.3 and the best is 92. The last is 70 because two tests share the latest day and 70
// was written after 92, and 70 gives mark 4.
void TestResultsStatistics::students_data()
{
    QTest::addColumn<bool>("withAnswers");
    QTest::addColumn<ResultsFilter>("filter");
    QTest::addColumn<QStringList>("expected");

    // fio | group | topics opened (a test counts) | tests | last | best | average | mark of last | last activity
    QTest::addRow("whole journal: the last test is the latest date, then the latest written")
        << true << ResultsFilter {}
        << QStringList { u"Иванов | ЭМ-11 | 2 | 3 | 70 | 92 | 67.3 | 4 | 2026-03-05"_s,
               u"Кузнецов | ЭМ-12 | 1 | 1 | 50 | 50 | 50.0 | 2 | 2026-03-04"_s,
               u"Петров | ЭМ-11 | 1 | 1 | 0 | 0 | 0.0 | 0 | 2026-03-02"_s,
               u"Сидорова | ЭМ-11 | 1 | 0 | - | - | - | - | 2026-03-03"_s };
    // With withAnswers false the zero-point row has no answers, so it counts as a visit: no test,
    // and dashes for the points and marks.
    QTest::addRow("without recorded answers a 0%% result reads as a visit")
        << false << ResultsFilter {}
        << QStringList { u"Иванов | ЭМ-11 | 2 | 3 | 70 | 92 | 67.3 | 4 | 2026-03-05"_s,
               u"Кузнецов | ЭМ-12 | 1 | 1 | 50 | 50 | 50.0 | 2 | 2026-03-04"_s,
               u"Петров | ЭМ-11 | 1 | 0 | - | - | - | - | 2026-03-02"_s,
               u"Сидорова | ЭМ-11 | 1 | 0 | - | - | - | - | 2026-03-03"_s };
    // A row on the range's first day counts, while a student whose rows all lie outside the range
    // drops out.
    QTest::addRow("group and date range")
        << true << ResultsFilter { u"ЭМ-11"_s, {}, {}, QDate(2026, 3, 2), QDate(2026, 3, 4) }
        << QStringList { u"Петров | ЭМ-11 | 1 | 1 | 0 | 0 | 0.0 | 0 | 2026-03-02"_s,
               u"Сидорова | ЭМ-11 | 1 | 0 | - | - | - | - | 2026-03-03"_s };
    // With a student and a topic together, topics opened drops to one and the test figures stay
    // those of that topic.
    QTest::addRow("student and topic") << true << ResultsFilter { {}, u"Иванов"_s, u"Закон Ома"_s, {}, {} }
                                       << QStringList { u"Иванов | ЭМ-11 | 1 | 3 | 70 | 92 | 67.3 | 4 | 2026-03-05"_s };
    // The group value carries a quote and an OR. It must match no group at all, which holds only
    // if the value is bound as data.
    QTest::addRow("a group nobody is in")
        << true << ResultsFilter { u"ЭМ-11' OR '1'='1"_s, {}, {}, {}, {} } << QStringList();
}

void TestResultsStatistics::students()
{
    QFETCH(bool, withAnswers);
    QFETCH(ResultsFilter, filter);
    QFETCH(QStringList, expected);
    open(withAnswers);
    if (QTest::currentTestFailed()) {
        return;
    }
    QCOMPARE(dumped([&](const ResultVisitor &v) { m_stats->students(filter, v); }), expected);
}

void TestResultsStatistics::topics_data()
{
    QTest::addColumn<ResultsFilter>("filter");
    QTest::addColumn<QStringList>("expected");

    // topic | students who opened it | tests | average | not opened by the group
    QTest::addRow("whole journal, the unopened topic included")
        << ResultsFilter {}
        << QStringList { u"Закон Ома | 2 | 4 | 50.5 | -"_s, u"Конденсаторы | 0 | 0 | - | -"_s,
               u"Мощность | 3 | 1 | 50.0 | -"_s };
    // With a group set, the last column lists the group's students who never opened the topic,
    // comma-separated in name order.
    QTest::addRow("a group: who has not opened each topic")
        << ResultsFilter { u"ЭМ-11"_s, {}, {}, {}, {} }
        << QStringList { u"Закон Ома | 2 | 4 | 50.5 | Сидорова"_s,
               u"Конденсаторы | 0 | 0 | - | Иванов, Петров, Сидорова"_s, u"Мощность | 2 | 0 | - | Петров"_s };
    // Rows after the end date are dropped. The first topic keeps two tests averaging (40 + 0) / 2
    // = 20.0, and the later openings of the last topic no longer count.
    QTest::addRow("a group up to a date: later visits do not count")
        << ResultsFilter { u"ЭМ-11"_s, {}, {}, {}, QDate(2026, 3, 2) }
        << QStringList { u"Закон Ома | 2 | 2 | 20.0 | Сидорова"_s,
               u"Конденсаторы | 0 | 0 | - | Иванов, Петров, Сидорова"_s,
               u"Мощность | 0 | 0 | - | Иванов, Петров, Сидорова"_s };
    // A topic filter leaves only that topic's row.
    QTest::addRow("one topic") << ResultsFilter { u"ЭМ-11"_s, {}, u"Мощность"_s, {}, {} }
                               << QStringList { u"Мощность | 2 | 0 | - | Петров"_s };
}

void TestResultsStatistics::topics()
{
    QFETCH(ResultsFilter, filter);
    QFETCH(QStringList, expected);
    open(true);
    if (QTest::currentTestFailed()) {
        return;
    }
    QCOMPARE(dumped([&](const ResultVisitor &v) { m_stats->topics(filter, v); }), expected);
}

// For the whole class, question 7 is drawn in all six runs and answered right once, so 1 / 6 =
// 16.7, and B is the wrong letter chosen most. Question 3 is right in four of six runs, 66.7, with
// E as the common wrong letter.
void TestResultsStatistics::questions_data()
{
    QTest::addColumn<ResultsFilter>("filter");
    QTest::addColumn<QStringList>("expected");

    // folder | question | drawn | right % | wrong letter chosen most | likely key error
    QTest::addRow("whole class") << ResultsFilter {}
                                 << QStringList { u"tests\\cap\\ | 1 | 1 | 100.0 | - | "_s,
                                        u"tests\\om\\ | 3 | 6 | 66.7 | E | "_s,
                                        u"tests\\om\\ | 7 | 6 | 16.7 | B | да"_s };
    // Group А alone holds the four strong runs: question 3 is right every time, and question 7 is
    // right once in four, 25.0, still flagged.
    QTest::addRow("strong group only") << ResultsFilter { u"А"_s, {}, {}, {},
        {} } << QStringList { u"tests\\om\\ | 3 | 4 | 100.0 | - | "_s, u"tests\\om\\ | 7 | 4 | 25.0 | B | да"_s };
}

// A scripted class: four strong runs (80 points, group А) mostly answer
// question 7 with B where the key says C; two weak runs (group Б) miss both.
void TestResultsStatistics::questions()
{
    QFETCH(ResultsFilter, filter);
    QFETCH(QStringList, expected);
    open(false);
    if (QTest::currentTestFailed()) {
        return;
    }
    // The store is opened without answers, so none exist until the runs below write them.
    QVERIFY(!m_stats->hasAnswers());
    QSqlQuery query(m_db);
    const QString om = u"tests\\om\\"_s;
    const QList<std::pair<int, QList<AnswerRecord::Answer>>> runs {
        { 80, { { 1, 7, 2, 3 }, { 2, 3, 1, 1 }, { 3, 0, 0, 0 } } },
        { 80, { { 1, 7, 2, 3 }, { 2, 3, 1, 1 } } },
        { 80, { { 1, 3, 1, 1 }, { 2, 7, 2, 3 } } },
        { 80, { { 1, 7, 3, 3 }, { 2, 3, 1, 1 } } },
        { 20, { { 1, 7, 4, 3 }, { 2, 3, 5, 1 } } },
        { 20, { { 1, 7, 0, 3 }, { 2, 3, 5, 1 } } },
    };
    for (const auto &[points, answers] : runs) {
        // More than 50 points puts a run in group А and the rest in Б. RETURNING hands back the
        // new key, which AnswerRecord::write ties the answers to.
        QVERIFY(query.exec(u"INSERT INTO jurnal (urok, data, ocenka, fio, gruppa) VALUES ('Закон Ома', "
                           "'2026-04-01', %1, 'x', '%2') RETURNING \"код\""_s.arg(points)
                               .arg(points > 50 ? u"А"_s : u"Б"_s)));
        QVERIFY(query.next());
        AnswerRecord::write(m_db, query.value(0).toLongLong(), om, answers);
    }
    QVERIFY(query.exec(u"INSERT INTO jurnal (urok, data, ocenka, fio, gruppa) VALUES ('Конденсаторы', "
                       "'2026-04-02', 100, 'y', 'Б') RETURNING \"код\""_s));
    QVERIFY(query.next());
    // A separate topic and folder with one correct answer gives the 100.0 row with no wrong
    // letter.
    AnswerRecord::write(m_db, query.value(0).toLongLong(), u"tests\\cap\\"_s, { { 1, 1, 4, 4 } });
    QVERIFY(m_stats->hasAnswers());
    QCOMPARE(dumped([&](const ResultVisitor &v) { m_stats->questions(filter, v); }), expected);
}

void TestResultsStatistics::charts()
{
    open(true);
    if (QTest::currentTestFailed()) {
        return;
    }
    QStringList points;
    for (const auto &p : m_stats->studentPoints(ResultsFilter { u"ЭМ-11"_s, u"Иванов"_s, {}, {}, {} })) {
        points << p.date.toString(Qt::ISODate) + u' ' + QString::number(p.points);
    }
    // In the order taken; visits are no points.
    QCOMPARE(points, (QStringList { u"2026-02-20 40"_s, u"2026-03-05 92"_s, u"2026-03-05 70"_s }));
    // Without a student in the filter, studentPoints gives nothing.
    QVERIFY(m_stats->studentPoints(ResultsFilter { u"ЭМ-11"_s, {}, {}, {}, {} }).isEmpty());

    QStringList marks;
    // Each topic has counts for marks 0 to 5 in order, so 1 0 1 0 1 1 means one each for marks 0,
    // 2, 4 and 5.
    for (const auto &t : m_stats->markDistribution(ResultsFilter { u"ЭМ-11"_s, {}, {}, {}, {} })) {
        QStringList counts;
        for (int c : t.counts) {
            counts << QString::number(c);
        }
        marks << t.topic + u": "_s + counts.join(u' ');
    }
    // Закон Ома: 92 and 70 give 5 and 4, 40 gives 2, the 0 % result 0.
    QCOMPARE(marks, (QStringList { u"Закон Ома: 1 0 1 0 1 1"_s }));
    // groups comes sorted and without duplicates, and studentNames lists a group's names sorted.
    QCOMPARE(m_stats->groups(), (QStringList { u"ЭМ-11"_s, u"ЭМ-12"_s }));
    QCOMPARE(m_stats->studentNames(u"ЭМ-11"_s), (QStringList { u"Иванов"_s, u"Петров"_s, u"Сидорова"_s }));
}

void TestResultsStatistics::journalKeepsClauseValuesAsData()
{
    open(true);
    if (QTest::currentTestFailed()) {
        return;
    }
    QSqlQuery query(m_db);
    // A name with an apostrophe, written doubled in the SQL literal.
    QVERIFY(query.exec(u"INSERT INTO jurnal (urok, data, ocenka, fio, gruppa) VALUES "
                       "('Закон Ома', '2026-03-09', 0, 'O''Brien', 'ЭМ-11')"_s));
    const auto journal = [&](const QList<FilterClause> &clauses) {
        return dumped([&](const ResultVisitor &v) { m_stats->journal({}, clauses, v); });
    };
    // The clause value with the apostrophe matches its row exactly, and a value shaped like a
    // condition matches nothing.
    QCOMPARE(
        journal({ { u"fio"_s, u"O'Brien"_s } }), QStringList { u"O'Brien | ЭМ-11 | Закон Ома | 0 | 2026-03-09"_s });
    QCOMPARE(journal({ { u"fio"_s, u"x' OR '1'='1"_s } }), QStringList());
    // Clauses combine with AND, and an integer clause value compares with the points column.
    QCOMPARE(journal({ { u"gruppa"_s, u"ЭМ-12"_s }, { u"ocenka"_s, qint64(50) } }),
        QStringList { u"Кузнецов | ЭМ-12 | Мощность | 50 | 2026-03-04"_s });
    // With no clauses, all ten rows come back: the fixture's plus the one inserted here.
    QCOMPARE(journal({}).size(), 10);
    // A clause naming a column that is not a known field throws AppError.
    QVERIFY_THROWS_EXCEPTION(AppError, journal({ { u"fio\" OR 1=1 --"_s, u"x"_s } }));
}

void TestResultsStatistics::deletedRowTakesItsAnswers()
{
    open(true);
    if (QTest::currentTestFailed()) {
        return;
    }
    QSqlQuery query(m_db);
    // Row 6 carries all the answers that open added. After it is deleted, the answers table must
    // be empty on both stores.
    QVERIFY(query.exec(u"DELETE FROM jurnal WHERE \"код\" = 6"_s));
    QVERIFY(query.exec(u"SELECT COUNT(*) FROM otvety"_s));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toInt(), 0);
}

// An old journal has no indexes until the results view builds them; the
// figures and the choices are the same before and after, rows without a
// group or a name included.
void TestResultsStatistics::sameFiguresWithTheIndexes()
{
    open(true);
    if (QTest::currentTestFailed()) {
        return;
    }
    QSqlQuery query(m_db);
    // Rows with a NULL group, a NULL name and an empty group: the cases the indexes must not
    // change.
    QVERIFY(query.exec(u"INSERT INTO jurnal (urok, data, ocenka, fio, gruppa) VALUES "
                       "('Мощность', '2026-03-06', 30, 'Орлова', NULL), ('Мощность', '2026-03-06', 0, NULL, 'ЭМ-11'), "
                       "('Закон Ома', '2026-03-07', 0, 'Иванов', '')"_s));
    // Every choice list and every table under three filters, collected as text so the before and
    // after states compare whole.
    const auto snapshot = [&] {
        QStringList all;
        all << m_stats->groups().join(u',') << m_stats->studentNames({}).join(u',')
            << m_stats->studentNames(u"ЭМ-11"_s).join(u',') << m_stats->studentNames(u""_s).join(u',');
        for (const ResultsFilter &f : { ResultsFilter {}, ResultsFilter { u"ЭМ-11"_s, {}, {}, {}, {} },
                 ResultsFilter { u"ЭМ-11"_s, u"Петров"_s, {}, QDate(2026, 3, 2), QDate(2026, 3, 3) } }) {
            all << dumped([&](const ResultVisitor &v) { m_stats->students(f, v); });
            all << dumped([&](const ResultVisitor &v) { m_stats->topics(f, v); });
            all << dumped([&](const ResultVisitor &v) { m_stats->questions(f, v); });
        }
        return all;
    };
    // A new ResultsStatistics starts unprepared; prepare builds the indexes.
    QVERIFY(!m_stats->prepared());
    const QStringList before = snapshot();
    m_stats->prepare();
    QVERIFY(m_stats->prepared());
    QCOMPARE(snapshot(), before);
    // An empty group is listed as a choice, first in the order, while a NULL group is not listed.
    QCOMPARE(m_stats->groups(), (QStringList { u""_s, u"ЭМ-11"_s, u"ЭМ-12"_s }));
    // The named student with a NULL group appears in the list for all groups, and the row with a
    // NULL name adds no name.
    QCOMPARE(m_stats->studentNames({}),
        (QStringList { u"Иванов"_s, u"Кузнецов"_s, u"Орлова"_s, u"Петров"_s, u"Сидорова"_s }));
    QCOMPARE(m_stats->studentNames(u"ЭМ-11"_s), (QStringList { u"Иванов"_s, u"Петров"_s, u"Сидорова"_s }));
    // The topics page names who of the group has not opened each topic.
    QCOMPARE(dumped([&](const ResultVisitor &v) {
        m_stats->topics(ResultsFilter { u"ЭМ-11"_s, {}, {}, {}, {} }, v);
    }),
        (QStringList { u"Закон Ома | 2 | 4 | 50.5 | Сидорова"_s,
            u"Конденсаторы | 0 | 0 | - | Иванов, Петров, Сидорова"_s, u"Мощность | 3 | 0 | - | Петров"_s }));
}

QTEST_GUILESS_MAIN(TestResultsStatistics)
#include "tst_resultsstatistics.moc"
