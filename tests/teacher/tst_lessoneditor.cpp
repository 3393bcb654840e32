/*
 * Drives the lesson-editing tab of TForm4 with a topic tree, the urok table and the file dialogs,
 * and checks the import button and the course tab beside it. Each test calls open, which makes a
 * temporary course, seeds urok through a connection of its own, builds a QTreeWidget from indented
 * text and connects it so that selecting a node locates that topic's row. The file chooser is
 * replaced by lambdas that record the request and return a prepared path, empty meaning cancelled.
 * Results come from the tree dump, recorded selection changes, tree-change calls, messages, and
 * the rows storedRows reads.
 */
#include "TreeTestSupport.h"
#include "AppError.h"
#include "CourseDatabase.h"
#include "CourseTab.h"
#include "DataControls.h"
#include "FileDialogs.h"
#include "Messages.h"
#include "Resources.h"
#include "Table.h"
#include "TableModel.h"
#include "Unit2.h"
#include "Unit4.h"

#include <QHeaderView>
#include <QImage>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>

using namespace Qt::StringLiterals;
using TreeTestSupport::dumpTree;
using TreeTestSupport::findNode;

namespace {

// Builds a tree from lines indented by two blanks per level.
void buildTree(QTreeWidget *tree, const QString &lines)
{
    tree->clear();
    // path keeps the last node seen at each depth; resize(depth) drops the deeper ones so a new
    // node hangs under path.last(). For A, two-blank A1, B: A sets path to [A], A1 becomes its
    // child with path [A, A1], and B empties path and starts a new top-level node.
    QList<QTreeWidgetItem *> path;
    for (const QString &line : lines.split(u'\n', Qt::SkipEmptyParts)) {
        qsizetype blanks = 0;
        while (blanks < line.size() && line.at(blanks) == u' ') {
            ++blanks;
        }
        // Blank counts are halved and rounded down, so three blanks mean depth 1.
        const auto depth = blanks / 2;
        path.resize(depth);
        auto *item = depth == 0 ? new QTreeWidgetItem(tree, QStringList { line.mid(blanks) })
                                : new QTreeWidgetItem(path.last(), QStringList { line.mid(blanks) });
        path.append(item);
    }
}

} // namespace

class TestLessonEditor : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void layout();
    void addTopic_data();
    void addTopic();
    void refusedTitleAddsNothing();
    void deleteTopic_data();
    void deleteTopic();
    void attachAndDetach_data();
    void attachAndDetach();
    void emptyTableGetsARow_data();
    void emptyTableGetsARow();
    void typedPathsArePosted();
    void navigatorDeleteAsks();
    void gridFollowsTable();
    void importTestAttachesIt();
    void courseSettingsTab();
    void coursePictureIsChecked_data();
    void coursePictureIsChecked();

private:
    void open(const QStringList &titles, const QString &tree);
    // Rows of urok as "title|htm|jpg…" with null as "~", in table order.
    QStringList storedRows() const;
    Table &urok() const { return *m_data->Turok; }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TDataModule2> m_data;
    // Held apart from the form and handed to it by open through setTopicTree.
    std::unique_ptr<QTreeWidget> m_tree;
    std::unique_ptr<TForm4> m_form;
    RecordingMessages m_messages;
    // Calls of the change callback given to setTopicTree.
    int m_treeChanges = 0;
    QStringList m_selections; // "previous -> current" as the tree reports them
};

void TestLessonEditor::init()
{
    // Only the recorders are reset here; every test calls open with its own rows and tree.
    m_messages.clear();
    Messages::setInstance(&m_messages);
    m_treeChanges = 0;
    m_selections.clear();
}

void TestLessonEditor::cleanup()
{
    // The chooser lambdas capture locals of the finished test, so the default is put back before
    // anything else is torn down.
    FileDialogs::setChooser({});
    // The form was handed the tree and bound to the tables, so it goes before both.
    m_form.reset();
    m_tree.reset();
    m_data.reset();
    m_dir.reset();
    Messages::setInstance(nullptr);
}

void TestLessonEditor::open(const QStringList &titles, const QString &tree)
{
    m_dir = std::make_unique<QTemporaryDir>();
    // The course directory is also the application directory, which sets where file dialogs open
    // and what stored paths are relative to.
    AppDir::set(m_dir->path());
    CourseDatabase::createCourse(m_dir->path(), u"x"_s);
    {
        // The enclosing block lets the handle and queries go before removeDatabase, as Qt needs to
        // remove a connection cleanly. Each seeded row gets its title and title.htm; the other
        // fields stay null.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"setup"_s);
        db.setDatabaseName(m_dir->filePath(u"db1.sqlite"_s));
        QVERIFY(db.open());
        for (const QString &title : titles) {
            QSqlQuery q(db);
            q.prepare(u"INSERT INTO urok (urok, htm) VALUES (?, ?)"_s);
            q.addBindValue(title);
            q.addBindValue(QString(title + u".htm"_s));
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        }
    }
    QSqlDatabase::removeDatabase(u"setup"_s);
    // The data module then opens the same file with the seeded rows.
    m_data = std::make_unique<TDataModule2>(m_dir->filePath(u"db1.sqlite"_s));

    m_tree = std::make_unique<QTreeWidget>();
    buildTree(m_tree.get(), tree);
    // What topic selection does in the main window: find the node's row.
    connect(m_tree.get(), &QTreeWidget::currentItemChanged, this,
        [this](QTreeWidgetItem *current, QTreeWidgetItem *previous) {
            // Records each change as previous -> current, with - for none, and makes the selected
            // node's row current by its title.
            m_selections.append(
                (previous ? previous->text(0) : u"-"_s) + u" -> "_s + (current ? current->text(0) : u"-"_s));
            if (current) {
                urok().locate(u"urok"_s, current->text(0));
            }
        });
    m_form = std::make_unique<TForm4>();
    // The callback counts every tree change the form reports.
    m_form->setTopicTree(m_tree.get(), [this] { ++m_treeChanges; });
    m_form->bindTables(m_data->Turok, m_data->Tjurnal);
}

QStringList TestLessonEditor::storedRows() const
{
    QStringList rows;
    QSqlQuery q(urok().database());
    // A failed query yields its error text as the only row, so the comparison that follows shows
    // it.
    if (!q.exec(u"SELECT urok, htm, jpg, avi, test, mid, wav, exe FROM urok ORDER BY id"_s)) {
        return { q.lastError().text() };
    }
    while (q.next()) {
        QStringList fields;
        // The eight columns in SELECT order: index 0 is the title, 1 htm through 7 exe.
        for (int i = 0; i < 8; ++i) {
            fields.append(q.value(i).isNull() ? u"~"_s : q.value(i).toString());
        }
        rows.append(fields.join(u'|'));
    }
    return rows;
}

void TestLessonEditor::layout()
{
    open({ u"A"_s, u"B"_s }, u"A\nB"_s);
    TForm4 &w = *m_form;
    QCOMPARE(w.windowTitle(), u"Редактирование  уроков"_s);
    QCOMPARE(w.size(), QSize(777, 601));
    // Kept above other windows, with no minimise or maximise button.
    QVERIFY(w.windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(!(w.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    // The results and course tabs stand beside the two designed ones.
    QCOMPARE(w.PageControl1->count(), 4);
    QCOMPARE(w.PageControl1->tabText(0), u"Редактирование  Урока"_s);
    QCOMPARE(w.PageControl1->tabText(1), u"Журнал"_s);
    QCOMPARE(w.PageControl1->tabText(2), u"Успеваемость"_s);
    QCOMPARE(w.PageControl1->tabText(3), u"Курс"_s);
    // The journal tab is current at first; a tab chosen later survives closing and showing again.
    QCOMPARE(w.PageControl1->currentWidget(), w.TabSheet6);
    // The tab last chosen stays from one showing to the next.
    w.show();
    w.PageControl1->setCurrentWidget(w.TabSheet1);
    w.close();
    w.show();
    QCOMPARE(w.PageControl1->currentWidget(), w.TabSheet1);

    // The seven rows, 24 pixels apart, in their order.
    const QList<QPushButton *> choose { w.Button13, w.Button14, w.Button15, w.Button16, w.Button17, w.Button18,
        w.Button19 };
    const QList<DBEdit *> boxes { w.DBEdit1, w.DBEdit2, w.DBEdit3, w.DBEdit4, w.DBEdit5, w.DBEdit6, w.DBEdit7 };
    const QList<QPushButton *> clear { w.BitBtn1, w.BitBtn2, w.BitBtn3, w.BitBtn4, w.BitBtn5, w.BitBtn6, w.BitBtn7 };
    const QStringList fields { u"htm"_s, u"jpg"_s, u"avi"_s, u"test"_s, u"mid"_s, u"wav"_s, u"exe"_s };
    for (int i = 0; i < 7; ++i) {
        // Rows start at y 40 and step by 24, so the fourth, the test row, sits at 112; the last
        // clear button is narrower and starts two pixels further right.
        const int y = 40 + 24 * i;
        QCOMPARE(choose[i]->objectName(), u"Button%1"_s.arg(13 + i));
        QCOMPARE(choose[i]->geometry(), QRect(8, y, 162, 25));
        QCOMPARE(boxes[i]->objectName(), u"DBEdit%1"_s.arg(1 + i));
        QCOMPARE(boxes[i]->geometry(), QRect(176, y, 545, 21));
        QCOMPARE(boxes[i]->field(), fields[i]);
        QCOMPARE(clear[i]->objectName(), u"BitBtn%1"_s.arg(1 + i));
        QCOMPARE(clear[i]->geometry(), i < 6 ? QRect(726, y, 15, 18) : QRect(728, y, 13, 18));
        QCOMPARE(clear[i]->text(), u"X"_s);
        QCOMPARE(clear[i]->palette().color(QPalette::ButtonText), QColor(255, 0, 0));
    }
    QCOMPARE(w.Button13->text(), u"Выбрать HTML документ"_s);
    QCOMPARE(w.Button19->text(), u"Выбрать запускаемый файл"_s);
    QCOMPARE(w.Label1->text(), u"Введите новый  раздел"_s);
    QCOMPARE(w.Edit3->geometry(), QRect(8, 248, 753, 21));
    QCOMPARE(w.Button10->text(), u"Добавить новую корневой раздел"_s);
    QCOMPARE(w.Button10->geometry(), QRect(216, 279, 193, 25));
    QCOMPARE(w.Button11->text(), u"Добавить подраздел"_s);
    QCOMPARE(w.Button1->text(), u"Удалить подраздел"_s);
    QCOMPARE(w.Button12->text(), u"Ввод"_s);
    QCOMPARE(w.DBNavigator4->geometry(), QRect(9, 279, 200, 24));
    // The navigator offers every button DBNavigator knows.
    for (const DBNavigator::Button b : DBNavigator::allButtons()) {
        QVERIFY(w.DBNavigator4->button(b));
    }
    // DBText1 shows the title of the current row, the first one after open.
    QCOMPARE(w.DBText1->text(), u"A"_s);

    QCOMPARE(w.DBGrid5->geometry(), QRect(0, 320, 769, 249));
    // The grid's columns put wav before mid and avi after them, unlike the order of the edit rows,
    // and no column is editable.
    const QStringList titles { u"Тема урока"_s, u"htm"_s, u"jpg"_s, u"wav"_s, u"mid"_s, u"avi"_s, u"test"_s, u"exe"_s };
    const QList<int> widths { 393, 51, 48, 50, 54, 47, 46, 48 };
    QCOMPARE(w.DBGrid5->model()->columnCount(), 8);
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(w.DBGrid5->model()->headerData(i, Qt::Horizontal).toString(), titles[i]);
        QCOMPARE(w.DBGrid5->columnWidth(i), widths[i]);
        QVERIFY(!(w.DBGrid5->model()->flags(w.DBGrid5->model()->index(0, i)) & Qt::ItemIsEditable));
    }
    QCOMPARE(w.DBGrid5->editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(!w.DBGrid5->isSortingEnabled());
}

void TestLessonEditor::addTopic_data()
{
    QTest::addColumn<QString>("tree");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<bool>("child");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("treeAfter");

    const QString tree = u"A\n  A1\nB"_s;
    QTest::addRow("root, nothing selected")
        << tree << QString() << false << u"Новая"_s << u"Новая"_s << u"A\n  A1\nB\nНовая"_s;
    QTest::addRow("root, top-level node selected")
        << tree << u"A"_s << false << u"Новая"_s << u"Новая"_s << u"A\n  A1\nB\nНовая"_s;
    // A sibling of the selected node: at the end of its parent's children.
    QTest::addRow("root, second-level node selected")
        << tree << u"A1"_s << false << u"Новая"_s << u"Новая"_s << u"A\n  A1\n  Новая\nB"_s;
    // With nothing selected a child is added at the top level, as a root would be.
    QTest::addRow("child, nothing selected")
        << tree << QString() << true << u"Новая"_s << u"Новая"_s << u"A\n  A1\nB\nНовая"_s;
    QTest::addRow("child of a top-level node")
        << tree << u"A"_s << true << u"Новая"_s << u"Новая"_s << u"A\n  A1\n  Новая\nB"_s;
    QTest::addRow("child of a second-level node")
        << tree << u"A1"_s << true << u"Новая"_s << u"Новая"_s << u"A\n  A1\n    Новая\nB"_s;
    QTest::addRow("empty tree") << QString() << QString() << false << u"Новая"_s << u"Новая"_s << u"Новая"_s;
    // An empty title still adds a top-level node, dumped as an empty last line, and a row whose
    // title is empty text rather than null.
    QTest::addRow("empty title") << tree << u"B"_s << false << QString() << QString() << u"A\n  A1\nB\n"_s;
    // A title already in the tree is added again.
    QTest::addRow("title that exists") << tree << u"B"_s << true << u"A"_s << u"A"_s << u"A\n  A1\nB\n  A"_s;
    // The typed title is tidied by topicTitle before it reaches the tree and the table.
    QTest::addRow("title mended") << tree << u"A"_s << true << u" \t Новая\r\nтема"_s << u"Новая тема"_s
                                  << u"A\n  A1\n  Новая тема\nB"_s;
}

void TestLessonEditor::addTopic()
{
    QFETCH(QString, tree);
    QFETCH(QString, selected);
    QFETCH(bool, child);
    QFETCH(QString, typed);
    QFETCH(QString, title);
    QFETCH(QString, treeAfter);

    open({ u"A"_s, u"A1"_s, u"B"_s }, tree);
    if (!selected.isEmpty()) {
        m_tree->setCurrentItem(findNode(m_tree.get(), selected));
    }
    QTreeWidgetItem *before = m_tree->currentItem();
    // The selection made above is cleared from the record, so only changes caused by the click are
    // seen.
    m_selections.clear();
    m_form->Edit3->setText(typed);
    (child ? m_form->Button11 : m_form->Button10)->click();

    QVERIFY2(m_messages.errors.isEmpty(), qPrintable(m_messages.errors.join(u'\n')));
    QCOMPARE(dumpTree(m_tree.get()), treeAfter);
    QCOMPARE(m_tree->currentItem(), before); // adding selects nothing
    QVERIFY(m_selections.isEmpty());
    // The change callback runs once for the added node, and the typed text stays in the box.
    QCOMPARE(m_treeChanges, 1);
    QCOMPARE(m_form->Edit3->text(), typed);
    // The new row is written with its title alone and stays current.
    const QStringList rows = storedRows();
    // Three seeded rows plus the new one, last by id, whose attachment fields are null unlike the
    // seeded rows' htm.
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows.last(), title + u"|~|~|~|~|~|~|~"_s);
    // The new row is posted and stays current, which DBText1 shows.
    QCOMPARE(urok().state(), Table::State::Browse);
    QCOMPARE(urok().value(u"urok"_s).toString(), title);
    QCOMPARE(m_form->DBText1->text(), title);
}

void TestLessonEditor::refusedTitleAddsNothing()
{
    open({ u"A"_s }, u"A"_s);
    m_form->Edit3->setText(u"Закон Ома: I = U/R, Ω"_s);
    m_form->Button10->click();
    // A title outside Windows-1251 gives one error naming the character; neither the table nor the
    // tree changes, and the table is back in Browse.
    QCOMPARE(m_messages.errors.size(), 1);
    QVERIFY2(m_messages.errors[0].contains(u"«Ω»"_s), qPrintable(m_messages.errors[0]));
    QCOMPARE(storedRows().size(), 1);
    QCOMPARE(dumpTree(m_tree.get()), u"A"_s);
    QCOMPARE(m_treeChanges, 0);
    QCOMPARE(urok().state(), Table::State::Browse);
}

void TestLessonEditor::deleteTopic_data()
{
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("treeAfter");
    QTest::addColumn<QStringList>("titlesAfter");
    QTest::addColumn<QString>("selection"); // the selection change the delete causes

    const QStringList titles { u"A"_s, u"A1"_s, u"A2"_s, u"B"_s };
    // Only the selected node's row goes; the rows below it stay.
    QTest::addRow("branch") << titles << u"A"_s << u"B"_s << QStringList { u"A1"_s, u"A2"_s, u"B"_s } << u"A -> B"_s;
    // After a delete the tree selects the next sibling, or the previous one when the node was
    // last, so A1 goes to A2, A2 to A1 and B to A.
    QTest::addRow("leaf with a next sibling")
        << titles << u"A1"_s << u"A\n  A2\nB"_s << QStringList { u"A"_s, u"A2"_s, u"B"_s } << u"A1 -> A2"_s;
    QTest::addRow("last leaf") << titles << u"A2"_s << u"A\n  A1\nB"_s << QStringList { u"A"_s, u"A1"_s, u"B"_s }
                               << u"A2 -> A1"_s;
    QTest::addRow("last top-level node") << titles << u"B"_s << u"A\n  A1\n  A2"_s
                                         << QStringList { u"A"_s, u"A1"_s, u"A2"_s } << u"B -> A"_s;
    // A node whose title has no row leaves the tree while the table stays as it was.
    QTest::addRow("no row for the node") << QStringList { u"A"_s, u"B"_s } << u"A2"_s << u"A\n  A1\nB"_s
                                         << QStringList { u"A"_s, u"B"_s } << u"A2 -> A1"_s;
    // With nothing selected the delete does nothing: no selection change and no tree-change call.
    QTest::addRow("nothing selected") << titles << QString() << u"A\n  A1\n  A2\nB"_s << titles << QString();
}

void TestLessonEditor::deleteTopic()
{
    QFETCH(QStringList, titles);
    QFETCH(QString, selected);
    QFETCH(QString, treeAfter);
    QFETCH(QStringList, titlesAfter);
    QFETCH(QString, selection);

    // Every case starts from the same tree: A with children A1 and A2, then B.
    open(titles, u"A\n  A1\n  A2\nB"_s);
    if (!selected.isEmpty()) {
        m_tree->setCurrentItem(findNode(m_tree.get(), selected));
    }
    m_selections.clear();
    m_form->Button1->click();

    QVERIFY2(m_messages.errors.isEmpty(), qPrintable(m_messages.errors.join(u'\n')));
    QCOMPARE(dumpTree(m_tree.get()), treeAfter);
    QStringList stored;
    // Only titles are compared: the first field of each stored row.
    for (const QString &row : storedRows()) {
        stored.append(row.section(u'|', 0, 0));
    }
    QCOMPARE(stored, titlesAfter);
    QCOMPARE(m_selections, selection.isEmpty() ? QStringList() : QStringList { selection });
    QCOMPARE(m_treeChanges, selected.isEmpty() ? 0 : 1);
    // The row check is skipped when the selection did not change or the newly selected node has no
    // row, as A1 in the no-row case.
    if (!selection.isEmpty() && titlesAfter.contains(m_tree->currentItem()->text(0))) {
        // Topic selection ran for the node the tree chose instead.
        QCOMPARE(urok().value(u"urok"_s).toString(), m_tree->currentItem()->text(0));
    }
}

void TestLessonEditor::attachAndDetach_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("clearButton");
    QTest::addColumn<int>("field"); // 1 htm … 7 exe
    // Filters are written as pairs of description and patterns, split by bars.
    QTest::addColumn<QString>("filter");
    // Only the picture row asks for a preview.
    QTest::addColumn<bool>("picture");
    QTest::addColumn<bool>("atRoot"); // the course directory is "/"

    QTest::addRow("htm") << u"Button13"_s << u"BitBtn1"_s << 1 << u"HTML документы|*.htm;*.mht;*.html|Все файлы|*.*"_s
                         << false << false;
    QTest::addRow("jpg") << u"Button14"_s << u"BitBtn2"_s << 2 << u"Рисунки|*.jpg;*.bmp;*.wmf;*.ico|Все файлы|*.*"_s
                         << true << false;
    QTest::addRow("avi") << u"Button15"_s << u"BitBtn3"_s << 3 << u"Видио|*.avi;*.mp4|Все файлы|*.*"_s << false
                         << false;
    QTest::addRow("test") << u"Button16"_s << u"BitBtn4"_s << 4 << u"Test|*.htm;*.txt|Все файлы|*.*"_s << false
                          << false;
    QTest::addRow("mid") << u"Button17"_s << u"BitBtn5"_s << 5 << u"Музыка|*.mid;*.kar;*.wav;*.mp3|Все файлы|*.*"_s
                         << false << false;
    QTest::addRow("wav") << u"Button18"_s << u"BitBtn6"_s << 6 << u"Музыка|*.mid;*.kar;*.wav;*.mp3|Все файлы|*.*"_s
                         << false << false;
    QTest::addRow("exe") << u"Button19"_s << u"BitBtn7"_s << 7 << u"Программы|*.exe|Все файлы|*.*"_s << false << false;
    QTest::addRow("htm, course at the root")
        << u"Button13"_s << u"BitBtn1"_s << 1 << u"HTML документы|*.htm;*.mht;*.html|Все файлы|*.*"_s << false << true;
}

void TestLessonEditor::attachAndDetach()
{
    QFETCH(QString, button);
    QFETCH(QString, clearButton);
    QFETCH(int, field);
    QFETCH(QString, filter);
    QFETCH(bool, picture);
    QFETCH(bool, atRoot);

    open({ u"A"_s, u"B"_s }, u"A\nB"_s);
    // B, the second row by id, is made current; the root case changes the application directory
    // only after open, so the database stays in the temporary course.
    urok().locate(u"urok"_s, u"B"_s);
    if (atRoot) {
        AppDir::set(u"/"_s);
    }
    const QString appDir = AppDir::path();
    FileDialogs::Request asked;
    QString answer;
    // The stub records each request and returns answer; an empty answer is a cancelled dialog.
    FileDialogs::setChooser([&](const FileDialogs::Request &r) {
        asked = r;
        return answer;
    });
    auto *choose = m_form->findChild<QPushButton *>(button);
    auto *clear = m_form->findChild<QPushButton *>(clearButton);
    QVERIFY(choose && clear);
    // Reads B's field by its storedRows index; htm is B.htm from open, the others null.
    const auto fieldOfB = [&] { return storedRows().value(1).split(u'|').value(field); };

    // Cancelled: nothing happens.
    choose->click();
    // The dialog opens in the application directory with the row's filter, preview flag and the
    // form as parent.
    QCOMPARE(asked.directory, appDir);
    QCOMPARE(asked.filter, filter);
    QCOMPARE(asked.previewPictures, picture);
    QCOMPARE(asked.parent, m_form.get());
    QCOMPARE(fieldOfB(), field == 1 ? u"B.htm"_s : u"~"_s);

    // At the root the chosen path starts straight after the slash, so both cases store the same
    // relative text with backslashes.
    answer = (atRoot ? QString() : appDir) + u"/Уроки/Тема B/файл.dat"_s;
    choose->click();
    QVERIFY2(m_messages.errors.isEmpty(), qPrintable(m_messages.errors.join(u'\n')));
    QCOMPARE(fieldOfB(), u"Уроки\\Тема B\\файл.dat"_s);
    QCOMPARE(urok().state(), Table::State::Browse);
    // Row A keeps its title, so the chosen file went to the current row B.
    QCOMPARE(storedRows().value(0).section(u'|', 0, 0), u"A"_s); // the current row only

    // Detached: the empty text, not null.
    clear->click();
    QCOMPARE(fieldOfB(), QString());
    QCOMPARE(urok().state(), Table::State::Browse);
    // The edit box numbered like the field shows the emptied value.
    QCOMPARE(m_form->findChild<DBEdit *>(u"DBEdit%1"_s.arg(field))->text(), QString());
}

void TestLessonEditor::emptyTableGetsARow_data()
{
    QTest::addColumn<bool>("choose");
    QTest::addRow("choose") << true;
    QTest::addRow("clear") << false;
}

void TestLessonEditor::emptyTableGetsARow()
{
    QFETCH(bool, choose);
    // With no row in urok either button adds and posts one; its title stays null, and clearing
    // still writes empty text into the jpg field.
    open({}, QString());
    // The chooser answers with a file directly in the course directory, stored as its bare name.
    FileDialogs::setChooser([](const FileDialogs::Request &) { return AppDir::file(u"p.jpg"_s); });
    (choose ? m_form->Button14 : m_form->BitBtn2)->click();
    QVERIFY2(m_messages.errors.isEmpty(), qPrintable(m_messages.errors.join(u'\n')));
    QCOMPARE(storedRows(), QStringList { choose ? u"~|~|p.jpg|~|~|~|~|~"_s : u"~|~||~|~|~|~|~"_s });
    QCOMPARE(urok().state(), Table::State::Browse);
}

void TestLessonEditor::typedPathsArePosted()
{
    open({ u"A"_s, u"B"_s }, u"A\nB"_s);
    TForm4 &w = *m_form;
    // The form is shown on the editing tab so key clicks reach the edit boxes.
    m_form->show();
    w.PageControl1->setCurrentWidget(w.TabSheet1);
    // "Ввод" with nothing pending does nothing.
    w.Button12->click();
    QCOMPARE(urok().state(), Table::State::Browse);

    // Typing into the avi box puts the table into Edit without writing anything.
    QTest::keyClicks(w.DBEdit3, u"v.avi"_s);
    QCOMPARE(urok().state(), Table::State::Edit);
    QCOMPARE(storedRows().value(0), u"A|A.htm|~|~|~|~|~|~"_s); // not yet written
    // The enter button posts the pending change.
    w.Button12->click();
    QCOMPARE(urok().state(), Table::State::Browse);
    QCOMPARE(storedRows().value(0), u"A|A.htm|~|v.avi|~|~|~|~"_s);

    // A move to another row writes the pending change first.
    w.DBEdit1->selectAll();
    // The htm text is replaced; Next on the navigator posts it before moving, and both boxes then
    // show B.
    QTest::keyClicks(w.DBEdit1, u"a2.htm"_s);
    QCOMPARE(urok().state(), Table::State::Edit);
    w.DBNavigator4->button(DBNavigator::Button::Next)->click();
    QCOMPARE(storedRows().value(0), u"A|a2.htm|~|v.avi|~|~|~|~"_s);
    QCOMPARE(w.DBEdit1->text(), u"B.htm"_s);
    QCOMPARE(w.DBText1->text(), u"B"_s);
}

void TestLessonEditor::navigatorDeleteAsks()
{
    open({ u"A"_s, u"B"_s }, u"A\nB"_s);
    // Delete asks before acting: a no leaves both rows, a yes deletes the current row A.
    QToolButton *remove = m_form->DBNavigator4->button(DBNavigator::Button::Delete);
    m_messages.reply = false;
    remove->click();
    QCOMPARE(m_messages.questions, QStringList { u"Удалить запись?"_s });
    QCOMPARE(storedRows().size(), 2);
    m_messages.reply = true;
    remove->click();
    QCOMPARE(storedRows(), QStringList { u"B|B.htm|~|~|~|~|~|~"_s });
    // The tree is not the navigator's business.
    QCOMPARE(dumpTree(m_tree.get()), u"A\nB"_s);
}

void TestLessonEditor::gridFollowsTable()
{
    // No tree is built, so no selection handler moves the table.
    open({ u"A"_s, u"B"_s, u"C"_s }, QString());
    DBGrid &grid = *m_form->DBGrid5;
    m_form->show();
    m_form->PageControl1->setCurrentWidget(m_form->TabSheet1);
    // The grid's current row follows the table's cursor, and that row is selected.
    QCOMPARE(grid.currentIndex().row(), 0);
    urok().last();
    QCOMPARE(grid.currentIndex().row(), 2);
    QVERIFY(grid.selectionModel()->isRowSelected(2, {}));
    // A click on a line makes its row current.
    const QRect cell = grid.visualRect(grid.model()->index(1, 0));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(urok().currentRow(), 1);
    QCOMPARE(m_form->DBText1->text(), u"B"_s);
    // The pending new row of an insert shows as a line of its own.
    urok().insert();
    // insert shows the pending row as a fourth line and makes it current; cancel removes it and
    // returns to row 1.
    QCOMPARE(grid.model()->rowCount(), 4);
    QCOMPARE(grid.currentIndex().row(), 3);
    urok().cancel();
    QCOMPARE(grid.model()->rowCount(), 3);
    QCOMPARE(grid.currentIndex().row(), 1);
}

// The button beside the test row builds a test folder in the course from a
// question file and makes it the current topic's test; a bad file changes nothing.
void TestLessonEditor::importTestAttachesIt()
{
    open({ u"A"_s, u"B"_s }, u"A\nB"_s);
    TForm4 &w = *m_form;
    // The button sits on Panel4 without overlapping any of the listed widgets.
    QCOMPARE(w.ImportTestButton->text(), u"Импорт теста…"_s);
    QCOMPARE(w.ImportTestButton->parentWidget(), w.Panel4);
    for (QWidget *designed : std::initializer_list<QWidget *> { w.Panel5, w.Label1, w.Edit3, w.Button12 }) {
        QVERIFY(!w.ImportTestButton->geometry().intersects(designed->geometry()));
    }

    QTemporaryDir elsewhere;
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile f(elsewhere.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write(u"Оптика 1.gift"_s, u"Свет — это? {~звук =волна}\n\nЗемля круглая? {T}\n\nЛинза? {=да ~нет}\n"_s.toUtf8());
    write(u"bad.gift"_s, "Q {=a ~b}\n\nQ2 {=a =b ~c}\n");
    QString answer = elsewhere.filePath(u"Оптика 1.gift"_s);
    FileDialogs::Request asked;
    FileDialogs::setChooser([&](const FileDialogs::Request &r) {
        asked = r;
        return answer;
    });
    urok().locate(u"urok"_s, u"B"_s);
    // Index 4 of a stored row is the test field.
    const auto testOfB = [&] { return storedRows().value(1).section(u'|', 4, 4); };

    w.ImportTestButton->click();
    QVERIFY2(m_messages.errors.isEmpty(), qPrintable(m_messages.errors.join(u'\n')));
    QCOMPARE(asked.filter, u"Файлы вопросов (GIFT, Aiken, CSV)|*.gift;*.txt;*.csv|Все файлы|*.*"_s);
    QCOMPARE(testOfB(), u"Оптика 1\\1.htm"_s);
    QVERIFY(QFileInfo(m_dir->filePath(u"Оптика 1/otwet.txt"_s)).isFile());
    QCOMPARE(m_messages.infos.size(), 1);
    QVERIFY2(
        m_messages.infos[0].contains(u"вопросов 2"_s) && m_messages.infos[0].contains(u"строка 3: верно/неверно"_s),
        qPrintable(m_messages.infos[0]));
    QCOMPARE(urok().state(), Table::State::Browse);

    // The same file again: a folder of its own, the old test kept.
    w.ImportTestButton->click();
    // A second import of the same file gets the folder name with 2 appended.
    QCOMPARE(testOfB(), u"Оптика 1 2\\1.htm"_s);
    QVERIFY(QFileInfo(m_dir->filePath(u"Оптика 1/otwet.txt"_s)).isFile());

    answer = elsewhere.filePath(u"bad.gift"_s);
    // The course listing is taken before the bad import, to show that the failure leaves nothing
    // behind.
    const QStringList before = QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    w.ImportTestButton->click();
    QCOMPARE(m_messages.errors.size(), 1);
    QVERIFY2(m_messages.errors[0].contains(u"строка 3"_s), qPrintable(m_messages.errors[0]));
    QCOMPARE(testOfB(), u"Оптика 1 2\\1.htm"_s);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
}

void TestLessonEditor::courseSettingsTab()
{
    open({ u"A"_s }, u"A"_s);
    CourseTab &tab = *m_form->CourseSheet;
    // The tab reads the course settings from korvent.ini in the course directory when it is shown.
    QFile ini(m_dir->filePath(u"korvent.ini"_s));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(u"[course]\ntitle=Оптика\n"_s.toUtf8());
    ini.close();
    m_form->show();
    m_form->PageControl1->setCurrentWidget(&tab);
    QCOMPARE(tab.TitleEdit->text(), u"Оптика"_s);
    QCOMPARE(tab.CreditsEdit->toPlainText(), QString());

    // Saving emits saved once with the values the file then holds: the credits lose their trailing
    // line break, the place its outer blanks, and the field left untouched is empty.
    QSignalSpy saved(&tab, &CourseTab::saved);
    tab.SubtitleEdit->setText(u"для 9 класса"_s);
    tab.CreditsEdit->setPlainText(u"Авторы:\nИ. Н. Иванова\n"_s);
    tab.PlaceEdit->setText(u" Томск 2026 "_s);
    tab.SaveButton->click();
    QVERIFY2(m_messages.errors.isEmpty(), qPrintable(m_messages.errors.join(u'\n')));
    QCOMPARE(saved.size(), 1);
    const CourseSettings::Course expected { u"Оптика"_s, u"для 9 класса"_s, u"Авторы:\nИ. Н. Иванова"_s,
        u"Томск 2026"_s, QString() };
    QCOMPARE(saved.at(0).at(0).value<CourseSettings::Course>(), expected);
    // A fresh CourseSettings reads the same values back from the directory.
    QCOMPARE(CourseSettings(m_dir->path()).course(), std::optional(expected));
}

void TestLessonEditor::coursePictureIsChecked_data()
{
    QTest::addColumn<QString>("file"); // in the course folder unless it begins with "../"
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("result"); // the stored text, or part of the message

    // Only a PNG or BMP of 712 by 390 inside the course folder is accepted, giving text that holds
    // its path relative to the folder; each refusal names the wanted size, the allowed formats or
    // the course folder.
    QTest::addRow("PNG of the window's size")
        << u"art/vhod.png"_s << QByteArray("PNG") << QSize(712, 390) << u"art/vhod.png"_s;
    QTest::addRow("BMP of the window's size") << u"vhod.bmp"_s << QByteArray("BMP") << QSize(712, 390) << u"vhod.bmp"_s;
    QTest::addRow("another size") << u"vhod.png"_s << QByteArray("PNG") << QSize(700, 390) << u"712 × 390"_s;
    QTest::addRow("JPEG") << u"vhod.jpg"_s << QByteArray("JPG") << QSize(712, 390) << u"PNG или BMP"_s;
    QTest::addRow("outside the course") << u"../vhod.png"_s << QByteArray("PNG") << QSize(712, 390)
                                        << u"в папке курса"_s;
}

void TestLessonEditor::coursePictureIsChecked()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, format);
    QFETCH(QSize, size);
    QFETCH(QString, result);

    QTemporaryDir dir;
    const QString course = dir.filePath(u"course"_s);
    // cleanPath resolves ../, so that case writes the picture beside the course folder.
    const QString path = QDir::cleanPath(QDir(course).absoluteFilePath(file));
    QVERIFY(QDir().mkpath(course));
    // The art case needs its subfolder before the picture is saved.
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::yellow);
    QVERIFY(picture.save(path, format.constData()));
    QString outcome;
    // Either the returned text or the AppError message becomes outcome, and only containment is
    // checked.
    try {
        outcome = CourseTab::checkedPicture(course, path);
    } catch (const AppError &e) {
        outcome = e.message();
    }
    QVERIFY2(outcome.contains(result), qPrintable(outcome));
}

// QTEST_MAIN creates the QApplication the form's widgets need.
QTEST_MAIN(TestLessonEditor)
#include "tst_lessoneditor.moc"
