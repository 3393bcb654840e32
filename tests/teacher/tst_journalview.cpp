/*
 * Tests the journal tab of TForm4 against a temporary SQLite journal filled with the shared
 * fixture rows. It checks the tab's layout, name and group filtering, the two purge buttons and
 * the printed report. init gives every test a fresh database, data module and bound form, and
 * cleanup destroys them form first. RecordingMessages is installed as the global Messages
 * instance, so each question is answered from its reply field and every question and error is
 * kept. Rows in view are read through the grid and stored rows straight from the database, which
 * tells a filtered view apart from a deletion.
 */
#include "DataControls.h"
#include "JournalDatabase.h"
#include "JournalFixture.h"
#include "PrintedReport.h"
#include "Messages.h"
#include "Table.h"
#include "Unit2.h"
#include "Unit4.h"

#include <QCheckBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace Qt::StringLiterals;

class TestJournalView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void layout();
    void steps_data();
    void steps();
    void printsTheRowsInView();
    void printingLeavesTheGridWhereItWas();

private:
    Keys keysInView() const;
    Keys storedKeys() const;

    // Owns the database file: QTemporaryDir removes its directory when destroyed, so cleanup
    // resets it only after the data module that has the file open.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TDataModule2> m_data;
    std::unique_ptr<TForm4> m_form;
    RecordingMessages m_messages;
};

void TestJournalView::init()
{
    // Every test starts with nothing recorded and every question answered yes; steps then sets
    // reply step by step.
    m_messages.clear();
    m_messages.reply = true;
    Messages::setInstance(&m_messages);
    m_dir = std::make_unique<QTemporaryDir>();
    const QString path = m_dir->filePath(u"db1.sqlite"_s);
    // createJournalDatabase reports failure as text, empty on success, and QVERIFY2 stops init
    // showing that text.
    const QString failure = createJournalDatabase(path, JournalFixtureRows);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    m_data = std::make_unique<TDataModule2>(path);
    m_form = std::make_unique<TForm4>();
    // Binding needs both the form and the data module's tables to exist already.
    m_form->bindTables(m_data->Turok, m_data->Tjurnal);
}

void TestJournalView::cleanup()
{
    // The form is bound to the data module's tables, so it goes first, then the tables, then the
    // directory holding their file.
    m_form.reset();
    m_data.reset();
    m_dir.reset();
    Messages::setInstance(nullptr);
}

Keys TestJournalView::keysInView() const
{
    // Pairs each grid row with the journal row of the same index and reads its key, so the list
    // follows the grid model's row count; a filter that shows nothing gives an empty list.
    const Table &jurnal = *m_data->Tjurnal;
    Keys keys;
    for (int row = 0; row < m_form->DBGrid4->model()->rowCount(); ++row) {
        keys.append(jurnal.valueAt(row, jurnal.fieldIndex(u"код"_s)).toLongLong());
    }
    return keys;
}

Keys TestJournalView::storedKeys() const
{
    return storedJournalKeys(m_data->Tjurnal->database());
}

void TestJournalView::layout()
{
    TForm4 &w = *m_form;
    w.show();
    QCOMPARE(w.PageControl1->currentWidget(), w.TabSheet6);
    QCOMPARE(w.Panel7->height(), 65);
    QCOMPARE(w.CheckBox1->text(), u"Вкл/выкл  фильтраци."_s);
    QCOMPARE(w.CheckBox1->geometry(), QRect(8, 8, 137, 17));
    QVERIFY(!w.CheckBox1->isChecked());
    QCOMPARE(w.Label8->text(), u"ФИО"_s);
    QCOMPARE(w.Edit1->geometry(), QRect(200, 8, 249, 21));
    QCOMPARE(w.Label9->text(), u"Группа"_s);
    QCOMPARE(w.Edit2->geometry(), QRect(528, 8, 185, 21));
    QCOMPARE(w.Button20->text(), u"Удалить записи без оценок"_s);
    QCOMPARE(w.Button20->geometry(), QRect(9, 40, 207, 17));
    QCOMPARE(w.Button21->text(), u"Удалить все записи"_s);
    QCOMPARE(w.Button21->geometry(), QRect(224, 40, 223, 17));
    QCOMPARE(w.Button2->text(), u"Печать"_s);
    QCOMPARE(w.Button2->geometry(), QRect(462, 40, 125, 17));
    QCOMPARE(w.DBNavigator7->geometry(), QRect(592, 48, 176, 18));
    QStringList buttons;
    // findChildren lists the buttons in the order they became children, so the comparison also
    // checks their order.
    for (const auto *b : w.DBNavigator7->findChildren<QToolButton *>()) {
        buttons.append(b->objectName());
    }
    QCOMPARE(buttons,
        (QStringList { u"nbFirst"_s, u"nbPrior"_s, u"nbNext"_s, u"nbLast"_s, u"nbDelete"_s, u"nbPost"_s, u"nbCancel"_s,
            u"nbRefresh"_s }));

    DBGrid &grid = *w.DBGrid4;
    // The grid fills the tab below the 65-pixel panel.
    QCOMPARE(grid.y(), 65);
    QCOMPARE(grid.width(), w.TabSheet6->width());
    QCOMPARE(grid.height(), w.TabSheet6->height() - 65);
    const QStringList titles { u"ФИО  учащихся"_s, u"Учебная группа"_s, u"Тема занятия"_s, u"Баллы"_s,
        u"Дата занятия"_s };
    const QList<int> widths { 218, 116, 267, 43, 87 };
    const QAbstractItemModel &model = *grid.model();
    QCOMPARE(model.columnCount(), 5);
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(model.headerData(i, Qt::Horizontal).toString(), titles[i]);
        QCOMPARE(grid.columnWidth(i), widths[i]);
        QCOMPARE(bool(model.flags(model.index(0, i)) & Qt::ItemIsEditable), i < 2);
    }
    // Fixture cells: the fourth row holds O'Brien, the seventh has 95 points and the date
    // 2024-03-04 in the system locale's short format, and the sixth row's points cell is empty.
    QCOMPARE(model.index(3, 0).data().toString(), u"O'Brien"_s);
    QCOMPARE(model.index(6, 3).data().toString(), u"95"_s);
    QCOMPARE(model.index(6, 4).data().toString(), QLocale::system().toString(QDate(2024, 3, 4), QLocale::ShortFormat));
    QVERIFY(model.index(5, 3).data().toString().isEmpty());

    // Editable columns on white, the others grey (looked at off the current line).
    grid.setCurrentIndex(model.index(0, 0));
    // The grab renders the viewport to an image; each cell of row 6 is sampled two pixels inside
    // its top-right corner, away from the highlight on the current row 0.
    const QImage picture = grid.viewport()->grab().toImage();
    for (int i = 0; i < 5; ++i) {
        const QRect cell = grid.visualRect(model.index(6, i));
        const QColor seen = picture.pixelColor(cell.right() - 2, cell.top() + 2);
        QCOMPARE(seen, i < 2 ? QColor(Qt::white) : QColor(192, 192, 192));
    }

    // A name typed into the grid is written when the row is left.
    QVERIFY(model.flags(model.index(1, 0)) & Qt::ItemIsEditable);
    // setData alone leaves the table in Edit; only leaving the row through the navigator posts it.
    // The fixture's second row carries key 2, which the direct query reads back.
    QVERIFY(grid.model()->setData(model.index(1, 0), u"Иванов И."_s));
    QCOMPARE(m_data->Tjurnal->state(), Table::State::Edit);
    w.DBNavigator7->button(DBNavigator::Button::Next)->click();
    QSqlQuery q(m_data->Tjurnal->database());
    QVERIFY(q.exec(u"SELECT fio FROM jurnal WHERE \"код\" = 2"_s) && q.next());
    QCOMPARE(q.value(0).toString(), u"Иванов И."_s);
}

void TestJournalView::steps_data()
{
    // Steps: "name=…", "group=…", "tick", "untick", "purge0" (without
    // points), "purgeAll", "no" (the next question is declined).
    QTest::addColumn<QStringList>("steps");
    // inView holds the keys the grid shows, stored those left in the file, filter the table's
    // filter text and questions every question asked, in order.
    QTest::addColumn<Keys>("inView");
    QTest::addColumn<Keys>("stored");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("questions");

    // With the box unticked the filter text is still built from both boxes, joined by and, but the
    // view keeps every row.
    QTest::addRow("filtering off: typing changes nothing")
        << QStringList { u"name=Иванов"_s, u"group=П-21"_s } << AllJournalKeys << AllJournalKeys
        << u"fio='Иванов' and gruppa='П-21'"_s << QStringList {};
    QTest::addRow("ticking applies both boxes at once")
        << QStringList { u"name=Петров"_s, u"group=П-22"_s, u"tick"_s } << Keys { 6 } << AllJournalKeys
        << u"fio='Петров' and gruppa='П-22'"_s << QStringList {};
    QTest::addRow("ticked with empty boxes: every row")
        << QStringList { u"tick"_s } << AllJournalKeys << AllJournalKeys << QString() << QStringList {};
    // Clearing the name drops its condition; the group alone shows its four rows.
    QTest::addRow("clearing a box widens the view")
        << QStringList { u"tick"_s, u"name=Петров"_s, u"group=П-22"_s, u"name="_s } << Keys { 4, 5, 6, 7 }
        << AllJournalKeys << u"gruppa='П-22'"_s << QStringList {};
    QTest::addRow("a quote in a name") << QStringList { u"tick"_s, u"name=O'Brien"_s } << Keys { 4, 5 }
                                       << AllJournalKeys << u"fio='O''Brien'"_s << QStringList {};
    // Each single quote is doubled, so the typed text stays one literal compared with fio and
    // matches no row.
    QTest::addRow("a quote cannot change the condition")
        << QStringList { u"tick"_s, u"name=x' or fio<>'"_s } << Keys {} << AllJournalKeys << u"fio='x'' or fio<>'''"_s
        << QStringList {};
    QTest::addRow("blanks are a name") << QStringList { u"tick"_s, u"name= "_s } << Keys {} << AllJournalKeys
                                       << u"fio=' '"_s << QStringList {};
    // Unticking keeps the last filter text but shows every row.
    QTest::addRow("unticking shows every row again")
        << QStringList { u"tick"_s, u"name=Иванов"_s, u"untick"_s } << AllJournalKeys << AllJournalKeys
        << u"fio='Иванов'"_s << QStringList {};

    // With the box unticked the purge ignores the name box: the filter becomes ocenka=0 alone, the
    // question counts its 4 rows and the other 3 are left.
    QTest::addRow("purge without points, not ticked: whole journal")
        << QStringList { u"name=Иванов"_s, u"purge0"_s } << Keys { 2, 6, 7 } << Keys { 2, 6, 7 } << u"ocenka=0"_s
        << QStringList { u"Удалить 4 записи без оценок?"_s };
    // Afterwards every row is in view though the box stays ticked, and the
    // next purge of the view takes the whole journal.
    QTest::addRow("purge without points, ticked, a name")
        << QStringList { u"tick"_s, u"name=O'Brien"_s, u"purge0"_s } << Keys { 1, 2, 3, 6, 7 } << Keys { 1, 2, 3, 6, 7 }
        << u"fio='O''Brien' and ocenka=0"_s << QStringList { u"Удалить 2 записи без оценок?"_s };
    // The purge of the view counts the 5 rows then in view, deletes them all and leaves the filter
    // text of the purge before it.
    QTest::addRow("purge of the view right after")
        << QStringList { u"tick"_s, u"name=O'Brien"_s, u"purge0"_s, u"purgeAll"_s } << Keys {} << Keys {}
        << u"fio='O''Brien' and ocenka=0"_s
        << QStringList { u"Удалить 2 записи без оценок?"_s, u"Удалить 5 записей?"_s };
    // ... only the text: the flag waits for the check box.
    QTest::addRow("the next change of a box hands the filter over again")
        << QStringList { u"tick"_s, u"name=O'Brien"_s, u"purge0"_s, u"group=П-21"_s } << Keys { 1, 2, 3, 6, 7 }
        << Keys { 1, 2, 3, 6, 7 } << u"fio='O''Brien' and gruppa='П-21'"_s
        << QStringList { u"Удалить 2 записи без оценок?"_s };
    // The 3 rows of the group in view go; the other group's 4 rows stay stored but remain filtered
    // out.
    QTest::addRow("purge of the view, filtering on")
        << QStringList { u"tick"_s, u"group=П-21"_s, u"purgeAll"_s } << Keys {} << Keys { 4, 5, 6, 7 }
        << u"gruppa='П-21'"_s << QStringList { u"Удалить 3 записи?"_s };
    // With filtering off the view is the whole journal, so all 7 rows go.
    QTest::addRow("purge of the view, filtering off")
        << QStringList { u"group=П-21"_s, u"purgeAll"_s } << Keys {} << Keys {} << u"gruppa='П-21'"_s
        << QStringList { u"Удалить 7 записей?"_s };
    // Each no declines the question of the next step; both counts are still asked, nothing is
    // deleted, and the declined purge leaves the filter without its ocenka condition.
    QTest::addRow("purges declined") << QStringList { u"tick"_s, u"name=Петров"_s, u"no"_s, u"purge0"_s, u"no"_s,
        u"purgeAll"_s } << Keys { 3, 6 }
                                     << AllJournalKeys << u"fio='Петров'"_s
                                     << QStringList { u"Удалить 1 запись без оценок?"_s, u"Удалить 2 записи?"_s };
    // With no row in view neither button asks or deletes, yet the purge without points still
    // extends the filter text and every row comes back into view.
    QTest::addRow("purges of an empty view ask nothing")
        << QStringList { u"tick"_s, u"name=Никто"_s, u"purgeAll"_s, u"purge0"_s } << AllJournalKeys << AllJournalKeys
        << u"fio='Никто' and ocenka=0"_s << QStringList {};
}

void TestJournalView::steps()
{
    QFETCH(QStringList, steps);
    QFETCH(Keys, inView);
    QFETCH(Keys, stored);
    QFETCH(QString, filter);
    QFETCH(QStringList, questions);

    TForm4 &w = *m_form;
    w.show();
    bool answer = true;
    // The reply for a step is the answer set by the step before, so a no step only affects the
    // next one and triggers no action itself.
    for (const QString &step : std::as_const(steps)) {
        m_messages.reply = answer;
        answer = step != u"no"_s; // "no" answers the step after it
        if (step.startsWith(u"name="_s)) {
            w.Edit1->setText(step.mid(5));
        } else if (step.startsWith(u"group="_s)) {
            w.Edit2->setText(step.mid(6));
        } else if (step == u"tick"_s || step == u"untick"_s) {
            // click toggles the box, so the comparison also catches a tick given to a box already
            // ticked.
            w.CheckBox1->click();
            QCOMPARE(w.CheckBox1->isChecked(), step == u"tick"_s);
        } else if (step == u"purge0"_s) {
            w.Button20->click();
        } else if (step == u"purgeAll"_s) {
            w.Button21->click();
        }
    }
    QVERIFY2(m_messages.errors.isEmpty(), qPrintable(m_messages.errors.join(u'\n')));
    QCOMPARE(keysInView(), inView);
    QCOMPARE(storedKeys(), stored);
    QCOMPARE(m_data->Tjurnal->filter(), filter);
    QCOMPARE(m_messages.questions, questions);
}

void TestJournalView::printsTheRowsInView()
{
    // ghostscript gives the interpreter's path or an empty text; without it the test fails instead
    // of being skipped.
    const QString gs = ghostscript();
    if (gs.isEmpty()) {
        QFAIL("install ghostscript: it reads the text of the saved PDF back");
    }
    TForm4 &w = *m_form;
    w.show();
    w.CheckBox1->click();
    w.Edit1->setText(u"O'Brien"_s);
    const QString pdf = m_dir->filePath(u"jurnal.pdf"_s);
    QVERIFY(saveReportAsPdf(w.Button2, pdf));
    QVERIFY2(m_messages.errors.isEmpty(), qPrintable(m_messages.errors.join(u'\n')));

    const QString printed = pdfText(gs, pdf);
    // The text layer gives Latin letters and digits back reliably: the two
    // rows of the student, told apart by their dates, and no other row.
    QCOMPARE(printed.count(u"O'Brien"_s), 2);
    // Dates as the desktop writes them: dd.MM.yyyy in a Russian classroom.
    const bool russian = QLocale::system().language() == QLocale::Russian;
    const auto printedDate = [&](int day) {
        const QDate date(2024, 3, day);
        const QString text
            = russian ? date.toString(u"dd.MM.yyyy"_s) : QLocale::system().toString(date, QLocale::ShortFormat);
        // The look-behind stops day 2 from matching inside a longer number, and escaped blanks
        // become \s+ so a date format with spaces matches however the extracted text spaces it.
        return QRegularExpression(u"(?<!\\d)"_s + QRegularExpression::escape(text).replace(u"\\ "_s, u"\\s+"_s));
    };
    // Days 2 and 3 are O'Brien's two dates, each printed once; neither day 1 nor day 4 may appear.
    QVERIFY2(printed.count(printedDate(2)) == 1, qPrintable(printed));
    QVERIFY2(printed.count(printedDate(3)) == 1, qPrintable(printed));
    QVERIFY2(!printed.contains(printedDate(1)) && !printed.contains(printedDate(4)), qPrintable(printed));
}

// The report walks the journal's cursor; the grid on the open tab neither
// follows the walk nor is left elsewhere by it.
void TestJournalView::printingLeavesTheGridWhereItWas()
{
    TForm4 &w = *m_form;
    w.show();
    Table &jurnal = *m_data->Tjurnal;
    jurnal.moveTo(3);
    QCOMPARE(w.DBGrid4->currentIndex().row(), 3);
    // The spy counts every move of the grid's current cell while the report is made.
    QSignalSpy gridMoves(w.DBGrid4->selectionModel(), &QItemSelectionModel::currentChanged);
    QVERIFY(saveReportAsPdf(w.Button2, m_dir->filePath(u"jurnal.pdf"_s)));
    QVERIFY2(m_messages.errors.isEmpty(), qPrintable(m_messages.errors.join(u'\n')));
    // The report walks the cursor, yet the grid sees no move and the cursor ends on row 3 again.
    QCOMPARE(gridMoves.count(), 0);
    QCOMPARE(jurnal.currentRow(), 3);
    QCOMPARE(w.DBGrid4->currentIndex().row(), 3);
    // The grid still follows the cursor once the report is done.
    jurnal.next();
    QCOMPARE(w.DBGrid4->currentIndex().row(), 4);
}

// QTEST_MAIN creates the QApplication the form's widgets need.
QTEST_MAIN(TestJournalView)
#include "tst_journalview.moc"
