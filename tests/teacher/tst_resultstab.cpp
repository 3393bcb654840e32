/*
 * Drives the results tab of the editor form TForm4 over a small SQLite journal built in a
 * temporary folder, and checks its filters, tables, charts, exports and question pages. init
 * builds the database from the fixture rows and topics, adds the zero-result answers, binds the
 * form to the TDataModule2 tables and refreshes the tab. cleanup drops the form before the data
 * module. Errors are collected in m_messages, and every file dialog gets m_chosenFile back, so a
 * test sets that field before pressing a save or export control. The last test repeats the filters
 * over a PostgreSQL course and compares each page with the SQLite tab.
 */
#include "AnswerRecord.h"
#include "ChartPixels.h"
#include "CourseDatabase.h"
#include "CourseSettings.h"
#include "FileDialogs.h"
#include "MarkBands.h"
#include "Messages.h"
#include "PgTestServer.h"
#include "TestCourse.h"
#include "ResultTableModel.h"
#include "Resources.h"
#include "ResultsCharts.h"
#include "ResultsFixture.h"
#include "ResultsTab.h"
#include "Table.h"
#include "Unit2.h"
#include "Unit4.h"

#include <QAction>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QLineSeries>
#include <QMenu>
#include <QPrinter>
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

// Collects the box's item texts in order, so a test can compare the whole list of choices at once.
QStringList items(const QComboBox *box)
{
    QStringList list;
    for (int i = 0; i < box->count(); ++i) {
        list << box->itemText(i);
    }
    return list;
}

// Renders every row of the model through dumpRow, one string per row, so a table's contents
// compare as a plain list.
QStringList rows(const ResultTableModel *model)
{
    QStringList list;
    for (int i = 0; i < model->rowCount(); ++i) {
        list << dumpRow(model->row(i));
    }
    return list;
}

} // namespace

class TestResultsTab : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void besideTheDesignedTabs();
    void filtersDriveTheTables();
    void studentChart();
    void marksChart();
    void exportsFromTheButton_data();
    void exportsFromTheButton();
    void journalExportFollowsTheJournalTab();
    void chartSavedAndPrinted();
    void questionOpensItsPage();
    void oldJournalGetsItsIndexes();
    void serverCourseShowsTheSame();

private:
    // Selects an item by its exact text. A missing item fails with that text as the message. The
    // check returns only from this helper, so the calling test goes on after it.
    void choose(QComboBox *box, const QString &text)
    {
        const int index = box->findText(text);
        QVERIFY2(index >= 0, qPrintable(text));
        box->setCurrentIndex(index);
    }

    // Holds the database and every exported or saved file, and is also set as AppDir.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TDataModule2> m_data;
    std::unique_ptr<TForm4> m_form;
    // Points into m_form, so it is valid only between init and cleanup.
    ResultsTab *m_tab = nullptr;
    RecordingMessages m_messages;
    // The path the chooser installed in init hands back for every request; it is empty until a
    // test sets it.
    QString m_chosenFile;
};

void TestResultsTab::init()
{
    // The sink is installed before anything is built, so errors raised while the form and data
    // load are recorded too.
    Messages::setInstance(&m_messages);
    m_messages.clear();
    m_dir = std::make_unique<QTemporaryDir>();
    // Paths the tab resolves against the program folder land in the temporary folder;
    // questionOpensItsPage relies on this for its tests/om page.
    AppDir::set(m_dir->path());
    const QString path = m_dir->filePath(u"db1.sqlite"_s);
    // An empty returned text means the database was created.
    const QString failure = createJournalDatabase(path, ResultsFixtureRows);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    m_data = std::make_unique<TDataModule2>(path);
    QSqlDatabase db = m_data->Tjurnal->database();
    QSqlQuery topics(db);
    QVERIFY(topics.exec(ResultsFixtureTopics));
    addZeroResultAnswers(db);
    m_form = std::make_unique<TForm4>();
    // Binding comes before refresh, so the filters and the students table are already filled when
    // each test starts.
    m_form->bindTables(m_data->Turok, m_data->Tjurnal);
    m_tab = m_form->ResultsSheet;
    // A fixed size keeps the chart grabs repeatable, and the server test copies this size.
    m_tab->resize(769, 570);
    m_tab->refresh();
    FileDialogs::setChooser([this](const FileDialogs::Request &) { return m_chosenFile; });
}

void TestResultsTab::cleanup()
{
    // The chooser that captures this is cleared first, and the form goes before the data module
    // whose tables it was bound to.
    FileDialogs::setChooser({});
    m_form.reset();
    m_data.reset();
    Messages::setInstance(nullptr);
}

void TestResultsTab::besideTheDesignedTabs()
{
    // The results tab sits at index 2 of the page control, while the journal sheet TabSheet6
    // remains the page shown first.
    QTabWidget *tabs = m_form->PageControl1;
    QCOMPARE(tabs->currentWidget(), m_form->TabSheet6);
    QCOMPARE(tabs->widget(2), m_tab);
}

void TestResultsTab::filtersDriveTheTables()
{
    // With the all-groups entry chosen, all four students show.
    QCOMPARE(items(m_tab->groupBox), (QStringList { u"(все)"_s, u"ЭМ-11"_s, u"ЭМ-12"_s }));
    QCOMPARE(m_tab->studentsModel->rowCount(), 4);
    choose(m_tab->groupBox, u"ЭМ-11"_s);
    // The student list follows the group.
    QCOMPARE(items(m_tab->studentBox), (QStringList { u"(все)"_s, u"Иванов"_s, u"Петров"_s, u"Сидорова"_s }));
    // Each page is computed when it shows.
    QCOMPARE(m_tab->topicsModel->rowCount(), 0);
    m_tab->pages->setCurrentWidget(m_tab->topicsView);
    // Each row reads: topic, students who opened it, tests, average score, and who never opened
    // it. A topic without tests shows a dash for its average.
    QCOMPARE(rows(m_tab->topicsModel),
        (QStringList { u"Закон Ома | 2 | 4 | 50.5 | Сидорова"_s,
            u"Конденсаторы | 0 | 0 | - | Иванов, Петров, Сидорова"_s, u"Мощность | 2 | 0 | - | Петров"_s }));
    m_tab->pages->setCurrentWidget(m_tab->studentsView);
    // The end date filters only once its check box is on; checking the box after the date is set
    // must recompute the table, leaving two students.
    m_tab->toDate->setDate(QDate(2026, 3, 2));
    m_tab->toCheck->setChecked(true);
    QCOMPARE(rows(m_tab->studentsModel),
        (QStringList { u"Иванов | ЭМ-11 | 1 | 1 | 40 | 40 | 40.0 | 2 | 2026-03-01"_s,
            u"Петров | ЭМ-11 | 1 | 1 | 0 | 0 | 0.0 | 0 | 2026-03-02"_s }));
    // Unchecking brings back the full range, so the next table is filtered by topic only. Students
    // with no tests in that topic show dashes for their scores.
    m_tab->toCheck->setChecked(false);
    choose(m_tab->topicBox, u"Мощность"_s);
    QCOMPARE(rows(m_tab->studentsModel),
        (QStringList { u"Иванов | ЭМ-11 | 1 | 0 | - | - | - | - | 2026-03-05"_s,
            u"Сидорова | ЭМ-11 | 1 | 0 | - | - | - | - | 2026-03-03"_s }));
    // A row written elsewhere shows at the next refresh, the choices kept.
    QSqlQuery query(m_data->Tjurnal->database());
    QVERIFY(query.exec(u"INSERT INTO jurnal (urok, data, ocenka, fio, gruppa) "
                       "VALUES ('Мощность', '2026-03-06', 0, 'Орлова', 'ЭМ-11')"_s));
    // refresh must keep the chosen group and topic, so the new row for Орлова gives three rows
    // instead of a reset to all groups.
    m_tab->refresh();
    QCOMPARE(m_tab->groupBox->currentText(), u"ЭМ-11"_s);
    QCOMPARE(m_tab->topicBox->currentText(), u"Мощность"_s);
    QCOMPARE(m_tab->studentsModel->rowCount(), 3);
}

void TestResultsTab::studentChart()
{
    choose(m_tab->groupBox, u"ЭМ-11"_s);
    choose(m_tab->studentBox, u"Иванов"_s);
    m_tab->pages->setCurrentWidget(m_tab->pointsView);
    QChart *chart = m_tab->pointsView->chart();
    QCOMPARE(chart->title(), u"Баллы учащегося: Иванов"_s);
    QLineSeries *line = nullptr;
    // The line is picked out of the chart's series by its name.
    for (QAbstractSeries *s : chart->series()) {
        if (s->name() == u"баллы"_s) {
            line = qobject_cast<QLineSeries *>(s);
        }
    }
    QVERIFY(line);
    QStringList ys;
    for (const QPointF &p : line->points()) {
        ys << QString::number(p.y());
    }
    QCOMPARE(ys, (QStringList { u"40"_s, u"92"_s, u"70"_s }));
    // The points move on in time, the two of one day side by side.
    QVERIFY(line->at(0).x() < line->at(1).x() && line->at(1).x() < line->at(2).x());

    // A fixed view size gives the pixel thresholds below a meaning; grab renders the widget into
    // an image without showing it.
    m_tab->pointsView->resize(700, 450);
    const QImage shot = m_tab->pointsView->grab().toImage();
    QVERIFY2(pixelsNear(shot, ResultsCharts::pointsColour()) > 100, "the line of points is drawn");
    // Each of the six mark bands, 0 to 5, must cover over 500 pixels of its colour within a
    // tolerance of 6.
    for (int mark = 0; mark <= 5; ++mark) {
        QVERIFY2(pixelsNear(shot, zoneColour(mark), 6) > 500, qPrintable(u"the zone of mark %1 is drawn"_s.arg(mark)));
    }
}

void TestResultsTab::marksChart()
{
    choose(m_tab->groupBox, u"ЭМ-11"_s);
    m_tab->pages->setCurrentWidget(m_tab->marksView);
    m_tab->marksView->resize(700, 450);
    const QImage shot = m_tab->marksView->grab().toImage();
    // Закон Ома has tests with marks 0, 2, 4 and 5 in the group; none with 1 or 3.
    for (int mark : { 0, 2, 4, 5 }) {
        QVERIFY2(pixelsNear(shot, ResultsCharts::markColour(mark), 4) > 300, qPrintable(u"bar of mark %1"_s.arg(mark)));
    }
    // The legend's marker is all a missing mark may show.
    for (int mark : { 1, 3 }) {
        QVERIFY2(
            pixelsNear(shot, ResultsCharts::markColour(mark), 4) < 300, qPrintable(u"no bar of mark %1"_s.arg(mark)));
    }
}

void TestResultsTab::exportsFromTheButton_data()
{
    // Each row names an export menu action by its index, the file name to write, and the text the
    // file must start with once its first three bytes are dropped.
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("firstLines");
    QTest::addRow("journal") << 0 << u"j.csv"_s
                             << u"ФИО  учащихся;Учебная группа;Тема занятия;Баллы;Дата занятия\r\n"
                                "Иванов;ЭМ-11;Закон Ома;0;01.03.2026\r\n"_s;
    // Averages use a decimal comma, as in 67,3.
    QTest::addRow("students of the chosen group")
        << 1 << u"s.csv"_s
        << u"ФИО;Группа;Тем открыто;Тестов;Последний балл;Лучший балл;Средний балл;Оценка за последний тест;Последнее "
           "занятие\r\nИванов;ЭМ-11;2;3;70;92;67,3;4;05.03.2026\r\n"_s;
    QTest::addRow("topics") << 2 << u"t.csv"_s
                            << u"Тема;Учащихся открывало;Тестов;Средний балл;Не открывали\r\n"
                               "Закон Ома;2;4;50,5;Сидорова\r\n"_s;
    // The test folder is written with backslashes and a trailing separator.
    QTest::addRow("questions")
        << 3 << u"q.csv"_s
        << u"Папка теста;Вопрос;Выпадал;Верно, %;Частый неверный ответ;Возможна ошибка в ключе\r\n"
           "tests\\om\\;1;1;0,0;A;\r\n"_s;
}

void TestResultsTab::exportsFromTheButton()
{
    QFETCH(int, action);
    QFETCH(QString, name);
    QFETCH(QString, firstLines);
    // Every row runs with ЭМ-11 chosen. The journal row follows the journal tab instead, as
    // journalExportFollowsTheJournalTab shows.
    choose(m_tab->groupBox, u"ЭМ-11"_s);
    m_chosenFile = m_dir->filePath(name);
    // Actions are taken by their position in the button's menu, so the menu order is part of what
    // this checks.
    m_tab->exportButton->menu()->actions().at(action)->trigger();
    QVERIFY2(m_messages.errors.isEmpty(), qPrintable(m_messages.errors.join(u'\n')));
    QFile file(m_chosenFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The first three bytes are skipped before decoding, and only the start of the file is
    // compared.
    const QString text = QString::fromUtf8(file.readAll().mid(3));
    QVERIFY2(text.startsWith(firstLines), qPrintable(text.left(400)));
}

void TestResultsTab::journalExportFollowsTheJournalTab()
{
    // With the journal tab's filter on and a name typed, the journal table narrows to Петров's two
    // rows, and the export writes those same rows.
    m_form->CheckBox1->setChecked(true);
    m_form->Edit1->setText(u"Петров"_s);
    QCOMPARE(m_data->Tjurnal->rowCount(), 2);
    m_chosenFile = m_dir->filePath(u"j.csv"_s);
    QCOMPARE(m_tab->exportTo(ResultsExport::Kind::Journal, m_chosenFile), 2);
    // Filtering off: the whole journal, whatever the boxes hold.
    m_form->CheckBox1->setChecked(false);
    // exportTo returns the number of rows written: nine here, the whole journal.
    QCOMPARE(m_tab->exportTo(ResultsExport::Kind::Journal, m_chosenFile), 9);
}

void TestResultsTab::chartSavedAndPrinted()
{
    // The save button is enabled only on a chart page: off on the students table, on for the
    // points chart.
    choose(m_tab->studentBox, u"Иванов"_s);
    m_tab->pages->setCurrentWidget(m_tab->studentsView);
    QVERIFY(!m_tab->saveChartButton->isEnabled());
    m_tab->pages->setCurrentWidget(m_tab->pointsView);
    QVERIFY(m_tab->saveChartButton->isEnabled());
    m_chosenFile = m_dir->filePath(u"chart.png"_s);
    m_tab->saveChartButton->click();
    QVERIFY2(m_messages.errors.isEmpty(), qPrintable(m_messages.errors.join(u'\n')));
    const QImage saved(m_chosenFile);
    // The saved image has the view's size in device pixels, so the comparison also holds on
    // high-DPI screens.
    QCOMPARE(saved.size(), m_tab->pointsView->size() * m_tab->pointsView->devicePixelRatio());
    QVERIFY(pixelsNear(saved, ResultsCharts::pointsColour()) > 100);

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = m_dir->filePath(u"chart.pdf"_s);
    printer.setOutputFileName(pdf);
    // printChart draws into the PDF printer. A file over 5000 bytes is taken to mean the chart is
    // on the page, not an empty one.
    m_tab->printChart(printer);
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("%PDF"));
    QVERIFY2(bytes.size() > 5000, "the chart is on the page");
}

void TestResultsTab::questionOpensItsPage()
{
    // Only the first question's page is created under the program folder; no other page exists.
    QVERIFY(QDir(m_dir->path()).mkpath(u"tests/om"_s));
    QFile page(m_dir->filePath(u"tests/om/1.htm"_s));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.close();
    QString opened;
    // The opener is replaced, so the path is recorded and nothing is launched.
    m_tab->setPageOpener([&](const QString &path) { opened = path; });
    m_tab->pages->setCurrentWidget(m_tab->questionsView);
    QCOMPARE(m_tab->questionsModel->rowCount(), 40);
    const QModelIndex first = m_tab->questionsModel->index(0, 1);
    // Emitting activated directly has the same effect as the user activating the cell in column 1.
    Q_EMIT m_tab->questionsView->activated(first);
    // Canonical paths compare equal even if the temporary folder path goes through a symbolic
    // link.
    QCOMPARE(QFileInfo(opened).canonicalFilePath(), QFileInfo(page.fileName()).canonicalFilePath());
    // A question whose page is missing says so.
    Q_EMIT m_tab->questionsView->activated(m_tab->questionsModel->index(1, 1));
    QCOMPARE(m_messages.errors.size(), 1);
    QVERIFY(m_messages.errors.first().startsWith(u"Страница вопроса не найдена"_s));
}

void TestResultsTab::oldJournalGetsItsIndexes()
{
    // A journal made before the results view, as old and imported courses
    // are, is given its indexes when the tab first shows.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"db1.sqlite"_s);
    QVERIFY(createJournalDatabase(path, ResultsFixtureRows).isEmpty());
    TDataModule2 data(path);
    QSqlDatabase db = data.Tjurnal->database();
    addZeroResultAnswers(db);
    // Both indexes must be absent before the tab first refreshes; the checks below confirm this.
    QSqlQuery(db).exec(u"DROP INDEX otvety_voprosy"_s);
    QVERIFY(!CourseDatabase::hasResultIndex(db));
    QVERIFY(!AnswerRecord::hasQuestionIndex(db));
    TForm4 form;
    form.bindTables(data.Turok, data.Tjurnal);
    // The first refresh creates both indexes and still fills the students table without errors.
    form.ResultsSheet->refresh();
    QVERIFY(CourseDatabase::hasResultIndex(db));
    QVERIFY(AnswerRecord::hasQuestionIndex(db));
    QCOMPARE(form.ResultsSheet->studentsModel->rowCount(), 4);
    QVERIFY2(m_messages.errors.isEmpty(), qPrintable(m_messages.errors.join(u'\n')));
}

// The same class on a course database on a server: every page of the tab
// shows what it shows over the course file.
void TestResultsTab::serverCourseShowsTheSame()
{
    PgTestServer server;
    KORVENT_REQUIRE_PG(server);
    TestCourse course(TestBackend::Postgres, &server);
    QVERIFY2(course.error().isEmpty(), qPrintable(course.error()));
    // The server course is loaded with the same rows and topics as the file, and the answers go in
    // through the admin connection.
    QVERIFY(course.exec(ResultsFixtureRows) && course.exec(ResultsFixtureTopics));
    QSqlDatabase admin = course.admin();
    addZeroResultAnswers(admin);
    TDataModule2 data(course.databasePath());
    TForm4 form;
    form.bindTables(data.Turok, data.Tjurnal);
    ResultsTab *tab = form.ResultsSheet;
    tab->resize(m_tab->size());
    tab->refresh();
    QVERIFY(CourseDatabase::hasResultIndex(data.Tjurnal->database()));
    QCOMPARE(items(tab->groupBox), items(m_tab->groupBox));

    // There are three filter states: everything, one group, and one group with one student. An
    // empty string leaves the box at its first entry.
    const struct {
        const char *group;
        const char *student;
    } filters[] { { "", "" }, { "ЭМ-11", "" }, { "ЭМ-11", "Иванов" } };
    for (const auto &f : filters) {
        for (ResultsTab *t : { m_tab, tab }) {
            // The group is reset to index 0 first, so any student chosen in the previous round is
            // cleared with it.
            t->groupBox->setCurrentIndex(0);
            if (*f.group) {
                choose(t->groupBox, QString::fromUtf8(f.group));
            }
            if (*f.student) {
                choose(t->studentBox, QString::fromUtf8(f.student));
            }
        }
        QCOMPARE(items(tab->studentBox), items(m_tab->studentBox));
        // Each page is shown once on both tabs so that its model is computed; the server tab takes
        // the same page index as the file tab.
        for (QWidget *page : { m_tab->studentsView, m_tab->topicsView, m_tab->questionsView }) {
            m_tab->pages->setCurrentWidget(page);
            tab->pages->setCurrentIndex(m_tab->pages->currentIndex());
        }
        QCOMPARE(rows(tab->studentsModel), rows(m_tab->studentsModel));
        QCOMPARE(rows(tab->topicsModel), rows(m_tab->topicsModel));
        QCOMPARE(rows(tab->questionsModel), rows(m_tab->questionsModel));
        // Only Петров's run has answers.
        QVERIFY(*f.student || tab->questionsModel->rowCount() > 0);
        for (QChartView *view : { m_tab->pointsView, m_tab->marksView }) {
            m_tab->pages->setCurrentWidget(view);
            tab->pages->setCurrentIndex(m_tab->pages->currentIndex());
        }
        // The charts are compared by title and by number of series.
        for (const auto &[mine, theirs] :
            { std::pair { tab->pointsView, m_tab->pointsView }, std::pair { tab->marksView, m_tab->marksView } }) {
            QCOMPARE(mine->chart()->title(), theirs->chart()->title());
            QCOMPARE(mine->chart()->series().size(), theirs->chart()->series().size());
        }
        // The marks chart must hold at least one series in every filter state.
        QVERIFY(!tab->marksView->chart()->series().isEmpty());
    }
    QVERIFY2(m_messages.errors.isEmpty(), qPrintable(m_messages.errors.join(u'\n')));
}

QTEST_MAIN(TestResultsTab)
#include "tst_resultstab.moc"
