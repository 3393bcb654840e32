#include "DemoCourse.h"
#include "AnswerRecord.h"
#include "ChartPixels.h"
#include "Messages.h"
#include "ResultTableModel.h"
#include "ResultsFixture.h"
#include "Resources.h"
#include "ResultsTab.h"
#include "Table.h"
#include "Unit13.h"
#include "Unit2.h"
#include "Unit4.h"
#include "Unit5.h"
#include "testing/KeyFixtures.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDir>
#include <QLineSeries>
#include <QProcess>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString Group = u"ЭМ-21"_s;
// The question the scripted class always answers wrongly.
constexpr int Missed = 7;

} // namespace

// A class takes the demonstration course's test through the test and result
// windows; the teacher reads the outcome on the results tab.
class TestResultsScenario : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void scriptedClass();
    void refusedWriteLeavesNoAnswers_data();
    void refusedWriteLeavesNoAnswers();

private:
    // One run by this student: every question answered right except those
    // numbered `missed`, which get the letter after the right one; with
    // `answer` false nothing is answered. Gives how often `missed` was drawn.
    int takeTest(const QString &name, bool answer, int missed = Missed);
    qint64 count(const QString &sql) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_oldDir;
    QString m_testTopic;
    std::unique_ptr<TDataModule2> m_data;
    std::unique_ptr<TForm13> m_test;
    std::unique_ptr<TForm5> m_result;
    std::unique_ptr<TForm4> m_editor;
    RecordingMessages m_messages;
    QString m_name;
};

void TestResultsScenario::init()
{
#ifndef MAKE_DEMO_COURSE
    QSKIP("the demonstration course tool is not part of this build");
#else
    m_messages.clear();
    Messages::setInstance(&m_messages);
    m_oldDir = QDir::currentPath();
    m_dir = std::make_unique<QTemporaryDir>();
    const QString course = m_dir->filePath(u"course"_s);
    const QString failure = makeDemoCourse(course, QByteArray("1"));
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QDir::setCurrent(course);
    AppDir::set(course);

    m_data = std::make_unique<TDataModule2>();
    DataModule2 = m_data.get();
    m_test = std::make_unique<TForm13>();
    m_result = std::make_unique<TForm5>();
    m_result->setStudentIdentity([this] { return m_name; }, [] { return Group; });
    m_editor = std::make_unique<TForm4>();
    m_editor->bindTables(m_data->Turok, m_data->Tjurnal);

    QSqlQuery query(m_data->Tjurnal->database());
    QVERIFY(query.exec(u"SELECT urok FROM urok WHERE test IS NOT NULL AND test <> '' ORDER BY id LIMIT 1"_s));
    QVERIFY2(query.next(), "the demonstration course has a topic with a test");
    m_testTopic = query.value(0).toString();
#endif
}

void TestResultsScenario::cleanup()
{
    m_editor.reset();
    m_result.reset();
    m_test.reset();
    DataModule2 = nullptr;
    m_data.reset();
    if (!m_oldDir.isEmpty()) {
        QDir::setCurrent(m_oldDir);
    }
    m_dir.reset();
    Messages::setInstance(nullptr);
}

qint64 TestResultsScenario::count(const QString &sql) const
{
    QSqlQuery query(m_data->Tjurnal->database());
    if (!query.exec(sql) || !query.next()) {
        return -1;
    }
    return query.value(0).toLongLong();
}

int TestResultsScenario::takeTest(const QString &name, bool answer, int missed)
{
    m_name = name;
    if (!m_data->Turok->locate(u"urok"_s, m_testTopic)) {
        return -1;
    }
    m_test->openForCurrentTopic();
    m_test->BitBtn41->click();
    TestRun &run = m_test->run();
    int drawn = 0;
    for (int k = 1; answer && k <= run.drawnCount(); ++k) {
        m_test->numberButtons[k - 1]->click();
        const TestSlot &slot = run.slot(k);
        drawn += slot.Question == missed ? 1 : 0;
        const AnswerCode chosen = slot.Question == missed ? wrongFor(slot.Correct) : slot.Correct;
        m_test->answerButtons[chosen - 1]->click();
    }
    m_test->BitBtn42->click();
    m_result->Button1->click();
    return drawn;
}

void TestResultsScenario::scriptedClass()
{
    const qint64 sampleRows = count(u"SELECT COUNT(*) FROM jurnal"_s);
    QVERIFY(sampleRows > 0);
    // Runs until the missed question has come up at least three times; the
    // draw is random, so how many runs that takes varies.
    int runs = 0;
    int missedDrawn = 0;
    while (runs < 4 || missedDrawn < 3) {
        QVERIFY(runs < 60);
        const int drawn = takeTest(u"Ученик %1"_s.arg(runs % 5 + 1), true);
        QVERIFY(drawn >= 0);
        missedDrawn += drawn;
        ++runs;
    }
    QVERIFY2(m_messages.errors.isEmpty(), qPrintable(m_messages.errors.join(u'\n')));
    QCOMPARE(count(u"SELECT COUNT(*) FROM jurnal"_s), sampleRows + runs);
    QCOMPARE(count(u"SELECT COUNT(DISTINCT jurnal) FROM otvety"_s), runs);

    ResultsTab &tab = *m_editor->ResultsSheet;
    m_editor->PageControl1->setCurrentWidget(&tab);
    m_editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_editor.get()));

    // The question the class got wrong is the one with the fewest right
    // answers, its wrong letter the one they chose, flagged as a likely key error.
    tab.pages->setCurrentWidget(tab.questionsView);
    const ResultTableModel &questions = *tab.questionsModel;
    int worst = -1;
    for (int i = 0; i < questions.rowCount(); ++i) {
        if (worst < 0 || questions.row(i).value(3).toDouble() < questions.row(worst).value(3).toDouble()) {
            worst = i;
        }
    }
    QVERIFY(worst >= 0);
    const ResultRow missed = questions.row(worst);
    QCOMPARE(missed.value(1).toLongLong(), Missed);
    QCOMPARE(missed.value(2).toLongLong(), qint64(missedDrawn));
    QCOMPARE(missed.value(5).toString(), u"да"_s);
    QSqlQuery key(m_data->Tjurnal->database());
    QVERIFY(key.exec(u"SELECT verno FROM otvety WHERE vopros = 7 LIMIT 1"_s) && key.next());
    const int correct = key.value(0).toString().at(0).unicode() - u'A' + 1;
    QCOMPARE(missed.value(4).toString(), AnswerRecord::letter(wrongFor(AnswerCode(correct))));
    QString opened;
    tab.setPageOpener([&](const QString &path) { opened = path; });
    Q_EMIT tab.questionsView->activated(questions.index(worst, 0));
    QCOMPARE(QFileInfo(opened).fileName(), u"7.htm"_s);
    QVERIFY(QFileInfo(opened).isFile());

    takeTest(u"Нулёв"_s, false); // a 0 % result
    QVERIFY2(m_messages.errors.isEmpty(), qPrintable(m_messages.errors.join(u'\n')));
    tab.pages->setCurrentWidget(tab.studentsView);
    tab.refresh();
    // The sample journal and the class together, one row per student.
    QCOMPARE(
        tab.studentsModel->rowCount(), count(u"SELECT COUNT(*) FROM (SELECT DISTINCT fio, gruppa FROM jurnal) s"_s));
    tab.pages->setCurrentWidget(tab.topicsView);
    QVERIFY(tab.topicsModel->rowCount() > 1);
    tab.pages->setCurrentWidget(tab.studentsView);

    tab.groupBox->setCurrentIndex(tab.groupBox->findText(Group));
    QCOMPARE(tab.studentsModel->rowCount(), qMin(runs, 5) + 1);
    const ResultRow zero = tab.studentsModel->row(0); // "Нулёв" sorts first
    QCOMPARE(zero.value(0).toString(), u"Нулёв"_s);
    // Told apart from a visit by its answers: a test, with 0 points and mark 0.
    QCOMPARE(dumpRow(zero.mid(1, 7)), u"ЭМ-21 | 1 | 1 | 0 | 0 | 0.0 | 0"_s);

    // Both charts drawn: a student's points over the mark zones, and the group's marks.
    tab.studentBox->setCurrentIndex(tab.studentBox->findText(u"Ученик 1"_s));
    tab.pages->setCurrentWidget(tab.pointsView);
    QTest::qWait(50);
    const QImage points = tab.pointsView->grab().toImage();
    QVERIFY(pixelsNear(points, ResultsCharts::pointsColour()) > 20);
    QVERIFY(pixelsNear(points, zoneColour(5), 6) > 500);
    tab.studentBox->setCurrentIndex(0);
    tab.pages->setCurrentWidget(tab.marksView);
    QTest::qWait(50);
    const QImage marks = tab.marksView->grab().toImage();
    QVERIFY2(pixelsNear(marks, ResultsCharts::markColour(5), 4) > 300, "the strong runs' bar");
    QVERIFY2(pixelsNear(marks, ResultsCharts::markColour(0), 4) > 100, "the 0 % run's bar");
}

void TestResultsScenario::refusedWriteLeavesNoAnswers_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::addRow("the result row refused")
        << u"CREATE TRIGGER refuse BEFORE INSERT ON jurnal BEGIN SELECT RAISE(ABORT, 'отказано'); END"_s;
    QTest::addRow("an answer refused halfway") << u"CREATE TRIGGER refuse BEFORE INSERT ON otvety WHEN NEW.slot = 20 "
                                                  "BEGIN SELECT RAISE(ABORT, 'отказано'); END"_s;
}

// The result and its answers are written together or not at all.
void TestResultsScenario::refusedWriteLeavesNoAnswers()
{
    QFETCH(QString, trigger);
    QSqlDatabase db = m_data->Tjurnal->database();
    AnswerRecord::ensureTable(db);
    QSqlQuery query(db);
    QVERIFY2(query.exec(trigger), qPrintable(query.lastError().text()));
    const qint64 rows = count(u"SELECT COUNT(*) FROM jurnal"_s);
    const int inView = m_data->Tjurnal->rowCount();

    takeTest(u"Ученик 1"_s, true);
    QCOMPARE(m_messages.errors.size(), 1);
    QVERIFY2(m_messages.errors.first().contains(u"отказано"_s), qPrintable(m_messages.errors.first()));
    QCOMPARE(count(u"SELECT COUNT(*) FROM jurnal"_s), rows);
    QCOMPARE(count(u"SELECT COUNT(*) FROM otvety"_s), 0);
    QCOMPARE(m_data->Tjurnal->rowCount(), inView);
    QVERIFY(!m_data->Tjurnal->isEditing());

    // Once the database accepts again, the same result is recorded whole.
    QVERIFY(query.exec(u"DROP TRIGGER refuse"_s));
    m_result->Button1->click();
    QCOMPARE(count(u"SELECT COUNT(*) FROM jurnal"_s), rows + 1);
    QCOMPARE(count(u"SELECT COUNT(*) FROM otvety"_s), m_test->run().drawnCount());
}

QTEST_MAIN(TestResultsScenario)
#include "tst_resultsscenario.moc"
