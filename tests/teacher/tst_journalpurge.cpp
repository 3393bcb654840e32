/*
 * Tests JournalPurge's two ways of deleting journal rows. One removes rows without points,
 * optionally narrowed by the name and group boxes. The other removes every row in the table's
 * current view. Each test function gets a fresh SQLite database built from JournalFixtureRows.
 * Each purge asks through a Confirm callback, which answer() replaces so that the question is
 * recorded and a fixed yes or no is returned. Afterwards the tests check the stored keys, the
 * table's filter text, its filtered flag and its row count. Declining, or a failure in the
 * database, must leave all of these as they were.
 */
#include "AppError.h"
#include "JournalDatabase.h"
#include "JournalFixture.h"
#include "JournalFilter.h"
#include "JournalPurge.h"
#include "Table.h"
#include "Unit2.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

class TestJournalPurge : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void question_data();
    void question();
    void withoutPoints_data();
    void withoutPoints();
    void allInView_data();
    void allInView();
    void declinedLeavesEverything_data();
    void declinedLeavesEverything();
    void failureRemovesNothing_data();
    void failureRemovesNothing();

private:
    // Reads the keys from the database itself, so rows hidden by the table's filter are counted as
    // well.
    Keys storedKeys() const;
    // Puts the table into the state the purge reads: the clauses JournalFilter builds from the
    // boxes, with filtering switched on or off.
    void showOnly(const QString &name, const QString &group, bool filtered);
    // The returned Confirm adds every question it is asked to m_questions and answers with the
    // fixed yes. It captures this, so it must not outlive the test object.
    JournalPurge::Confirm answer(bool yes)
    {
        return [this, yes](const QString &q) {
            m_questions.append(q);
            return yes;
        };
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TDataModule2> m_data;
    QStringList m_questions;
};

void TestJournalPurge::init()
{
    // Qt Test runs init before each test function, so every test starts from a new database file.
    // The directory is kept in a member so the file lasts until cleanup.
    m_dir = std::make_unique<QTemporaryDir>();
    const QString path = m_dir->filePath(u"db1.sqlite"_s);
    const QString failure = createJournalDatabase(path, JournalFixtureRows);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    m_data = std::make_unique<TDataModule2>(path);
    m_questions.clear();
}

void TestJournalPurge::cleanup()
{
    // The data module is released before the directory, so the database is closed before its file
    // is deleted.
    m_data.reset();
    m_dir.reset();
}

Keys TestJournalPurge::storedKeys() const
{
    return storedJournalKeys(m_data->Tjurnal->database());
}

void TestJournalPurge::showOnly(const QString &name, const QString &group, bool filtered)
{
    m_data->Tjurnal->setFilterClauses(JournalFilter(name, group).clauses());
    m_data->Tjurnal->setFiltered(filtered);
}

void TestJournalPurge::question_data()
{
    // The noun follows Russian plural agreement. Here 1 and 21 take "запись", 3 and 102 take
    // "записи", and 5, 11, 14, 111 and 1000000 take "записей". So 11, 14 and 111 do not follow
    // their last digit.
    QTest::addColumn<qsizetype>("count");
    QTest::addColumn<QString>("text");
    QTest::addRow("1") << qsizetype(1) << u"Удалить 1 запись?"_s;
    QTest::addRow("3") << qsizetype(3) << u"Удалить 3 записи?"_s;
    QTest::addRow("5") << qsizetype(5) << u"Удалить 5 записей?"_s;
    QTest::addRow("11") << qsizetype(11) << u"Удалить 11 записей?"_s;
    QTest::addRow("14") << qsizetype(14) << u"Удалить 14 записей?"_s;
    QTest::addRow("21") << qsizetype(21) << u"Удалить 21 запись?"_s;
    QTest::addRow("102") << qsizetype(102) << u"Удалить 102 записи?"_s;
    QTest::addRow("111") << qsizetype(111) << u"Удалить 111 записей?"_s;
    QTest::addRow("1000000") << qsizetype(1000000) << u"Удалить 1000000 записей?"_s;
}

void TestJournalPurge::question()
{
    QFETCH(qsizetype, count);
    QFETCH(QString, text);
    QCOMPARE(JournalPurge::question(count, false), text);
    // For the points purge the question loses its final "?" through chopped(1), then gains " без
    // оценок?".
    QCOMPARE(JournalPurge::question(count, true), text.chopped(1) + u" без оценок?"_s);
}

void TestJournalPurge::withoutPoints_data()
{
    QTest::addColumn<bool>("checkBox");
    QTest::addColumn<bool>("filtered");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("question");
    QTest::addColumn<Keys>("left");
    QTest::addColumn<QString>("filterAfter");

    // Without the check box the boxes do not count, even with filtering on.
    QTest::addRow("whole journal") << false << true << u"Иванов"_s << QString() << u"Удалить 4 записи без оценок?"_s
                                   << Keys { 2, 6, 7 } << u"ocenka=0"_s;
    // With the check box, the name box narrows the purge to that pupil's rows without points. Here
    // that removes one row and leaves the table filtered by "fio='Иванов' and ocenka=0".
    QTest::addRow("check box, name") << true << true << u"Иванов"_s << QString() << u"Удалить 1 запись без оценок?"_s
                                     << Keys { 2, 3, 4, 5, 6, 7 } << u"fio='Иванов' and ocenka=0"_s;
    QTest::addRow("check box, name with a quote")
        << true << true << u"O'Brien"_s << QString() << u"Удалить 2 записи без оценок?"_s << Keys { 1, 2, 3, 6, 7 }
        << u"fio='O''Brien' and ocenka=0"_s;
    // A row without points is not one with 0 points.
    QTest::addRow("check box, group") << true << true << QString() << u"П-22"_s << u"Удалить 2 записи без оценок?"_s
                                      << Keys { 1, 2, 3, 6, 7 } << u"gruppa='П-22' and ocenka=0"_s;
    QTest::addRow("check box, name and group")
        << true << true << u"Петров"_s << u"П-21"_s << u"Удалить 1 запись без оценок?"_s << Keys { 1, 2, 4, 5, 6, 7 }
        << u"fio='Петров' and gruppa='П-21' and ocenka=0"_s;
    QTest::addRow("check box, empty boxes") << true << true << QString() << QString()
                                            << u"Удалить 4 записи без оценок?"_s << Keys { 2, 6, 7 } << u"ocenka=0"_s;
    // When nothing matches, no question is asked and nothing is removed. The table's filter is
    // still replaced by the purge condition.
    QTest::addRow("nothing to purge") << true << true << u"Сидоров"_s << QString() << QString()
                                      << Keys { 1, 2, 3, 4, 5, 6, 7 } << u"fio='Сидоров' and ocenka=0"_s;
}

void TestJournalPurge::withoutPoints()
{
    QFETCH(bool, checkBox);
    QFETCH(bool, filtered);
    QFETCH(QString, name);
    QFETCH(QString, group);
    QFETCH(QString, question);
    QFETCH(Keys, left);
    QFETCH(QString, filterAfter);

    Table &jurnal = *m_data->Tjurnal;
    showOnly(name, group, filtered);
    // With checkBox set, the boxes' clauses take part in the purge; otherwise only ocenka=0
    // counts. The result is the number of rows deleted.
    const qsizetype removed = JournalPurge::withoutPoints(jurnal, checkBox, answer(true));
    QCOMPARE(m_questions, question.isEmpty() ? QStringList() : QStringList { question });
    // The fixture holds seven rows with keys 1 to 7. For example, the whole-journal case removes
    // four rows and leaves {2, 6, 7}.
    QCOMPARE(removed, 7 - left.size());
    QCOMPARE(storedKeys(), left);
    // Every remaining row is in view, the purge condition still held.
    QVERIFY(!jurnal.filtered());
    // The row count equals the rows left only because filtering is off: every remaining row is
    // visible.
    QCOMPARE(jurnal.rowCount(), left.size());
    QCOMPARE(jurnal.filter(), filterAfter);
}

void TestJournalPurge::allInView_data()
{
    QTest::addColumn<bool>("filtered");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("question");
    QTest::addColumn<Keys>("left");
    // With filtering off the name is ignored, and all seven fixture rows are offered for deletion.
    QTest::addRow("filtering off: the whole journal") << false << u"Петров"_s << u"Удалить 7 записей?"_s << Keys {};
    QTest::addRow("filtering on: the rows in view")
        << true << u"Петров"_s << u"Удалить 2 записи?"_s << Keys { 1, 2, 4, 5, 7 };
    // A view that shows nothing gives no question and deletes nothing.
    QTest::addRow("empty view") << true << u"Никто"_s << QString() << Keys { 1, 2, 3, 4, 5, 6, 7 };
}

void TestJournalPurge::allInView()
{
    QFETCH(bool, filtered);
    QFETCH(QString, name);
    QFETCH(QString, question);
    QFETCH(Keys, left);

    Table &jurnal = *m_data->Tjurnal;
    showOnly(name, QString(), filtered);
    // Unlike withoutPoints, allInView must leave the filter text and the filtered flag exactly as
    // they were.
    const QString filterBefore = jurnal.filter();
    JournalPurge::allInView(jurnal, answer(true));
    QCOMPARE(m_questions, question.isEmpty() ? QStringList() : QStringList { question });
    QCOMPARE(storedKeys(), left);
    QCOMPARE(jurnal.filter(), filterBefore);
    QCOMPARE(jurnal.filtered(), filtered);
}

void TestJournalPurge::declinedLeavesEverything_data()
{
    QTest::addColumn<bool>("withoutPoints");
    QTest::addRow("without points") << true;
    QTest::addRow("all in view") << false;
}

void TestJournalPurge::declinedLeavesEverything()
{
    QFETCH(bool, withoutPoints);
    Table &jurnal = *m_data->Tjurnal;
    showOnly(u"O'Brien"_s, QString(), true);
    // Moves the cursor to the second visible row. After declining, the test checks that the cursor
    // was not reset to the first row.
    jurnal.next();
    const QString filterBefore = jurnal.filter();
    const qsizetype removed = withoutPoints ? JournalPurge::withoutPoints(jurnal, true, answer(false))
                                            : JournalPurge::allInView(jurnal, answer(false));
    QCOMPARE(removed, 0);
    QCOMPARE(m_questions.size(), 1);
    QCOMPARE(storedKeys(), AllJournalKeys);
    QCOMPARE(jurnal.filter(), filterBefore);
    QVERIFY(jurnal.filtered());
    QCOMPARE(jurnal.rowCount(), 2);
    // Row 1 of the view, whose topic is "Цепи", is still the current row.
    QCOMPARE(jurnal.currentRow(), 1);
    QCOMPARE(jurnal.value(u"urok"_s).toString(), u"Цепи"_s);
}

void TestJournalPurge::failureRemovesNothing_data()
{
    // Runs the same two cases as the decline test, one for each kind of purge.
    declinedLeavesEverything_data();
}

void TestJournalPurge::failureRemovesNothing()
{
    QFETCH(bool, withoutPoints);
    Table &jurnal = *m_data->Tjurnal;
    // The database refuses to delete the last of the rows the purge takes.
    QSqlQuery q(jurnal.database());
    // The trigger aborts the DELETE of the "Цепи" row. Finding every key still stored afterwards
    // shows that rows deleted earlier in the same purge were undone too.
    QVERIFY(q.exec(u"CREATE TRIGGER keep BEFORE DELETE ON jurnal WHEN old.urok = 'Цепи' "
                   "BEGIN SELECT RAISE(ABORT, 'row is kept'); END"_s));
    showOnly(u"O'Brien"_s, QString(), true);
    const QString filterBefore = jurnal.filter();
    try {
        // Either purge must throw an AppError that carries the database's message. Reaching QFAIL
        // means the purge returned normally.
        withoutPoints ? JournalPurge::withoutPoints(jurnal, true, answer(true))
                      : JournalPurge::allInView(jurnal, answer(true));
        QFAIL("the purge did not fail");
    } catch (const AppError &e) {
        QVERIFY2(e.message().contains(u"row is kept"_s), qPrintable(e.message()));
    }
    QCOMPARE(storedKeys(), AllJournalKeys);
    // The view is restored as well: the same two rows, the same filter text, and filtering still
    // on.
    QCOMPARE(jurnal.rowCount(), 2);
    QCOMPARE(jurnal.filter(), filterBefore);
    QVERIFY(jurnal.filtered());
}

QTEST_GUILESS_MAIN(TestJournalPurge)
#include "tst_journalpurge.moc"
