// The program's own write paths with the course database refusing writes,
// then accepting them again: every row is whole or not there, none is written
// twice, and each refusal shows one error box.
#include "CourseDatabase.h"
#include "Messages.h"
#include "PageView.h"
#include "Resources.h"
#include "Table.h"
#include "Unit1.h"
#include "Unit13.h"
#include "Unit2.h"
#include "Unit4.h"
#include "Unit5.h"
#include "Unit6.h"
#include "Windows.h"
#include "testing/KeyFixtures.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

// The three write paths tested; each data row also names the table whose inserts the trigger
// refuses.
enum class Path { TopicClick, ResultConfirm, AddTopic };

} // namespace

class TestRefusedWrites : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void refusedThenAccepted_data();
    void refusedThenAccepted();

private:
    // A failing QVERIFY here returns from this helper only; the case is marked failed, but init
    // goes on.
    void write(const QString &relative, const QByteArray &bytes);
    void exec(const QString &sql);
    QStringList rows(const QString &sql);
    QTreeWidgetItem *node(const QString &title) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_oldCwd;
    Windows m_windows;
    RecordingMessages m_messages;
};

void TestRefusedWrites::write(const QString &relative, const QByteArray &bytes)
{
    const QString path = m_dir->filePath(relative);
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

void TestRefusedWrites::exec(const QString &sql)
{
    // Runs on the program's own connection, so the trigger lands in the database the program
    // writes to.
    QSqlQuery query(DataModule2->Tjurnal->database());
    QVERIFY2(query.exec(sql), qPrintable(query.lastError().text()));
}

QStringList TestRefusedWrites::rows(const QString &sql)
{
    QSqlQuery query(DataModule2->Tjurnal->database());
    // A failed query comes back as one row holding the error text, so a comparison shows the error
    // instead of an empty list.
    if (!query.exec(sql)) {
        return { query.lastError().text() };
    }
    QStringList out;
    while (query.next()) {
        QStringList fields;
        for (int i = 0; i < query.record().count(); ++i) {
            fields << query.value(i).toString();
        }
        out << fields.join(u'|');
    }
    return out;
}

QTreeWidgetItem *TestRefusedWrites::node(const QString &title) const
{
    const auto found = Form1->TreeView1->findItems(title, Qt::MatchExactly | Qt::MatchRecursive);
    // Null when no item anywhere in the tree has exactly this title; otherwise the first match.
    return found.isEmpty() ? nullptr : found.first();
}

void TestRefusedWrites::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    CourseDatabase::createCourse(m_dir->path(), u"1"_s);
    {
        // The fixture connection lives only in this block, so db and q are gone before
        // removeDatabase, which warns about a connection still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"fixture"_s);
        db.setDatabaseName(m_dir->filePath(u"db1.sqlite"_s));
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(u"INSERT INTO urok (urok, htm, test) VALUES "
                       "('Закон Ома', 'uroki\\om.htm', 'Тесты\\Ом\\1.htm'), ('Цепи', 'uroki\\cepi.htm', NULL)"_s));
    }
    QSqlDatabase::removeDatabase(u"fixture"_s);
    write(u"uroki/om.htm"_s, "<html><body>Ohm</body></html>");
    write(u"uroki/cepi.htm"_s, "<html><body>Circuits</body></html>");
    // Forty question pages and a key for forty, in the folder that the first topic's test field
    // names.
    for (int n = 1; n <= 40; ++n) {
        write(u"Тесты/Ом/%1.htm"_s.arg(n), "<html><body>Q</body></html>");
    }
    write(u"Тесты/Ом/otwet.txt"_s, cyclingKey(40));
    QStringEncoder cp1251("windows-1251");
    // The log lists both topics in windows-1251 with CRLF line ends.
    write(u"log.log"_s, cp1251.encode(u"Закон Ома\r\nЦепи\r\n"_s));

    m_oldCwd = QDir::currentPath();
    // The folder and the message recorder are set before the windows are made, so create reads
    // this course and any error it raises is recorded.
    QDir::setCurrent(m_dir->path());
    AppDir::set(m_dir->path());
    m_messages.clear();
    Messages::setInstance(&m_messages);
    m_windows.create();
    QVERIFY2(m_messages.errors.isEmpty(), qPrintable(m_messages.errors.join(u'\n')));
    Form6->Edit1->setText(u"Иванов"_s);
    Form6->Edit2->setText(u"П-21"_s);
    // Both inserted topics must show as top-level nodes.
    QCOMPARE(Form1->TreeView1->topLevelItemCount(), 2);
}

void TestRefusedWrites::cleanup()
{
    // The windows are destroyed first, while the recorder and the course folder still exist.
    m_windows.destroy();
    Messages::setInstance(nullptr);
    QDir::setCurrent(m_oldCwd);
    m_dir.reset();
}

void TestRefusedWrites::refusedThenAccepted_data()
{
    QTest::addColumn<Path>("path");
    QTest::addColumn<QString>("table");

    QTest::addRow("main window: topic opened") << Path::TopicClick << u"jurnal"_s;
    QTest::addRow("result window: confirmed") << Path::ResultConfirm << u"jurnal"_s;
    QTest::addRow("editor: topic added") << Path::AddTopic << u"urok"_s;
}

void TestRefusedWrites::refusedThenAccepted()
{
    QFETCH(Path, path);
    QFETCH(QString, table);
    const QString journal = u"SELECT urok, ocenka, fio, gruppa FROM jurnal ORDER BY \"код\""_s;
    const QString topics = u"SELECT urok FROM urok ORDER BY id"_s;

    // What each path does; done twice, refused the first time.
    std::function<void()> act;
    switch (path) {
    case Path::TopicClick:
        // Starting on Цепи, act flips between the two top-level nodes: the refused call opens
        // Закон Ома and the accepted one returns to Цепи, whose visit row is the one expected.
        Form1->TreeView1->setCurrentItem(node(u"Цепи"_s));
        // Opens the other topic.
        act = [] {
            QTreeWidget *tree = Form1->TreeView1;
            tree->setCurrentItem(tree->topLevelItem(tree->currentItem() == tree->topLevelItem(0) ? 1 : 0));
        };
        break;
    case Path::ResultConfirm: {
        Form1->TreeView1->setCurrentItem(node(u"Закон Ома"_s));
        // Only the confirm click is repeated, so only the result row is compared.
        exec(u"DELETE FROM jurnal"_s); // the visit row is not what is looked at here
        Form13->openForCurrentTopic();
        Form13->BitBtn41->click();
        TestRun &run = Form13->run();
        // Each of the 30 questions gets its correct answer; answerButtons is zero-based and
        // Correct one-based.
        for (int k = 1; k <= 30; ++k) {
            Form13->numberButtons[k - 1]->click();
            Form13->answerButtons[run.slot(k).Correct - 1]->click();
        }
        Form13->BitBtn42->click();
        QVERIFY(Form5->isVisible());
        act = [] { Form5->Button1->click(); };
        break;
    }
    case Path::AddTopic:
        Form4->Edit3->setText(u"Новая"_s);
        act = [] { Form4->Button10->click(); };
        break;
    }
    // Snapshots are taken after the setup's own writes, so only act's effect is compared.
    const QStringList journalBefore = rows(journal);
    const QStringList topicsBefore = rows(topics);
    const int nodesBefore = Form1->TreeView1->topLevelItemCount();

    // The trigger aborts every insert on the row's table with this message; afterwards the error
    // must show once, neither table may stay in an editing state, and the rows and nodes must be
    // unchanged.
    exec(u"CREATE TRIGGER refuse BEFORE INSERT ON %1 BEGIN SELECT RAISE(ABORT, 'диск переполнен'); END"_s.arg(table));
    act();
    QCOMPARE(m_messages.errors.size(), 1);
    QVERIFY2(m_messages.errors.first().contains(u"диск переполнен"_s), qPrintable(m_messages.errors.first()));
    QCOMPARE(DataModule2->Tjurnal->state(), Table::State::Browse);
    QCOMPARE(DataModule2->Turok->state(), Table::State::Browse);
    QCOMPARE(rows(journal), journalBefore);
    QCOMPARE(rows(topics), topicsBefore);
    QCOMPARE(Form1->TreeView1->topLevelItemCount(), nodesBefore);

    exec(u"DROP TRIGGER refuse"_s);
    act();
    // The accepted call must raise no second error box.
    QVERIFY2(m_messages.errors.size() == 1, qPrintable(m_messages.errors.join(u'\n')));
    switch (path) {
    case Path::TopicClick:
        // One visit, of the topic opened when the database let it through.
        QCOMPARE(rows(journal), journalBefore + QStringList { u"Цепи|0|Иванов|П-21"_s });
        break;
    case Path::ResultConfirm:
        // The journal was emptied, so the result is its only row, and the result window has
        // closed.
        QCOMPARE(rows(journal), QStringList { u"Закон Ома|75|Иванов|П-21"_s });
        QVERIFY(!Form5->isVisible());
        break;
    case Path::AddTopic:
        QCOMPARE(rows(topics), topicsBefore + QStringList { u"Новая"_s });
        // The tree gains exactly one node, for the new topic.
        QCOMPARE(Form1->TreeView1->topLevelItemCount(), nodesBefore + 1);
        QVERIFY(node(u"Новая"_s));
        break;
    }
    // Nothing is left pending to be written by the next change.
    QCOMPARE(DataModule2->Tjurnal->state(), Table::State::Browse);
    QCOMPARE(DataModule2->Turok->state(), Table::State::Browse);
}

int main(int argc, char **argv)
{
    // Called before the QApplication is constructed, which is why main is written out here rather
    // than left to QTEST_MAIN.
    PageView::registerSchemes();
    QApplication app(argc, argv);
    TestRefusedWrites test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_refusedwrites.moc"
