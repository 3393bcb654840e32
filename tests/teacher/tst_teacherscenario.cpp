// A teacher's sessions with the demonstration course, end to end through the
// program's own windows.
#include "DemoCourse.h"
#include "DataControls.h"
#include "FileDialogs.h"
#include "Messages.h"
#include "PageView.h"
#include "PrintedReport.h"
#include "Resources.h"
#include "Table.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "Unit6.h"
#include "Unit7.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// init makes the demo course with this password, and signInAsTeacher types it, so the two must
// match.
const QString Password = u"Учитель-8А"_s;

// The windows as the program entry creates and joins them.
struct Program {
    std::unique_ptr<TForm6> signIn = std::make_unique<TForm6>();
    std::unique_ptr<TForm1> main = std::make_unique<TForm1>();
    std::unique_ptr<TForm4> editor = std::make_unique<TForm4>();
    std::unique_ptr<TDataModule2> data = std::make_unique<TDataModule2>();
    std::unique_ptr<TForm3> picture = std::make_unique<TForm3>();
    std::unique_ptr<TForm7> password = std::make_unique<TForm7>();

    // Fills the global pointers Form6, Form1 and DataModule2, and joins the windows to the tables
    // and to one another. The destructor clears those pointers so none outlives this Program.
    Program()
    {
        Form6 = signIn.get();
        Form1 = main.get();
        DataModule2 = data.get();
        main->bindTopics(data->Turok);
        signIn->setMainWindow(main.get());
        main->setWindows({ signIn.get(), nullptr, password.get(), editor.get(), picture.get() });
        password->setPasswordTable(data->Tpas);
        password->setEditCommand(main->N1);
        TForm1 *window = main.get();
        // The editor works on the main window's topic tree. The callback marks that tree as
        // changed, and the first icon of ImageList2 is handed over with it.
        editor->setTopicTree(
            window->TreeView1, [window] { window->markTreeChanged(); }, window->ImageList2.value(0));
        editor->bindTables(data->Turok, data->Tjurnal);
    }
    ~Program()
    {
        Form6 = nullptr;
        Form1 = nullptr;
        DataModule2 = nullptr;
    }

    // The password window from the menu, then the editor.
    void signInAsTeacher()
    {
        // N4 opens the password window; the right password shows the hidden N1 item, which then
        // opens the editor.
        main->N4->trigger();
        QVERIFY(password->isVisible());
        password->Edit1->setText(Password);
        password->Button1->click();
        QVERIFY(main->N1->isVisible());
        QVERIFY(!password->isVisible());
        main->N1->trigger();
        QVERIFY(editor->isVisible());
    }
};

// Searches the whole tree, not only the top-level items, and returns the first exact match or
// null.
QTreeWidgetItem *findNode(QTreeWidget *tree, const QString &text)
{
    const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.constFirst();
}

} // namespace

class TestTeacherScenario : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void addsATopicThatStudentsSee();
    void printsOneStudentsJournal();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_oldDir;
    RecordingMessages m_messages;
};

void TestTeacherScenario::init()
{
#ifndef MAKE_DEMO_COURSE
    // Every test needs the demo course, so without the tool the whole class is skipped.
    QSKIP("the demonstration course tool is not part of this build");
#else
    m_messages.clear();
    Messages::setInstance(&m_messages);
    // The old folder is saved, then the current folder moves into the course, because the tests
    // open relative paths such as log.log and lessons/vah.htm.
    m_oldDir = QDir::currentPath();
    m_dir = std::make_unique<QTemporaryDir>();
    const QString course = m_dir->filePath(u"course"_s);
    const QString failure = makeDemoCourse(course, Password.toUtf8());
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QDir::setCurrent(course);
#endif
}

void TestTeacherScenario::cleanup()
{
    FileDialogs::setChooser({});
    // The check is needed because init may have skipped before saving a folder.
    if (!m_oldDir.isEmpty()) {
        QDir::setCurrent(m_oldDir);
    }
    m_dir.reset();
    Messages::setInstance(nullptr);
}

void TestTeacherScenario::addsATopicThatStudentsSee()
{
    const QString course = QDir::currentPath();
    const QString title = u"Закон Ома: задачи"_s;
    {
        Program program;
        TForm1 &main = *program.main;
        // N1, the editor's menu item, stays hidden until the teacher signs in.
        QVERIFY(!main.N1->isVisible());
        program.signInAsTeacher();

        // A subtopic of "Закон Ома" with a page and a scheme of the course.
        TForm4 &editor = *program.editor;
        editor.PageControl1->setCurrentWidget(editor.TabSheet1);
        // Choosing Закон Ома first makes Button11 add the title as its subtopic, as the parent
        // check below confirms.
        main.TreeView1->setCurrentItem(findNode(main.TreeView1, u"Закон Ома"_s));
        editor.Edit3->setText(title);
        editor.Button11->click();
        // Picture requests get the scheme and all other requests get the lesson page, so Button13
        // and Button14 each pick the right file.
        FileDialogs::setChooser([&](const FileDialogs::Request &request) -> QString {
            QString chosen = course;
            chosen += request.previewPictures ? u"/schemes/vah.jpg"_s : u"/lessons/vah.htm"_s;
            return chosen;
        });
        editor.Button13->click();
        editor.Button14->click();
        FileDialogs::setChooser({});
        QVERIFY2(m_messages.errors.isEmpty(), qPrintable(m_messages.errors.join(u'\n')));
        editor.close();

        // A student selects the new topic: the page shows, the scheme opens.
        program.signIn->Edit1->setText(u"Петров Олег"_s);
        program.signIn->Edit2->setText(u"8Б"_s);
        QTreeWidgetItem *node = findNode(main.TreeView1, title);
        QVERIFY(node);
        QCOMPARE(node->parent()->text(0), u"Закон Ома"_s);
        main.TreeView1->setCurrentItem(node);
        QCOMPARE(QFileInfo(main.WebBrowser1->path()).canonicalFilePath(),
            QFileInfo(u"lessons/vah.htm"_s).canonicalFilePath());
        // nn2 opens TForm3, whose picture must have the scheme file's own size.
        QVERIFY(main.nn2->isEnabled());
        main.nn2->trigger();
        QVERIFY(program.picture->isVisible());
        QCOMPARE(program.picture->Image1->picture().size(), QImageReader(u"schemes/vah.jpg"_s).size());
        Table &journal = *program.data->Tjurnal;
        // Selecting the topic as a student appended a journal row with the signed-in name and the
        // topic title.
        journal.last();
        QCOMPARE(journal.value(u"fio"_s).toString(), u"Петров Олег"_s);
        QCOMPARE(journal.value(u"urok"_s).toString(), title);

        // A draft topic added and deleted again: the tree falls back on the
        // lesson, and topic selection shows it.
        editor.Edit3->setText(u"Черновик"_s);
        editor.Button10->click();
        main.TreeView1->setCurrentItem(findNode(main.TreeView1, u"Черновик"_s));
        QCOMPARE(QFileInfo(main.WebBrowser1->path()).fileName(), u"zas.mht"_s);
        editor.Button1->click();
        QVERIFY(!findNode(main.TreeView1, u"Черновик"_s));
        // After the delete, the selection returns to the new topic, and both the page and the
        // current lesson row follow it.
        QCOMPARE(main.TreeView1->currentItem(), node);
        QCOMPARE(QFileInfo(main.WebBrowser1->path()).fileName(), u"vah.htm"_s);
        QCOMPARE(program.data->Turok->value(u"urok"_s).toString(), title);

        main.close();
        QVERIFY2(m_messages.errors.isEmpty(), qPrintable(m_messages.errors.join(u'\n')));
    }

    // After a restart the tree file holds the topic, and it still works.
    QFile tree(u"log.log"_s);
    QVERIFY(tree.open(QIODevice::ReadOnly));
    QStringDecoder cp1251("windows-1251");
    const QString lines = cp1251(tree.readAll());
    QVERIFY2(lines.contains(u"\r\n\tПараллельное соединение\r\n\t"_s + title + u"\r\nРабота и мощность тока\r\n"_s),
        qPrintable(lines));
    QVERIFY(!lines.contains(u"Черновик"_s));
    {
        // A fresh Program reloads the tree and the tables from the course files.
        Program program;
        QTreeWidgetItem *node = findNode(program.main->TreeView1, title);
        QVERIFY(node);
        program.main->TreeView1->setCurrentItem(node);
        QCOMPARE(QFileInfo(program.main->WebBrowser1->path()).fileName(), u"vah.htm"_s);
        // The picture path is stored relative to the course, with a backslash.
        QCOMPARE(program.data->Turok->value(u"jpg"_s).toString(), u"schemes\\vah.jpg"_s);
    }
}

void TestTeacherScenario::printsOneStudentsJournal()
{
    const QString gs = ghostscript();
    // An empty path means ghostscript was not found; the test then fails instead of skipping.
    if (gs.isEmpty()) {
        QFAIL("install ghostscript: it reads the text of the saved PDF back");
    }
    const QString pdf = m_dir->filePath(u"jurnal.pdf"_s);
    Program program;
    program.signInAsTeacher();
    TForm4 &editor = *program.editor;
    // The editor opens on the journal sheet, showing all ten journal rows.
    QCOMPARE(editor.PageControl1->currentWidget(), editor.TabSheet6);
    QCOMPARE(editor.DBGrid4->model()->rowCount(), 10);
    // Turning the filter on and typing her full name narrows the grid to her four rows before
    // printing.
    editor.CheckBox1->click();
    editor.Edit1->setText(u"Смирнова Анна Олеговна"_s);
    QCOMPARE(editor.DBGrid4->model()->rowCount(), 4);

    QVERIFY(saveReportAsPdf(editor.Button2, pdf));
    QVERIFY2(m_messages.errors.isEmpty(), qPrintable(m_messages.errors.join(u'\n')));

    // The text layer gives dates back reliably (the names are drawn in
    // Cyrillic glyphs): one per printed row, her four and no other.
    const QString printed = pdfText(gs, pdf);
    QCOMPARE(printed.count(QRegularExpression(u"\\b\\d{1,2}\\s+[A-Z][a-z]{2}\\s+\\d{4}\\b"_s)), 4);
    // Her points: the test scored 92 and three visits with 0.
    QVERIFY2(printed.contains(QRegularExpression(u"\\b92\\b"_s)), qPrintable(printed));
    QVERIFY2(!printed.contains(QRegularExpression(u"\\b68\\b"_s)), qPrintable(printed));
}

QTEST_MAIN(TestTeacherScenario)
#include "tst_teacherscenario.moc"
