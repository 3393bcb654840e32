// A teacher's first session with a new course, end to end through the
// program's own windows.
#include "CourseDatabase.h"
#include "FileDialogs.h"
#include "Messages.h"
#include "PageView.h"
#include "Resources.h"
#include "Table.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "Unit6.h"
#include "Unit7.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QStringDecoder>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString Password = u"Учитель 2024"_s;

// The windows as the program entry creates and joins them.
struct Program {
    std::unique_ptr<TForm6> signIn = std::make_unique<TForm6>();
    std::unique_ptr<TForm1> main = std::make_unique<TForm1>();
    std::unique_ptr<TForm4> editor = std::make_unique<TForm4>();
    std::unique_ptr<TDataModule2> data = std::make_unique<TDataModule2>();
    std::unique_ptr<TForm3> picture = std::make_unique<TForm3>();
    std::unique_ptr<TForm7> password = std::make_unique<TForm7>();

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
        editor->setTopicTree(window->TreeView1, [window] { window->markTreeChanged(); }, window->ImageList2.value(0));
        editor->bindTables(data->Turok, data->Tjurnal);
    }
    ~Program()
    {
        Form6 = nullptr;
        Form1 = nullptr;
        DataModule2 = nullptr;
    }
};

QTreeWidgetItem *findNode(QTreeWidget *tree, const QString &text)
{
    const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.constFirst();
}

} // namespace

class TestTeacherScenario : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void addsATopicThatStudentsSee();
};

void TestTeacherScenario::addsATopicThatStudentsSee()
{
    RecordingMessages messages;
    Messages::setInstance(&messages);
    const QString oldDir = QDir::currentPath();
    QTemporaryDir dir;
    CourseDatabase::createCourse(dir.path(), Password);
    QVERIFY(QDir(dir.path()).mkpath(u"Уроки/Закон Ома"_s));
    {
        QFile page(dir.filePath(u"Уроки/Закон Ома/урок.htm"_s));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write("<html><body><h1>I = U / R</h1></body></html>");
    }
    QImage scheme(120, 60, QImage::Format_RGB32);
    scheme.fill(Qt::darkGreen);
    QVERIFY(scheme.save(dir.filePath(u"Уроки/Закон Ома/схема.jpg"_s), "JPG"));
    QDir::setCurrent(dir.path());
    const QString course = QDir::currentPath();

    {
        Program program;
        TForm1 &main = *program.main;
        QVERIFY(!main.N1->isVisible());

        // The teacher opens the password window from the menu and signs in.
        main.N4->trigger();
        QVERIFY(program.password->isVisible());
        program.password->Edit1->setText(Password);
        program.password->Button1->click();
        QVERIFY(main.N1->isVisible());
        QVERIFY(!program.password->isVisible());

        main.N1->trigger();
        TForm4 &editor = *program.editor;
        QVERIFY(editor.isVisible());
        editor.PageControl1->setCurrentWidget(editor.TabSheet1);
        editor.Edit3->setText(u"Закон Ома"_s);
        editor.Button10->click();

        FileDialogs::setChooser([&](const FileDialogs::Request &request) -> QString {
            const QString name = request.previewPictures ? u"схема.jpg"_s : u"урок.htm"_s;
            return course + u"/Уроки/Закон Ома/"_s + name;
        });
        editor.Button13->click();
        editor.Button14->click();
        FileDialogs::setChooser({});
        QVERIFY2(messages.errors.isEmpty(), qPrintable(messages.errors.join(u'\n')));
        editor.close();

        // A student selects the new topic: the page shows, the picture opens.
        program.signIn->Edit1->setText(u"Иванов"_s);
        QTreeWidgetItem *node = findNode(main.TreeView1, u"Закон Ома"_s);
        QVERIFY(node);
        main.TreeView1->setCurrentItem(node);
        QCOMPARE(QFileInfo(main.WebBrowser1->path()).canonicalFilePath(),
            QFileInfo(u"Уроки/Закон Ома/урок.htm"_s).canonicalFilePath());
        QVERIFY(main.nn2->isEnabled());
        main.nn2->trigger();
        QVERIFY(program.picture->isVisible());
        QCOMPARE(program.picture->Image1->picture().size(), QSize(120, 60));
        QCOMPARE(program.data->Tjurnal->rowCount(), 1);

        // A draft topic added and deleted again: the tree falls back on the
        // lesson, and topic selection shows it.
        editor.Edit3->setText(u"Черновик"_s);
        editor.Button10->click();
        main.TreeView1->setCurrentItem(findNode(main.TreeView1, u"Черновик"_s));
        QCOMPARE(QFileInfo(main.WebBrowser1->path()).fileName(), u"zas.mht"_s);
        editor.Button1->click();
        QCOMPARE(main.TreeView1->currentItem(), node);
        QCOMPARE(QFileInfo(main.WebBrowser1->path()).fileName(), u"урок.htm"_s);
        QCOMPARE(program.data->Turok->value(u"urok"_s).toString(), u"Закон Ома"_s);
        QCOMPARE(program.data->Tjurnal->rowCount(), 2);

        main.close();
        QVERIFY2(messages.errors.isEmpty(), qPrintable(messages.errors.join(u'\n')));
    }

    // After a restart the tree file holds the topic, and it still works.
    QFile tree(u"log.log"_s);
    QVERIFY(tree.open(QIODevice::ReadOnly));
    QStringDecoder cp1251("windows-1251");
    QCOMPARE(QString(cp1251(tree.readAll())), u"Закон Ома\r\n"_s);
    {
        Program program;
        QTreeWidgetItem *node = findNode(program.main->TreeView1, u"Закон Ома"_s);
        QVERIFY(node);
        program.main->TreeView1->setCurrentItem(node);
        QCOMPARE(QFileInfo(program.main->WebBrowser1->path()).fileName(), u"урок.htm"_s);
        QCOMPARE(program.data->Turok->value(u"jpg"_s).toString(), u"Уроки\\Закон Ома\\схема.jpg"_s);
    }
    QDir::setCurrent(oldDir);
    Messages::setInstance(nullptr);
}

QTEST_MAIN(TestTeacherScenario)
#include "tst_teacherscenario.moc"
