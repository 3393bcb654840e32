/*
 * Tests the shell's main window TForm1: its menus and layout, start-up from the tree file and
 * course settings, folding the topic list, saving the tree on exit, the clock, and what selecting
 * a topic does. init gives each test a new temporary directory and cleanup closes the windows and
 * restores the working directory. makeCourse then builds a course there, with five urok rows and a
 * tree file, and makes it the current directory, and openWindows opens the shell windows on it.
 * RecordingMessages collects error texts, which most tests expect to stay empty. The selection
 * tests read the enabled state of the commands, the page shown in the view and the rows written to
 * Tjurnal.
 */
#include "ShellWindows.h"
#include "TreeTestSupport.h"
#include "CourseDatabase.h"
#include "Messages.h"
#include "PageView.h"
#include "Resources.h"
#include "Table.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit6.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <memory>

using namespace Qt::StringLiterals;
using TreeTestSupport::dumpTree;
using TreeTestSupport::findNode;

namespace {

// Gives a title the bytes that the saved tree file holds, for a byte-wise comparison with that
// file.
QByteArray cp1251(const QString &text)
{
    QStringEncoder encoder("windows-1251");
    return encoder.encode(text);
}

// Creates missing folders and truncates an existing file, so every file the course needs can be
// written in one call.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void layoutAndMenu();
    void formCreateLoadsTreeAndStartPage();
    void formCreateWithoutTreeFile();
    void foldButtons();
    void shutdownSavesTreeAndEnds();
    void failingSaveKeepsRunning();
    void clockShowsDateAndTime();

    void selection_data();
    void selection();
    void unknownTitleKeepsCurrentRow();
    void visitsAreNotMerged();
    void selectionMarksNode();
    void lessonPageAndAboutCommands();
    void pictureCommand();

private:
    void makeCourse(const QByteArray &tree);
    void openWindows();

    // Held by pointer so each test gets a new directory; cleanup resets it after the working
    // directory has been moved out of it.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_oldCwd;
    RecordingMessages m_messages;
    ShellWindows m_shell;
};

void TestMainWindow::init()
{
    m_oldCwd = QDir::currentPath();
    m_dir = std::make_unique<QTemporaryDir>();
    Messages::setInstance(&m_messages);
    m_messages.clear();
}

void TestMainWindow::cleanup()
{
    // The windows are closed while m_messages is still installed, because closing writes a changed
    // tree and can report errors.
    m_shell.close();
    Messages::setInstance(nullptr);
    QDir::setCurrent(m_oldCwd);
    m_dir.reset();
}

// A course with topics A (page), B (page), C (page named but missing),
// D (empty page text), E (blanks in every field), and a tree A, B / C, D, E.
void TestMainWindow::makeCourse(const QByteArray &tree)
{
    const QString dir = m_dir->path();
    CourseDatabase::createCourse(dir, u"x"_s);
    writeFile(dir + u"/log.log"_s, tree);
    // The pages lie under "Lessons" with lower-case names, while urok stores 'lessons\A.htm', so a
    // page has to be found on disk despite the letter case.
    writeFile(dir + u"/Lessons/a.htm"_s, "<html><body>A</body></html>");
    writeFile(dir + u"/Lessons/b.htm"_s, "<html><body>B</body></html>");
    // zas.mht is the start page; the view also shows it for topics without a usable page.
    writeFile(dir + u"/zas.mht"_s, "start");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"setup"_s);
        db.setDatabaseName(dir + u"/db1.sqlite"_s);
        QVERIFY(db.open());
        QSqlQuery q(db);
        // Row D holds empty strings and row E single blanks in every field; the selection rows
        // show that empty fields disable the commands while blanks enable them.
        QVERIFY(q.exec(u"INSERT INTO urok (urok, htm, jpg, avi, test, mid, wav, exe) VALUES "
                       "('Тема A', 'lessons\\A.htm', 'x.jpg', NULL, NULL, NULL, NULL, NULL), "
                       "('Тема B', 'Lessons\\b.htm', NULL, 'v.avi', 't\\1.htm', NULL, 'n.wav', 'calc'), "
                       "('Тема C', 'Lessons\\gone.htm', NULL, NULL, NULL, NULL, NULL, NULL), "
                       "('Тема D', '', '', '', '', '', '', ''), "
                       "('Тема E', ' ', ' ', ' ', ' ', ' ', ' ', ' ')"_s));
    }
    QSqlDatabase::removeDatabase(u"setup"_s);
    QDir::setCurrent(dir);
}

void TestMainWindow::openWindows()
{
    m_shell.open();
}

// Five topic lines in Windows-1251 with CRLF ends; the third starts with a tab, which makes it a
// child of the second.
const QByteArray DefaultTree = "\xD2\xE5\xEC\xE0 A\r\n\xD2\xE5\xEC\xE0 B\r\n\t\xD2\xE5\xEC\xE0 C\r\n\xD2\xE5\xEC\xE0 "
                               "D\r\n\xD2\xE5\xEC\xE0 E\r\n";

void TestMainWindow::layoutAndMenu()
{
    makeCourse(DefaultTree);
    openWindows();
    TForm1 &w = *m_shell.main;
    QCOMPARE(w.windowTitle(), u"Обучающая система"_s);
    // The captions are compared exactly, trailing blanks and backslashes included.
    const QList<std::pair<QAction *, QString>> items {
        { w.nn1, u"HTML  "_s },
        { w.nn2, u"Схема   "_s },
        { w.nn3, u"Video    "_s },
        { w.nn4, u"Приложение"_s },
        { w.nn6->menuAction(), u"Мелодия "_s },
        { w.N5, u"Вкл\\Выкл. Мелодию"_s },
        { w.N7, u"Выбрать мелодию"_s },
        { w.nn7->menuAction(), u"   Звук                 "_s },
        { w.N8, u"Вкл\\выкл звук"_s },
        { w.nn5, u"Начать тестирование           "_s },
        { w.N1, u"Редактирование"_s },
        { w.N4, u"Пароль"_s },
        { w.N2, u"О программе"_s },
        { w.N3, u"Выход"_s },
    };
    for (const auto &[action, caption] : items) {
        QCOMPARE(action->text(), caption);
    }
    // Pictures beside the captions of the items that have one.
    for (QAction *a : { w.nn1, w.nn2, w.nn3, w.nn4, w.nn5, w.nn6->menuAction(), w.nn7->menuAction() }) {
        QVERIFY2(!a->icon().isNull(), qPrintable(a->objectName()));
    }
    QVERIFY(!w.N1->isVisible());
    QVERIFY(!w.N5->isChecked());
    QVERIFY(!w.N8->isChecked());
    QVERIFY(w.N6->isSeparator());
    QCOMPARE(w.BitBtn5->text(), u"Свернуть список тем"_s);
    QCOMPARE(w.BitBtn4->text(), u"Развернуть список тем"_s);
    QCOMPARE(w.Panel2->width(), 345);
    QCOMPARE(w.Panel1->height(), 33);
    QCOMPARE(w.StatusBar1.size(), 3);
    // The title label follows the current topic row.
    QCOMPARE(w.DBText1->text(), u"Тема A"_s);
    // Moving Turok's current row updates DBText1 without any tree selection.
    m_shell.data->Turok->locate(u"urok"_s, u"Тема C"_s);
    QCOMPARE(w.DBText1->text(), u"Тема C"_s);
}

void TestMainWindow::formCreateLoadsTreeAndStartPage()
{
    makeCourse(DefaultTree);
    // The credits value holds literal \n escapes, which split it into three lines; the status bar
    // shows those lines on one line, as compared below.
    writeFile(m_dir->path() + u"/korvent.ini"_s,
        u"[course]\ntitle=Физика\ncredits=Авторы:\\nИ. Иванова\\nП. Петров\n"_s.toUtf8());
    openWindows();
    TForm1 &w = *m_shell.main;
    QVERIFY(m_messages.errors.isEmpty());
    // AppDir follows the working directory that makeCourse set.
    QCOMPARE(AppDir::path(), QDir::currentPath());
    QCOMPARE(dumpTree(w.TreeView1), u"Тема A\nТема B\n  Тема C\nТема D\nТема E"_s);
    QCOMPARE(w.WebBrowser1->path(), AppDir::file(u"zas.mht"_s));
    // The credits come from the course's settings, on one line.
    QCOMPARE(w.StatusBar1[2]->text(), u"Авторы: И. Иванова; П. Петров"_s);
    // With no topic selected yet, the picture, video, program and test commands start disabled,
    // while nn1 and N8 are enabled.
    for (QAction *a : { w.nn2, w.nn3, w.nn4, w.nn5 }) {
        QVERIFY(!a->isEnabled());
    }
    QVERIFY(w.nn1->isEnabled());
    QVERIFY(w.N8->isEnabled());
}

void TestMainWindow::formCreateWithoutTreeFile()
{
    makeCourse(DefaultTree);
    QFile::remove(u"log.log"_s);
    openWindows();
    TForm1 &w = *m_shell.main;
    // Exactly one error, with the full path of the missing tree file.
    QCOMPARE(m_messages.errors.size(), 1);
    QVERIFY2(m_messages.errors[0].startsWith(u"Cannot open file \""_s + AppDir::file(u"log.log"_s) + u"\". "_s),
        qPrintable(m_messages.errors[0]));
    // The rest of the start-up did not happen: one untitled topic, no start
    // page, no credits, and the commands left enabled.
    QCOMPARE(w.TreeView1->topLevelItemCount(), 1);
    QCOMPARE(w.TreeView1->topLevelItem(0)->text(0), QString());
    QVERIFY(w.WebBrowser1->path().isEmpty());
    QVERIFY(w.StatusBar1[2]->text().isEmpty());
    for (QAction *a : { w.nn2, w.nn3, w.nn4, w.nn5 }) {
        QVERIFY(a->isEnabled());
    }
    // Nothing is written over a file that failed to load, unless the tree changed.
    w.close();
    QVERIFY(!QFile::exists(u"log.log"_s));
}

void TestMainWindow::foldButtons()
{
    makeCourse(DefaultTree);
    openWindows();
    TForm1 &w = *m_shell.main;
    // BitBtn5Click shrinks Panel2 from 345 to 15 pixels and swaps the buttons, and BitBtn4Click
    // undoes both; isVisibleTo is used because the window is never shown, so isVisible would be
    // false for both buttons.
    w.BitBtn5Click();
    QVERIFY(w.BitBtn4->isVisibleTo(w.Panel1));
    QVERIFY(!w.BitBtn5->isVisibleTo(w.Panel1));
    QCOMPARE(w.Panel2->width(), 15);
    w.BitBtn4Click();
    QVERIFY(!w.BitBtn4->isVisibleTo(w.Panel1));
    QVERIFY(w.BitBtn5->isVisibleTo(w.Panel1));
    QCOMPARE(w.Panel2->width(), 345);
}

void TestMainWindow::shutdownSavesTreeAndEnds()
{
    // LF line ends with a blank-indented child; the save writes CRLF and a tab, so this tree comes
    // back as "A\r\nB\r\n\tC\r\n" followed by the new node.
    makeCourse("A\nB\n C");
    openWindows();
    m_shell.signIn->show();
    m_shell.main->show();
    new QTreeWidgetItem(m_shell.main->TreeView1, QStringList { u"Новая"_s });
    // Without this mark a close writes nothing, as formCreateWithoutTreeFile shows.
    m_shell.main->markTreeChanged();
    m_shell.main->N3Click();
    QVERIFY(!m_shell.main->isVisible());
    QVERIFY(!m_shell.signIn->isVisible());
    QFile f(u"log.log"_s);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("A\r\nB\r\n\tC\r\n") + cp1251(u"Новая"_s) + "\r\n");
}

void TestMainWindow::failingSaveKeepsRunning()
{
    makeCourse(DefaultTree);
    openWindows();
    m_shell.signIn->show();
    m_shell.main->show();
    // A directory in the file's place: the tree cannot be written.
    QVERIFY(QFile::remove(u"log.log"_s));
    // A directory of the same name makes writing fail: close reports "Cannot create file" and
    // leaves both windows open.
    QVERIFY(QDir().mkdir(u"log.log"_s));
    m_shell.main->close();
    QCOMPARE(m_messages.errors.size(), 1);
    QVERIFY2(m_messages.errors[0].startsWith(u"Cannot create file \""_s), qPrintable(m_messages.errors[0]));
    QVERIFY(m_shell.main->isVisible());
    QVERIFY(m_shell.signIn->isVisible());
    // Closing again tries again.
    QVERIFY(QDir().rmdir(u"log.log"_s));
    // Once the name is free, the same close hides the window and writes the file.
    m_shell.main->close();
    QVERIFY(!m_shell.main->isVisible());
    QVERIFY(QFileInfo(u"log.log"_s).isFile());
}

void TestMainWindow::clockShowsDateAndTime()
{
    makeCourse(DefaultTree);
    openWindows();
    QVERIFY(m_shell.main->StatusBar1[0]->text().isEmpty());
    // Called directly instead of waiting for the timer: the date goes to the first panel and the
    // time, with two colons, to the second.
    m_shell.main->Timer1Timer();
    QCOMPARE(
        m_shell.main->StatusBar1[0]->text(), QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat));
    QVERIFY(m_shell.main->StatusBar1[1]->text().count(u':') == 2);
    QVERIFY(m_shell.main->Timer1->isActive());
    QCOMPARE(m_shell.main->Timer1->interval(), 1000);
}

void TestMainWindow::selection_data()
{
    QTest::addColumn<QString>("node");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("page"); // file name expected in the page view
    QTest::addColumn<QString>("enabled"); // nn2 nn3 N8 nn5 nn1 nn4 as 0/1
    QTest::addColumn<int>("journalRows");

    // A command is enabled when its urok field is not empty, without checking the file: A has htm
    // and jpg, so nn2 and nn1 are on even though x.jpg does not exist.
    QTest::addRow("page shown, visit written") << "Тема A"
                                               << "Иванов"
                                               << "a.htm"
                                               << "100010" << 1;
    // An empty name writes no visit, while a name of blanks does.
    QTest::addRow("no name, nothing written") << "Тема A"
                                              << ""
                                              << "a.htm"
                                              << "100010" << 0;
    QTest::addRow("name of blanks counts") << "Тема A"
                                           << "  "
                                           << "a.htm"
                                           << "100010" << 1;
    QTest::addRow("every command") << "Тема B"
                                   << "Иванов"
                                   << "b.htm"
                                   << "011111" << 1;
    // C's page is missing, so the start page stays and no visit is written; yet nn1 is enabled,
    // because the field is set.
    QTest::addRow("page named but missing") << "Тема C"
                                            << "Иванов"
                                            << "zas.mht"
                                            << "000010" << 0;
    QTest::addRow("empty texts") << "Тема D"
                                 << "Иванов"
                                 << "zas.mht"
                                 << "000000" << 0;
    // In these rows a visit appears only when the topic's own page opens: D and E have a name but
    // write nothing.
    QTest::addRow("blanks enable every command") << "Тема E"
                                                 << "Иванов"
                                                 << "zas.mht"
                                                 << "111111" << 0;
}

void TestMainWindow::selection()
{
    QFETCH(QString, node);
    QFETCH(QString, name);
    QFETCH(QString, page);
    QFETCH(QString, enabled);
    QFETCH(int, journalRows);

    makeCourse(DefaultTree);
    openWindows();
    m_shell.signIn->Edit1->setText(name);
    m_shell.signIn->Edit2->setText(u"9А"_s);
    TForm1 &w = *m_shell.main;
    // findNode searches the whole tree, which reaches C under B.
    w.TreeView1->setCurrentItem(findNode(w.TreeView1, node));
    QVERIFY(m_messages.errors.isEmpty());
    QCOMPARE(QFileInfo(w.WebBrowser1->path()).fileName(), page);
    QString actual;
    for (QAction *a : { w.nn2, w.nn3, w.N8, w.nn5, w.nn1, w.nn4 }) {
        actual += a->isEnabled() ? u'1' : u'0';
    }
    QCOMPARE(actual, enabled);
    Table &j = *m_shell.data->Tjurnal;
    QCOMPARE(j.rowCount(), journalRows);
    if (journalRows == 1) {
        j.first();
        QCOMPARE(j.value(u"urok"_s).toString(), node);
        QCOMPARE(j.value(u"fio"_s).toString(), name);
        QCOMPARE(j.value(u"gruppa"_s).toString(), u"9А"_s);
        // A visit is written with mark 0 and today's date.
        QCOMPARE(j.value(u"ocenka"_s).toInt(), 0);
        QCOMPARE(j.value(u"data"_s).toDate(), QDate::currentDate());
    }
}

void TestMainWindow::unknownTitleKeepsCurrentRow()
{
    // X gets a tree node but no urok row.
    makeCourse(DefaultTree + "\xD2\xE5\xEC\xE0 X\r\n");
    openWindows();
    m_shell.signIn->Edit1->setText(u"Петров"_s);
    TForm1 &w = *m_shell.main;
    w.TreeView1->setCurrentItem(findNode(w.TreeView1, u"Тема B"_s));
    w.TreeView1->setCurrentItem(findNode(w.TreeView1, u"Тема X"_s));
    // No row holds the title: everything follows the row current before,
    // and the visit carries the new node's title.
    QCOMPARE(w.DBText1->text(), u"Тема B"_s);
    QVERIFY(w.nn3->isEnabled());
    QCOMPARE(QFileInfo(w.WebBrowser1->path()).fileName(), u"b.htm"_s);
    Table &j = *m_shell.data->Tjurnal;
    QCOMPARE(j.rowCount(), 2);
    j.last();
    QCOMPARE(j.value(u"urok"_s).toString(), u"Тема X"_s);
}

void TestMainWindow::visitsAreNotMerged()
{
    makeCourse(DefaultTree);
    openWindows();
    m_shell.signIn->Edit1->setText(u"Иванов"_s);
    TForm1 &w = *m_shell.main;
    QTreeWidgetItem *a = findNode(w.TreeView1, u"Тема A"_s);
    QTreeWidgetItem *b = findNode(w.TreeView1, u"Тема B"_s);
    w.TreeView1->setCurrentItem(a);
    w.TreeView1->setCurrentItem(b);
    w.TreeView1->setCurrentItem(a);
    w.TreeView1->setCurrentItem(a); // already selected: nothing happens
    QCOMPARE(m_shell.data->Tjurnal->rowCount(), 3);
    // The tree losing its selected node selects another, which is recorded too.
    delete a;
    QCOMPARE(w.TreeView1->currentItem(), b);
    QCOMPARE(m_shell.data->Tjurnal->rowCount(), 4);
}

void TestMainWindow::selectionMarksNode()
{
    makeCourse(DefaultTree);
    openWindows();
    TForm1 &w = *m_shell.main;
    QTreeWidgetItem *a = findNode(w.TreeView1, u"Тема A"_s);
    QTreeWidgetItem *d = findNode(w.TreeView1, u"Тема D"_s);
    // ImageList2 entry 0 marks unselected nodes and entry 1 the selected node; cache keys compare
    // the pixmaps by identity.
    const qint64 nodePicture = w.ImageList2[0].cacheKey();
    const qint64 selectedPicture = w.ImageList2[1].cacheKey();
    QCOMPARE(a->icon(0).cacheKey(), nodePicture);
    w.TreeView1->setCurrentItem(a);
    QCOMPARE(a->icon(0).cacheKey(), selectedPicture);
    w.TreeView1->setCurrentItem(d);
    QCOMPARE(a->icon(0).cacheKey(), nodePicture);
    QCOMPARE(d->icon(0).cacheKey(), selectedPicture);
}

void TestMainWindow::lessonPageAndAboutCommands()
{
    makeCourse(DefaultTree);
    openWindows();
    m_shell.signIn->Edit1->setText(u"Иванов"_s);
    TForm1 &w = *m_shell.main;
    // help.mht is shown even though this course has no such file.
    w.N2Click();
    QCOMPARE(w.WebBrowser1->path(), AppDir::file(u"help.mht"_s)); // not checked to exist
    w.TreeView1->setCurrentItem(findNode(w.TreeView1, u"Тема A"_s));
    // N2 first moves the view off the lesson page, so nn1 has to show it again.
    w.N2Click();
    w.nn1Click();
    QCOMPARE(QFileInfo(w.WebBrowser1->path()).fileName(), u"a.htm"_s);
    QCOMPARE(m_shell.data->Tjurnal->rowCount(), 1); // the command records no visit
    // A page that has gone: the command does nothing and says nothing.
    QVERIFY(QFile::remove(u"Lessons/a.htm"_s));
    w.N2Click();
    w.nn1Click();
    QCOMPARE(QFileInfo(w.WebBrowser1->path()).fileName(), u"help.mht"_s);
    QVERIFY(m_messages.errors.isEmpty());
}

void TestMainWindow::pictureCommand()
{
    makeCourse(DefaultTree);
    openWindows();
    TForm1 &w = *m_shell.main;
    w.TreeView1->setCurrentItem(findNode(w.TreeView1, u"Тема A"_s));
    w.nn2Click(); // x.jpg does not exist: nothing happens
    QVERIFY(!m_shell.picture->isVisible());
    QVERIFY(m_messages.errors.isEmpty());
    QImage image(400, 100, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // The picture ends up as x.jpg, the name stored for topic A.
    QVERIFY(image.save(u"X.JPG"_s, "JPG"));
    QFile::rename(u"X.JPG"_s, u"x.jpg"_s);
    w.nn2Click();
    QVERIFY(m_shell.picture->isVisible());
    // picture() returns the full 400x100 image; fitting it to the box is left to
    // PictureBox::placement.
    QCOMPARE(m_shell.picture->Image1->picture().size(), QSize(400, 100));
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
