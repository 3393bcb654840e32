/*
 * Tests Table and TableModel. Table is the row cursor that TDataModule2 exposes as Turok, Tjurnal
 * and Tpas, and TableModel shows a Table to Qt views. A Table has a current row and a state of
 * Browse, Edit or Insert. edit or insert starts a pending change and setValue fills it. post,
 * first, locate and setFiltered write a pending change before they move, while cancel, and any
 * move after an untouched insert, drop it. A filter of field='value' clauses joined by and narrows
 * the rows in view once setFiltered is on. Each test builds a fresh Course, fills it with SQL,
 * opens a TDataModule2 and often reopens it to see what reached the file.
 */
#include "AppError.h"
#include "CourseDatabase.h"
#include "Table.h"
#include "TableModel.h"
#include "Unit2.h"

#include <QAbstractItemModelTester>
#include <QDate>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A course database with a few topics and journal rows, rebuilt per test.
class Course {
public:
    // The setup connection stays registered for the object's lifetime so exec can fetch it by
    // name. The tables come from CourseDatabase::createSchema and start empty.
    Course()
    {
        path = dir.filePath(u"db1.sqlite"_s);
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"setup"_s);
        db.setDatabaseName(path);
        db.open();
        CourseDatabase::createSchema(db);
    }
    // Removing the setup name here lets the next test's Course register it again.
    ~Course() { QSqlDatabase::removeDatabase(u"setup"_s); }

    void exec(const QString &sql)
    {
        QSqlDatabase db = QSqlDatabase::database(u"setup"_s);
        QSqlQuery q(db);
        // A failed statement fails the test with its own SQL as the message.
        QVERIFY2(q.exec(sql), qPrintable(sql));
    }

    // Each call opens a new TDataModule2 on the file. Resetting the old one first means the new
    // one reads only what was written to disk.
    std::unique_ptr<TDataModule2> open() { return std::make_unique<TDataModule2>(path); }

    QTemporaryDir dir;
    QString path;
};

// Returns the message of an AppError thrown by f, or an empty string if f throws nothing. Other
// exception types are not caught.
QString errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const AppError &e) {
        return e.message();
    }
    return {};
}

// Collects the field's text for every row in view, in view order, using the field's column index.
QStringList column(Table &t, const QString &field)
{
    QStringList values;
    const int index = t.fieldIndex(field);
    for (int r = 0; r < t.rowCount(); ++r) {
        values.append(t.valueAt(r, index).toString());
    }
    return values;
}

} // namespace

class TestTable : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void stateRules_data();
    void stateRules();
    void openStandsOnFirstRowInBrowse();
    void valuesKeepNullEmptyTextAndDates();
    void postedRowGetsKeyAndStaysCurrent();
    void locate();
    void locateCompletesPendingChange();
    void editAndDeleteOnEmptyTable();
    void deleteMakesNextOrPreviousCurrent();
    void deleteWhileInsertingDropsNewRowOnly();
    void filter_data();
    void filter();
    void postedRowMeetsTheViewsFilter_data();
    void postedRowMeetsTheViewsFilter();
    void filterSettingRules();
    void filteredViewEditDeleteAndEof();
    void filterTextRoundTrip_data();
    void filterTextRoundTrip();
    void badFilterFails();
    void removeAllInViewIsOneTransaction();
    void startupFailures_data();
    void startupFailures();
    void modelFollowsTable();
    void changesSurviveReopen();
};

void TestTable::stateRules_data()
{
    QTest::addColumn<QString>("setup"); // how the table is prepared
    QTest::addColumn<QString>("action"); // the operation tried
    QTest::addColumn<QString>("error"); // expected message, empty for none
    QTest::addColumn<Table::State>("after");

    // The setup prefix edit or insert puts the table into that state first. A setup ending in
    // assigned also sets htm, so first and locate have a pending change to post. Errors are the
    // exact AppError texts.
    QTest::addRow("write in browse") << ""
                                     << "write"
                                     << "Dataset not in edit or insert mode" << Table::State::Browse;
    QTest::addRow("post in browse") << ""
                                    << "post"
                                    << "Dataset not in edit or insert mode" << Table::State::Browse;
    QTest::addRow("edit then write") << "edit"
                                     << "write"
                                     << "" << Table::State::Edit;
    QTest::addRow("insert then write") << "insert"
                                       << "write"
                                       << "" << Table::State::Insert;
    QTest::addRow("edit then post") << "edit"
                                    << "post"
                                    << "" << Table::State::Browse;
    QTest::addRow("insert then post") << "insert"
                                      << "post"
                                      << "" << Table::State::Browse;
    QTest::addRow("edit in edit does nothing") << "edit"
                                               << "edit"
                                               << "" << Table::State::Edit;
    QTest::addRow("edit in insert does nothing") << "insert"
                                                 << "edit"
                                                 << "" << Table::State::Insert;
    // An unknown field throws but leaves the table in Edit; reading an unknown field in Browse
    // throws in the same way.
    QTest::addRow("unknown field") << "edit"
                                   << "write-unknown"
                                   << "Field 'nosuch' not found" << Table::State::Edit;
    QTest::addRow("read unknown field") << ""
                                        << "read-unknown"
                                        << "Field 'nosuch' not found" << Table::State::Browse;
    QTest::addRow("cancel edit") << "edit"
                                 << "cancel"
                                 << "" << Table::State::Browse;
    // Moving to the first row posts the assigned insert, so the table ends in Browse.
    QTest::addRow("first posts") << "insert-assigned"
                                 << "first"
                                 << "" << Table::State::Browse;
    QTest::addRow("locate posts") << "edit-assigned"
                                  << "locate"
                                  << "" << Table::State::Browse;
}

void TestTable::stateRules()
{
    QFETCH(QString, setup);
    QFETCH(QString, action);
    QFETCH(QString, error);
    QFETCH(Table::State, after);

    Course course;
    // The single row gives edit something to change and gives locate a match.
    course.exec(u"INSERT INTO urok (urok) VALUES ('Первая')"_s);
    auto dm = course.open();
    Table &t = *dm->Turok;
    if (setup.startsWith(u"edit"_s)) {
        t.edit();
    } else if (setup.startsWith(u"insert"_s)) {
        t.insert();
    }
    if (setup.endsWith(u"assigned"_s)) {
        t.setValue(u"htm"_s, u"a.htm"_s);
    }
    // Every action runs inside errorOf, so a throw is compared as text and the state is checked
    // after it as well.
    const QString message = errorOf([&] {
        if (action == u"write"_s) {
            t.setValue(u"urok"_s, u"x"_s);
        } else if (action == u"write-unknown"_s) {
            t.setValue(u"nosuch"_s, u"x"_s);
        } else if (action == u"read-unknown"_s) {
            t.value(u"nosuch"_s);
        } else if (action == u"post"_s) {
            t.post();
        } else if (action == u"edit"_s) {
            t.edit();
        } else if (action == u"cancel"_s) {
            t.cancel();
        } else if (action == u"first"_s) {
            t.first();
        } else if (action == u"locate"_s) {
            t.locate(u"urok"_s, u"Первая"_s);
        }
    });
    QCOMPARE(message, error);
    QCOMPARE(t.state(), after);
}

void TestTable::openStandsOnFirstRowInBrowse()
{
    Course course;
    course.exec(u"INSERT INTO urok (urok) VALUES ('A'), ('B')"_s);
    auto dm = course.open();
    // A freshly opened table is in Browse on its first row.
    QCOMPARE(dm->Turok->state(), Table::State::Browse);
    QCOMPARE(dm->Turok->value(u"urok"_s).toString(), u"A"_s);
    QCOMPARE(dm->Turok->rowCount(), 2);
    // A table without rows reads every field as null.
    QCOMPARE(dm->Tjurnal->rowCount(), 0);
    QVERIFY(dm->Tjurnal->value(u"fio"_s).isNull());
    QVERIFY(dm->Tpas->value(u"pas"_s).isNull());
}

void TestTable::valuesKeepNullEmptyTextAndDates()
{
    Course course;
    // htm holds empty text and jpg holds two blanks, while avi stays null. The reads must keep all
    // three apart.
    course.exec(u"INSERT INTO urok (urok, htm, jpg) VALUES ('T', '', '  ')"_s);
    auto dm = course.open();
    Table &t = *dm->Turok;
    QVERIFY(t.value(u"avi"_s).isNull());
    QVERIFY(!t.value(u"htm"_s).isNull());
    QCOMPARE(t.value(u"htm"_s).toString(), QString());
    QCOMPARE(t.value(u"jpg"_s).toString(), u"  "_s);

    Table &j = *dm->Tjurnal;
    j.insert();
    j.setValue(u"data"_s, QDate(2026, 12, 15));
    j.setValue(u"fio"_s, u"Иванов"_s);
    // Empty text and zero are stored as values rather than null, and the checks after reopening
    // prove it.
    j.setValue(u"gruppa"_s, QString(u""_s));
    j.setValue(u"urok"_s, u"Тема"_s);
    j.setValue(u"ocenka"_s, 0);
    j.post();
    // Destroying the module before reopening makes every later read come from the file.
    dm.reset();
    dm = course.open();
    Table &j2 = *dm->Tjurnal;
    QCOMPARE(j2.value(u"data"_s).toDate(), QDate(2026, 12, 15));
    QCOMPARE(j2.value(u"ocenka"_s).toInt(), 0);
    QVERIFY(!j2.value(u"ocenka"_s).isNull());
    QVERIFY(!j2.value(u"gruppa"_s).isNull());
    QCOMPARE(j2.value(u"fio"_s).toString(), u"Иванов"_s);
}

void TestTable::postedRowGetsKeyAndStaysCurrent()
{
    Course course;
    // Keys 7 and 9 are inserted directly, so the next key handed out is one above the largest, 10.
    course.exec(u"INSERT INTO jurnal (\"код\", fio) VALUES (7, 'A'), (9, 'B')"_s);
    auto dm = course.open();
    Table &j = *dm->Tjurnal;
    j.insert();
    // insert adds the unsaved row to the view at once, still without a key.
    QCOMPARE(j.rowCount(), 3);
    QVERIFY(j.value(u"код"_s).isNull());
    // The key field cannot be written, even in Insert.
    QCOMPARE(errorOf([&] { j.setValue(u"код"_s, 1); }), u"Field 'код' cannot be modified"_s);
    j.setValue(u"fio"_s, u"C"_s);
    j.post();
    QCOMPARE(j.value(u"fio"_s).toString(), u"C"_s);
    QCOMPARE(j.value(u"код"_s).toInt(), 10);
    // After post, the new row is last in view and is still the current row.
    QCOMPARE(column(j, u"fio"_s), (QStringList { u"A"_s, u"B"_s, u"C"_s }));
}

void TestTable::locate()
{
    Course course;
    // The fourth row holds an apostrophe, written doubled in the SQL.
    course.exec(u"INSERT INTO urok (urok) VALUES ('Закон Ома'), ('Закон'), ('Ток'), ('Д''Артаньян')"_s);
    auto dm = course.open();
    Table &t = *dm->Turok;
    QVERIFY(t.locate(u"urok"_s, u"Закон"_s));
    QCOMPARE(t.currentRow(), 1); // whole text, not the prefix match of row 0
    QVERIFY(t.locate(u"urok"_s, u"Д'Артаньян"_s));
    QCOMPARE(t.currentRow(), 3);
    // Not found: the current row stays, for any key, without an error.
    for (const QString &key : { u"Зак"_s, u""_s, u"x' or '1'='1"_s, u"закон"_s }) {
        // The keys cover a prefix, empty text, text with quotes that would change a spliced SQL
        // condition, and a lower-case form. locate matches only the whole text with the same case.
        QVERIFY(!t.locate(u"urok"_s, key));
        QCOMPARE(t.currentRow(), 3);
    }
    // An unknown field makes locate return false rather than throw.
    QVERIFY(!t.locate(u"nosuch"_s, u"Ток"_s));
    QCOMPARE(t.currentRow(), 3);
}

void TestTable::locateCompletesPendingChange()
{
    Course course;
    course.exec(u"INSERT INTO urok (urok) VALUES ('A'), ('B')"_s);
    auto dm = course.open();
    Table &t = *dm->Turok;
    t.edit();
    t.setValue(u"htm"_s, u"a.htm"_s);
    // locate posts the pending htm change before it moves, so returning to A reads the new value.
    QVERIFY(t.locate(u"urok"_s, u"B"_s));
    QCOMPARE(t.state(), Table::State::Browse);
    QVERIFY(t.locate(u"urok"_s, u"A"_s));
    QCOMPARE(t.value(u"htm"_s).toString(), u"a.htm"_s);
    // An insert with nothing assigned is dropped, not written.
    t.insert();
    QVERIFY(t.locate(u"urok"_s, u"B"_s));
    QCOMPARE(t.rowCount(), 2);
    dm.reset();
    dm = course.open();
    // After reopening, the file holds the posted htm and no third row.
    QCOMPARE(dm->Turok->value(u"htm"_s).toString(), u"a.htm"_s);
    QCOMPARE(dm->Turok->rowCount(), 2);
}

void TestTable::editAndDeleteOnEmptyTable()
{
    Course course;
    auto dm = course.open();
    Table &p = *dm->Tpas;
    // remove on an empty table throws this exact message.
    QCOMPARE(errorOf([&] { p.remove(); }), u"Cannot perform this operation on an empty dataset"_s);
    p.edit(); // on an empty table this begins a new row
    QCOMPARE(p.state(), Table::State::Insert);
    p.setValue(u"pas"_s, u"secret-hash"_s);
    p.post();
    QCOMPARE(p.rowCount(), 1);
    QCOMPARE(p.value(u"pas"_s).toString(), u"secret-hash"_s);
}

void TestTable::deleteMakesNextOrPreviousCurrent()
{
    Course course;
    course.exec(u"INSERT INTO urok (urok) VALUES ('A'), ('B'), ('C')"_s);
    auto dm = course.open();
    Table &t = *dm->Turok;
    t.locate(u"urok"_s, u"B"_s);
    t.remove();
    QCOMPARE(t.value(u"urok"_s).toString(), u"C"_s); // the next one
    t.remove();
    QCOMPARE(t.value(u"urok"_s).toString(), u"A"_s); // the last went: the previous one
    // After C goes, A is current and eof is false while any row remains. eof becomes true once the
    // table is empty.
    QVERIFY(!t.eof());
    t.remove();
    QVERIFY(t.eof());
    QCOMPARE(t.rowCount(), 0);
    dm.reset();
    dm = course.open();
    QCOMPARE(dm->Turok->rowCount(), 0);
}

void TestTable::deleteWhileInsertingDropsNewRowOnly()
{
    Course course;
    course.exec(u"INSERT INTO urok (urok) VALUES ('A'), ('B')"_s);
    auto dm = course.open();
    Table &t = *dm->Turok;
    t.locate(u"urok"_s, u"B"_s);
    t.insert();
    t.setValue(u"urok"_s, u"New"_s);
    // remove in Insert drops only the unsaved row and returns to B, the row that was current
    // before insert. The stored rows stay as they were.
    t.remove();
    QCOMPARE(t.state(), Table::State::Browse);
    QCOMPARE(column(t, u"urok"_s), (QStringList { u"A"_s, u"B"_s }));
    QCOMPARE(t.value(u"urok"_s).toString(), u"B"_s);
}

void TestTable::filter_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("expected"); // fio of the rows in view

    // These are the fio values in view order for the five rows that filter inserts. Text with
    // quotes matches only as literal text. The keyword and works in either letter case, and blanks
    // around = are allowed.
    QTest::addRow("empty shows all") << "" << QStringList { "Иванов", "O'Brien", "Иванов", "x' or '1'='1", "" };
    QTest::addRow("name") << "fio='Иванов'" << QStringList { "Иванов", "Иванов" };
    QTest::addRow("apostrophe") << "fio='O''Brien'" << QStringList { "O'Brien" };
    QTest::addRow("injection text is just text") << "fio='x'' or ''1''=''1'" << QStringList { "x' or '1'='1" };
    QTest::addRow("name and group") << "fio='Иванов' and gruppa='9Б'" << QStringList { "Иванов" };
    // ocenka=0 finds the first row and the apostrophe name, whose NULL the update turned into 0.
    // The empty name, updated to 10, is not found.
    QTest::addRow("points zero") << "ocenka=0" << QStringList { "Иванов", "O'Brien" };
    QTest::addRow("group and points") << "gruppa='9А' AND ocenka = 0" << QStringList { "Иванов", "O'Brien" };
    QTest::addRow("name, group and points") << "fio='Иванов' and gruppa='9А' and ocenka=0" << QStringList { "Иванов" };
    QTest::addRow("no such name") << "fio='Петров'" << QStringList {};
    QTest::addRow("empty text is not null") << "fio=''" << QStringList { "" };
}

void TestTable::filter()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, expected);
    Course course;
    course.exec(u"INSERT INTO jurnal (fio, gruppa, ocenka) VALUES "
                "('Иванов', '9А', 0), ('O''Brien', '9А', NULL), ('Иванов', '9Б', 75), "
                "('x'' or ''1''=''1', '', 5), ('', '9Б', 0)"_s);
    // These updates run after the insert, so the filter checks the stored values of those two
    // rows.
    course.exec(u"UPDATE jurnal SET ocenka = 0 WHERE fio = 'O''Brien'"_s);
    course.exec(u"UPDATE jurnal SET ocenka = 10 WHERE fio = ''"_s);
    auto dm = course.open();
    Table &j = *dm->Tjurnal;
    j.setFilter(filter);
    j.setFiltered(true);
    QCOMPARE(column(j, u"fio"_s), expected);
    // eof is true exactly when the view is empty.
    QCOMPARE(j.eof(), expected.isEmpty());
    // Turning the filter off brings all five rows back into view.
    j.setFiltered(false);
    QCOMPARE(j.rowCount(), 5);
}

void TestTable::postedRowMeetsTheViewsFilter_data()
{
    // A new row is posted into a filtered view of row A with 0 and row B with 5. inView says
    // whether the new row stays in the view.
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("fio");
    QTest::addColumn<QVariant>("ocenka");
    QTest::addColumn<bool>("inView");

    // A number field compared with a word matches nothing, while digits in quotes compare as a
    // number.
    QTest::addRow("number field against a word matches nothing") << "ocenka='abc'"
                                                                 << "A" << QVariant(0) << false;
    QTest::addRow("number field against digits in quotes") << "ocenka='5'"
                                                           << "A" << QVariant(5) << true;
    // A null ocenka does not satisfy ocenka=0.
    QTest::addRow("null points are not zero") << "ocenka=0"
                                              << "A" << QVariant() << false;
    QTest::addRow("a name no row held before") << "fio='Новиков'"
                                               << "Новиков" << QVariant(1) << true;
    QTest::addRow("another name") << "fio='A'"
                                  << "B" << QVariant(1) << false;
    QTest::addRow("every clause must hold") << "fio='A' and ocenka=0"
                                            << "A" << QVariant(3) << false;
    QTest::addRow("date field against a word") << "data='abc'"
                                               << "A" << QVariant(0) << false;
}

// A row posted into a filtered view stays in it exactly when re-reading the
// rows would keep it there.
void TestTable::postedRowMeetsTheViewsFilter()
{
    QFETCH(QString, filter);
    QFETCH(QString, fio);
    QFETCH(QVariant, ocenka);
    QFETCH(bool, inView);
    Course course;
    course.exec(u"INSERT INTO jurnal (fio, ocenka) VALUES ('A', 0), ('B', 5)"_s);
    auto dm = course.open();
    Table &j = *dm->Tjurnal;
    j.setFilter(filter);
    j.setFiltered(true);
    const int before = j.rowCount();
    j.insert();
    j.setValue(u"fio"_s, fio);
    j.setValue(u"ocenka"_s, ocenka);
    j.post();
    // The count is checked right after post and again after refresh re-reads the rows; both must
    // agree.
    QCOMPARE(j.rowCount(), before + (inView ? 1 : 0));
    j.refresh();
    QCOMPARE(j.rowCount(), before + (inView ? 1 : 0));
}

void TestTable::filterSettingRules()
{
    Course course;
    course.exec(u"INSERT INTO jurnal (fio) VALUES ('A'), ('B'), ('A')"_s);
    auto dm = course.open();
    Table &j = *dm->Tjurnal;
    // While off the text is only stored.
    j.setFilter(u"fio='A'"_s);
    QCOMPARE(j.rowCount(), 3);
    QCOMPARE(j.filter(), u"fio='A'"_s);
    // last moves to row 2, but turning the filter on makes row 0 of the new view current.
    j.last();
    j.setFiltered(true);
    QCOMPARE(j.rowCount(), 2);
    QCOMPARE(j.currentRow(), 0);
    // Writing the text it holds does nothing: the current row stays.
    j.next();
    j.setFilter(u"fio='A'"_s);
    QCOMPARE(j.currentRow(), 1);
    // A different text while filtered applies at once, leaving only B in view.
    j.setFilter(u"fio='B'"_s);
    QCOMPARE(j.rowCount(), 1);
    QCOMPARE(j.value(u"fio"_s).toString(), u"B"_s);
    // A pending change is written before the view changes.
    j.edit();
    j.setValue(u"gruppa"_s, u"9А"_s);
    j.setFiltered(false);
    QCOMPARE(j.state(), Table::State::Browse);
    // B is found in the unfiltered rows with gruppa written, which shows the edit was posted.
    QVERIFY(j.locate(u"fio"_s, u"B"_s));
    QCOMPARE(j.value(u"gruppa"_s).toString(), u"9А"_s);
}

void TestTable::filteredViewEditDeleteAndEof()
{
    Course course;
    course.exec(u"INSERT INTO jurnal (fio, ocenka) VALUES ('A', 0), ('B', 0), ('A', 5), ('C', 0)"_s);
    auto dm = course.open();
    Table &j = *dm->Tjurnal;
    j.setFilter(u"fio='Z'"_s);
    j.setFiltered(true);
    // A view with no matching row is at eof straight after first.
    j.first();
    QVERIFY(j.eof());
    QCOMPARE(errorOf([&] { j.remove(); }), u"Cannot perform this operation on an empty dataset"_s);
    j.edit(); // an empty view: Insert instead
    QCOMPARE(j.state(), Table::State::Insert);
    j.cancel();

    // Repeating Delete from the first row until Eof removes exactly the view.
    j.setFilter(u"ocenka=0"_s);
    j.first();
    int deleted = 0;
    // Every remove makes the next matching row current. The loop therefore ends after the three
    // rows with 0, leaving the A row with 5.
    while (!j.eof()) {
        j.remove();
        ++deleted;
    }
    QCOMPARE(deleted, 3);
    j.setFiltered(false);
    QCOMPARE(column(j, u"fio"_s), QStringList { u"A"_s });

    // A row posted while filtered that does not match is written all the same.
    j.setFilter(u"fio='A'"_s);
    j.setFiltered(true);
    j.insert();
    j.setValue(u"fio"_s, u"Visitor"_s);
    j.post();
    // Visitor does not match fio='A', so it stays out of the view, although the row is stored.
    QCOMPARE(column(j, u"fio"_s), QStringList { u"A"_s });
    j.setFiltered(false);
    QCOMPARE(column(j, u"fio"_s), (QStringList { u"A"_s, u"Visitor"_s }));
}

void TestTable::filterTextRoundTrip_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("text");

    // Quotes inside a value are doubled and blanks are kept. An and inside a value stays within
    // its quotes, so parseFilter returns the same two clauses.
    QTest::addRow("plain") << "Иванов"
                           << "9А"
                           << "fio='Иванов' and gruppa='9А'";
    QTest::addRow("quotes doubled") << "O'Brien"
                                    << "'"
                                    << "fio='O''Brien' and gruppa=''''";
    QTest::addRow("blanks kept") << "  "
                                 << " 9 "
                                 << "fio='  ' and gruppa=' 9 '";
    QTest::addRow("and inside a text") << "a' and fio='b"
                                       << "x"
                                       << "fio='a'' and fio=''b' and gruppa='x'";
}

void TestTable::filterTextRoundTrip()
{
    QFETCH(QString, name);
    QFETCH(QString, group);
    QFETCH(QString, text);
    const QList<FilterClause> clauses { { u"fio"_s, name }, { u"gruppa"_s, group } };
    // filterText builds the text from the clauses, and parseFilter must turn that text back into
    // equal clauses.
    QCOMPARE(Table::filterText(clauses), text);
    QCOMPARE(Table::parseFilter(text), clauses);
}

void TestTable::badFilterFails()
{
    Course course;
    auto dm = course.open();
    Table &j = *dm->Tjurnal;
    for (const QString &bad :
        { u"fio="_s, u"fio='x"_s, u"fio='x' or 1=1"_s, u"fio like 'x'"_s, u"; drop table jurnal"_s }) {
        QVERIFY2(!errorOf([&] { j.setFilter(bad); }).isEmpty(), qPrintable(bad));
    }
    // A refused text leaves the stored filter as it was, which here is empty.
    QCOMPARE(j.filter(), QString());
    j.setFilter(u"nosuch='x'"_s); // stored while off
    // Field names are checked only when the filter turns on. The failure leaves filtered off.
    QCOMPARE(errorOf([&] { j.setFiltered(true); }), u"Field 'nosuch' not found"_s);
    QVERIFY(!j.filtered());
}

void TestTable::removeAllInViewIsOneTransaction()
{
    Course course;
    course.exec(u"INSERT INTO jurnal (fio, ocenka) VALUES ('A', 0), ('B', 0), ('A', 5)"_s);
    auto dm = course.open();
    Table &j = *dm->Tjurnal;
    j.setFilter(u"fio='A'"_s);
    j.setFiltered(true);
    // Another process holds the write lock: nothing at all is deleted.
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"other"_s);
        other.setDatabaseName(course.path);
        other.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=1"_s);
        QVERIFY(other.open());
        QSqlQuery lock(other);
        // BEGIN IMMEDIATE takes the write lock without writing anything.
        QVERIFY(lock.exec(u"BEGIN IMMEDIATE"_s));
        QVERIFY(!errorOf([&] {
            QSqlQuery timeout(j.database());
            // The table's own connection gets a 1 ms busy timeout, so removeAllInView fails
            // quickly on the lock instead of waiting.
            timeout.exec(u"PRAGMA busy_timeout=1"_s);
            j.removeAllInView();
        }).isEmpty());
        QVERIFY(lock.exec(u"ROLLBACK"_s));
    }
    QSqlDatabase::removeDatabase(u"other"_s);
    // Both A rows are still in view, so the failed call deleted none of them.
    QCOMPARE(j.rowCount(), 2);
    // Once the lock is gone, the call returns the number deleted, 2, and leaves the view at eof.
    QCOMPARE(j.removeAllInView(), 2);
    QVERIFY(j.eof());
    j.setFiltered(false);
    QCOMPARE(column(j, u"fio"_s), QStringList { u"B"_s });
    dm.reset();
    dm = course.open();
    // After reopening, only B is in the file.
    QCOMPARE(column(*dm->Tjurnal, u"fio"_s), QStringList { u"B"_s });
}

void TestTable::startupFailures_data()
{
    QTest::addColumn<QString>("sql"); // run against a fresh schema; "missing" = no file, "garbage" = not a database
    QTest::addColumn<QString>("message");

    // The missing-file row expects part of a Russian phrase. The type row expects the exact
    // mismatch text, with Integer and WideString as the type names.
    QTest::addRow("missing file") << "missing"
                                  << "не найден";
    QTest::addRow("not a database") << "garbage"
                                    << "file is not a database";
    QTest::addRow("no journal table") << "DROP TABLE jurnal"
                                      << "Table 'jurnal' not found";
    QTest::addRow("journal field missing") << "DROP TABLE jurnal; CREATE TABLE jurnal (\"код\" INTEGER PRIMARY KEY "
                                              "AUTOINCREMENT, urok TEXT, data DATE, ocenka INTEGER, fio TEXT)"
                                           << "Field 'gruppa' not found";
    QTest::addRow("points as text") << "DROP TABLE jurnal; CREATE TABLE jurnal (\"код\" INTEGER PRIMARY KEY "
                                       "AUTOINCREMENT, urok TEXT, data DATE, ocenka TEXT, fio TEXT, gruppa TEXT)"
                                    << "Type mismatch for field 'ocenka', expecting: Integer actual: WideString";
}

void TestTable::startupFailures()
{
    QFETCH(QString, sql);
    QFETCH(QString, message);
    Course course;
    if (sql == u"missing"_s) {
        QFile::remove(course.path);
    } else if (sql == u"garbage"_s) {
        QFile f(course.path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(4096, 'x'));
    } else {
        // Statements are split on "; " and run one at a time, because one QSqlQuery exec runs a
        // single SQLite statement.
        for (const QString &statement : sql.split(u"; "_s)) {
            course.exec(statement);
        }
    }
    try {
        // Opening must throw StartupError. Its text names both the cause and the file db1.sqlite.
        course.open();
        QFAIL("the database opened");
    } catch (const StartupError &e) {
        QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        QVERIFY2(e.message().contains(u"db1.sqlite"_s), qPrintable(e.message()));
    }
}

void TestTable::modelFollowsTable()
{
    Course course;
    course.exec(
        u"INSERT INTO jurnal (fio, gruppa, ocenka, data) VALUES ('A', '1', 0, '2026-01-02'), ('B', '2', 5, NULL)"_s);
    auto dm = course.open();
    Table &j = *dm->Tjurnal;
    // Each column gives a field, a header and an editable flag, and only fio is editable.
    TableModel model(
        &j, { { u"fio"_s, u"ФИО"_s, true }, { u"ocenka"_s, u"Баллы"_s, false }, { u"data"_s, u"Дата"_s, false } });
    // The tester checks the model's structure and signals for the rest of the test and reports
    // problems as QtTest failures.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), u"ФИО"_s);
    // Row 1 has a null date, which shows as empty text.
    QCOMPARE(model.data(model.index(1, 2)).toString(), QString());
    QVERIFY(!(model.flags(model.index(0, 1)) & Qt::ItemIsEditable));

    // Editing a cell moves the table there and puts it into edit state.
    QVERIFY(model.setData(model.index(1, 0), u"B2"_s));
    QCOMPARE(j.currentRow(), 1);
    QCOMPARE(j.state(), Table::State::Edit);
    QCOMPARE(model.data(model.index(1, 0)).toString(), u"B2"_s);
    j.first(); // moving posts
    QCOMPARE(model.data(model.index(1, 0)).toString(), u"B2"_s);

    // insert adds a model row and cancel takes it away. Filtering, removing and unfiltering change
    // the model's row count in step with the table.
    j.insert();
    QCOMPARE(model.rowCount(), 3);
    j.cancel();
    QCOMPARE(model.rowCount(), 2);
    j.setFilter(u"fio='A'"_s);
    j.setFiltered(true);
    QCOMPARE(model.rowCount(), 1);
    j.remove();
    QCOMPARE(model.rowCount(), 0);
    j.setFiltered(false);
    // Unfiltered, one row is left, because the A row was removed through the filtered view.
    QCOMPARE(model.rowCount(), 1);
}

void TestTable::changesSurviveReopen()
{
    Course course;
    course.exec(u"INSERT INTO urok (urok) VALUES ('A')"_s);
    auto dm = course.open();
    dm->Turok->edit();
    // The change stays pending in Edit, and no post or move follows before the module is
    // destroyed.
    dm->Turok->setValue(u"jpg"_s, u"pic\\a.jpg"_s);
    // A row still being edited when the program ends is lost.
    dm.reset();
    dm = course.open();
    QVERIFY(dm->Turok->value(u"jpg"_s).isNull());
}

QTEST_GUILESS_MAIN(TestTable)
#include "tst_table.moc"
