/*
 * Tests how Resources judges a resource name stored in the urok table. A name is present when any
 * non-empty text is stored, and usable when it resolves to an existing file under the course
 * folder set by AppDir. initTestCase builds one course folder shared by all tests and points
 * AppDir at it. It holds a nested lesson, a picture with an upper-case extension, a file named by
 * two blanks, an executable with no extension, a plain file and a folder. Each data row stores one
 * value through a separate connection, opens the database through TDataModule2 and checks
 * isPresent and isUsable. When the value is usable, the row also checks that resolve yields a real
 * file.
 */
#include "CourseDatabase.h"
#include "Resources.h"
#include "Table.h"
#include "Unit2.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestResources : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void presenceAndUsability_data();
    void presenceAndUsability();
    void emptyTableHasNothing();
    void rootCourseDirectory();

private:
    void touch(const QString &relative, bool executable = false);
    QTemporaryDir m_dir;
};

void TestResources::touch(const QString &relative, bool executable)
{
    const QString path = m_dir.filePath(relative);
    // Parent folders are made first so nested names such as Lessons/Ohm Law.htm can be written.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    if (executable) {
        // Only the owner-execute bit is added, after the file is closed. This bit is what
        // separates circuitcalc from notes in the exe rows.
        f.setPermissions(f.permissions() | QFile::ExeOwner);
    }
}

void TestResources::initTestCase()
{
    touch(u"Lessons/Ohm Law.htm"_s);
    touch(u"pics/scheme.JPG"_s);
    // A file whose name is two blanks backs the row where blanks work as a file name.
    touch(u"  "_s);
    touch(u"circuitcalc"_s, true);
    touch(u"notes"_s); // a plain file, not a program
    QDir(m_dir.path()).mkpath(u"Tests/t1"_s);
    // AppDir is set once, so every resolve in the data-driven test looks under this folder.
    AppDir::set(m_dir.path());
}

void TestResources::presenceAndUsability_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("present");
    QTest::addColumn<bool>("usable");
    // Kinds are passed through the data table as int and cast back to ResourceKind in the test.
    const int htm = int(ResourceKind::Htm);
    const int exe = int(ResourceKind::Exe);

    // Null and empty text are not present, and any other text is present. Present text is usable
    // only if it reaches an existing file inside the course folder. Backslashes count as
    // separators, letter case is ignored and a leading separator stays inside the folder. A drive
    // path or a .. step does not resolve. A .exe name finds an executable without extension, but
    // only for kind Exe.
    QTest::addRow("null") << QVariant() << htm << false << false;
    QTest::addRow("empty text names the directory") << QVariant(u""_s) << htm << false << false;
    QTest::addRow("blanks are present, usable only as a file") << QVariant(u"  "_s) << htm << true << true;
    QTest::addRow("blanks without such a file") << QVariant(u"   "_s) << htm << true << false;
    QTest::addRow("backslash path") << QVariant(u"Lessons\\Ohm Law.htm"_s) << htm << true << true;
    QTest::addRow("letter case differs") << QVariant(u"LESSONS\\ohm law.HTM"_s) << htm << true << true;
    QTest::addRow("extension case differs") << QVariant(u"Pics\\Scheme.jpg"_s) << htm << true << true;
    QTest::addRow("missing file") << QVariant(u"Lessons\\Gone.htm"_s) << htm << true << false;
    QTest::addRow("directory is not a file") << QVariant(u"Tests\\t1"_s) << htm << true << false;
    QTest::addRow("full Windows path") << QVariant(u"C:\\Course\\Lessons\\Ohm Law.htm"_s) << htm << true << false;
    QTest::addRow("leading separator stays inside the course")
        << QVariant(u"\\Lessons\\Ohm Law.htm"_s) << htm << true << true;
    QTest::addRow("parent directory is not searched") << QVariant(u"..\\x.htm"_s) << htm << true << false;
    QTest::addRow("exe name serves a native program") << QVariant(u"circuitcalc.exe"_s) << exe << true << true;
    QTest::addRow("exe name in capitals") << QVariant(u"CircuitCalc.EXE"_s) << exe << true << true;
    QTest::addRow("exe name of a plain file") << QVariant(u"notes.exe"_s) << exe << true << false;
    QTest::addRow("exe rule only for programs") << QVariant(u"circuitcalc.exe"_s) << htm << true << false;
}

void TestResources::presenceAndUsability()
{
    QFETCH(QVariant, stored);
    QFETCH(int, kind);
    QFETCH(bool, present);
    QFETCH(bool, usable);
    const auto k = ResourceKind(kind);

    QTemporaryDir dbDir;
    const QString path = dbDir.filePath(u"db1.sqlite"_s);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"setup"_s);
        db.setDatabaseName(path);
        QVERIFY(db.open());
        CourseDatabase::createSchema(db);
        QSqlQuery q(db);
        // Only the field name is spliced into the SQL. The stored value is bound, so null, empty
        // and blank texts reach the table unchanged.
        QVERIFY(q.prepare(u"INSERT INTO urok (urok, "_s + Resources::fieldName(k) + u") VALUES ('T', ?)"_s));
        q.addBindValue(stored);
        QVERIFY(q.exec());
    }
    // The setup connection is gone by the time TDataModule2 opens the same file.
    QSqlDatabase::removeDatabase(u"setup"_s);
    TDataModule2 dm(path);
    QCOMPARE(Resources::isPresent(*dm.Turok, k), present);
    QCOMPARE(Resources::isUsable(*dm.Turok, k), usable);
    // resolve is checked only on usable rows, where it must return a path to a regular file.
    if (usable) {
        QVERIFY(QFileInfo(Resources::resolve(*dm.Turok, k)).isFile());
    }
}

void TestResources::emptyTableHasNothing()
{
    QTemporaryDir dbDir;
    const QString path = dbDir.filePath(u"db1.sqlite"_s);
    CourseDatabase::createCourse(dbDir.path(), u"x"_s);
    TDataModule2 dm(path);
    // The casts cover every kind whose value lies from 0 up to Exe.
    for (int k = 0; k <= int(ResourceKind::Exe); ++k) {
        QVERIFY(!Resources::isPresent(*dm.Turok, ResourceKind(k)));
        QVERIFY(!Resources::isUsable(*dm.Turok, ResourceKind(k)));
    }
    // On an empty table, locate returns false even for an empty key.
    QVERIFY(!dm.Turok->locate(u"urok"_s, QString()));
}

void TestResources::rootCourseDirectory()
{
    // With the root as course folder, path stays / and file joins it with another slash, which
    // gives //log.log.
    AppDir::set(u"/"_s);
    QCOMPARE(AppDir::path(), u"/"_s);
    QCOMPARE(AppDir::file(u"log.log"_s), u"//log.log"_s);
    // resolveStoredPath takes the base folder as an argument. bin\sh of kind Exe must resolve to
    // an existing file under /.
    QVERIFY(Resources::fileExists(Resources::resolveStoredPath(u"/"_s, u"bin\\sh"_s, ResourceKind::Exe)));
    // A trailing slash is removed, so path equals the cleaned folder name.
    AppDir::set(m_dir.path() + u"/"_s);
    QCOMPARE(AppDir::path(), QDir::cleanPath(m_dir.path()));
}

QTEST_GUILESS_MAIN(TestResources)
#include "tst_resources.moc"
