// A course directory as teachers copy it from a Windows machine: a Jet
// database, a Windows-1251 tree file, paths with backslashes in any letter
// case and programs named "X.exe".
#include "CourseStartup.h"
#include "MdbImport.h"
#include "Messages.h"
#include "PageView.h"
#include "Resources.h"
#include "Table.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit6.h"
#include "Windows.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

// Runs the legacy start-up against the fixture MDB files; m_messages is installed as the Messages
// instance for the whole run so that errors and questions are recorded and checked instead of
// shown.
class TestLegacyCourse : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void startsAndWorks();
    void brokenDatabaseLeavesNothing();
    void plainPasswordFileGoesOnlyWithConsent_data();
    void plainPasswordFileGoesOnlyWithConsent();

private:
    void write(const QString &relative, const QByteArray &bytes, bool executable = false);

    QString m_fixtures;
    QString m_oldCwd;
    QTemporaryDir m_dir;
    RecordingMessages m_messages;
};

// Creates the parent folders first, so relative paths such as "uroki/urok3.htm" can name folders
// that do not exist yet; with executable set, the owner's execute bit is added after the bytes are
// written, so the file can be started as a program.
void TestLegacyCourse::write(const QString &relative, const QByteArray &bytes, bool executable)
{
    const QString path = m_dir.filePath(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    if (executable) {
        f.setPermissions(f.permissions() | QFile::ExeOwner);
    }
}

void TestLegacyCourse::initTestCase()
{
    m_fixtures = QStringLiteral(KORVENT_FIXTURES_DIR) + u"/mdb"_s;
    // QSKIP in initTestCase skips every test of the case, since each one copies a fixture database
    // from this folder.
    if (!QFileInfo::exists(m_fixtures + u"/course-small.mdb"_s)) {
        QSKIP("the shared fixtures folder (../shared/fixtures) is not beside the project");
    }
    // Saved here and restored in cleanupTestCase, because startsAndWorks moves the working
    // directory into the temporary course.
    m_oldCwd = QDir::currentPath();
    Messages::setInstance(&m_messages);
}

void TestLegacyCourse::cleanupTestCase()
{
    Messages::setInstance(nullptr);
    // m_oldCwd stays empty when the case was skipped before saving it, and then nothing is
    // restored.
    if (!m_oldCwd.isEmpty()) {
        QDir::setCurrent(m_oldCwd);
    }
}

void TestLegacyCourse::startsAndWorks()
{
    // The database under a name in capitals, as Windows tools leave it.
    QVERIFY(QFile::copy(m_fixtures + u"/course-small.mdb"_s, m_dir.filePath(u"DB1.MDB"_s)));
    // The tree file is written in Windows-1251 with CRLF line ends; the tab on the second line
    // makes that topic a child of the first.
    QStringEncoder cp1251("windows-1251");
    // Titles of topics 3 and 1 of the course database.
    write(u"log.log"_s, cp1251.encode(u"Параллельное соединение\r\n\tЗакон Ома\r\n"_s));
    // Stored as "Uroki\Urok3.HTM"; on disk in other letter case.
    write(u"uroki/urok3.htm"_s, "<html><body>Урок 3</body></html>");
    // Stored as "Prog\circuitcalc.exe": a native program beside it serves.
    const QString marker = m_dir.filePath(u"started"_s);
    // A shell script with no extension and with the execute bit set; it touches the marker, so the
    // test can see that the program really ran.
    write(u"Prog/circuitcalc"_s, "#!/bin/sh\ntouch '" + marker.toUtf8() + "'\n", true);
    // Both the import and the windows read course files relative to the current directory.
    QDir::setCurrent(m_dir.path());

    // The first call writes db1.sqlite beside the MDB and returns true, leaving DB1.MDB in place;
    // the second call finds nothing to do and returns false.
    QVERIFY(CourseStartup::importLegacyIfNeeded(QDir::current()));
    QVERIFY(QFileInfo(u"db1.sqlite"_s).isFile());
    QVERIFY(QFileInfo(u"DB1.MDB"_s).isFile());
    QVERIFY(!CourseStartup::importLegacyIfNeeded(QDir::current())); // once only

    // Form6, Form1 and DataModule2 below are reached as globals, and this test uses them only
    // between create and destroy.
    Windows windows;
    windows.create();
    QVERIFY2(m_messages.errors.isEmpty(), qPrintable(m_messages.errors.join(u'\n')));
    // A name on Form6 makes the topic selection below record a visit in Tjurnal.
    Form6->Edit1->setText(u"Иванов"_s);
    TForm1 &w = *Form1;
    // The tree has one top-level node, because the second line of the tree file is indented under
    // the first.
    QCOMPARE(w.TreeView1->topLevelItemCount(), 1);
    const qsizetype journalBefore = DataModule2->Tjurnal->rowCount();

    QTreeWidgetItem *parallel = w.TreeView1->topLevelItem(0);
    w.TreeView1->setCurrentItem(parallel);
    QCOMPARE(w.WebBrowser1->path(), QDir::current().filePath(u"uroki/urok3.htm"_s));
    QCOMPARE(DataModule2->Tjurnal->rowCount(), journalBefore + 1);

    // The child topic is the one whose stored program is set, so nn4 becomes enabled for it.
    w.TreeView1->setCurrentItem(parallel->child(0));
    QVERIFY(w.nn4->isEnabled());
    w.nn4->trigger();
    // The marker appears only once the started process has run, so it is polled.
    QTRY_VERIFY(QFile::exists(marker));
    QVERIFY2(m_messages.errors.isEmpty(), qPrintable(m_messages.errors.join(u'\n')));
    windows.destroy();
}

void TestLegacyCourse::brokenDatabaseLeavesNothing()
{
    QTemporaryDir dir;
    QVERIFY(QFile::copy(m_fixtures + u"/course-broken-nojurnal.mdb"_s, dir.filePath(u"db1.mdb"_s)));
    QString message;
    try {
        // The fixture lacks the jurnal table; the import is expected to throw, with a message that
        // names both the file and the table.
        CourseStartup::importLegacyIfNeeded(QDir(dir.path()));
    } catch (const std::exception &e) {
        message = QString::fromUtf8(e.what());
    }
    QVERIFY2(message.contains(u"db1.mdb"_s) && message.contains(u"jurnal"_s), qPrintable(message));
    // After the failure the directory holds only the copied MDB, with no partial SQLite file left
    // behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList { u"db1.mdb"_s });
}

void TestLegacyCourse::plainPasswordFileGoesOnlyWithConsent_data()
{
    QTest::addColumn<bool>("answer");
    QTest::addRow("teacher removes it") << true;
    QTest::addRow("teacher keeps it") << false;
}

// The teacher hears once that the old file still holds the password as
// typed; it is removed only on a yes.
void TestLegacyCourse::plainPasswordFileGoesOnlyWithConsent()
{
    QFETCH(bool, answer);
    QTemporaryDir dir;
    const QString mdb = dir.filePath(u"db1.mdb"_s);
    QVERIFY(QFile::copy(m_fixtures + u"/course-small.mdb"_s, mdb));
    // The cleared record holds only this row's question, and reply is the answer that the question
    // will receive.
    m_messages.clear();
    m_messages.reply = answer;
    const MdbImport::Outcome outcome = MdbImport::importFile(mdb, dir.filePath(u"db1.sqlite"_s));
    // The small fixture keeps its password as typed, and the import reports this in plainPassword.
    QVERIFY(outcome.plainPassword);

    CourseStartup::offerToRemovePlainPassword(mdb);

    QCOMPARE(m_messages.questions.size(), 1);
    QVERIFY2(m_messages.questions.first().contains(QDir::toNativeSeparators(mdb))
            && m_messages.questions.first().contains(u"открытым текстом"_s),
        qPrintable(m_messages.questions.first()));
    // The MDB survives only when the answer is no; the converted SQLite file stays either way.
    QCOMPARE(QFile::exists(mdb), !answer);
    QVERIFY(QFile::exists(dir.filePath(u"db1.sqlite"_s)));
    QVERIFY(m_messages.errors.isEmpty());
    // Later cases start with reply set to true again.
    m_messages.reply = true;
}

QTEST_MAIN(TestLegacyCourse)
#include "tst_legacycourse.moc"
