/*
 * Tests how CourseSettings reads and writes korvent.ini in a course folder. The database section
 * becomes a CourseSettings::Database or is refused with an AppError, and the course section
 * becomes a CourseSettings::Course. Each test writes the file by hand or through one
 * CourseSettings object, then reads it back through a new CourseSettings on the same folder, so
 * what is read comes from disk. Error texts must name the offending value or key and must never
 * repeat a password.
 */
#include "AppError.h"
#include "CourseSettings.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestCourseSettings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void databaseRoundTripKeepsOtherSections();
    void withoutDatabaseSectionTheCourseUsesItsFile();
    void unusableDatabaseSectionIsRefused_data();
    void unusableDatabaseSectionIsRefused();
    void serverAddress_data();
    void serverAddress();
    void courseSectionAsTeachersWriteIt();
};

namespace {

// Writes raw bytes, so the test sets the exact encoding and layout of the ini file.
void writeFile(const QString &path, const QByteArray &text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

} // namespace

void TestCourseSettings::databaseRoundTripKeepsOtherSections()
{
    QTemporaryDir dir;
    // The course section is written first; it must survive setDatabase rewriting the same file.
    writeFile(dir.filePath(u"korvent.ini"_s), "[course]\ntitle=Информатика\n");
    CourseSettings settings(dir.path());
    CourseSettings::Database db;
    db.host = u"сервер.школа"_s;
    db.port = 6543;
    db.dbname = u"курс"_s;
    db.user = u"учитель"_s;
    db.sslmode = u"require"_s;
    settings.setDatabase(db);

    // A second CourseSettings on the folder reads from disk. Equality proves that every field
    // round-trips, including a Cyrillic host and a port other than the default.
    const auto read = CourseSettings(dir.path()).database();
    QVERIFY(read.has_value());
    QCOMPARE(*read, db);
    QSettings ini(settings.filePath(), QSettings::IniFormat);
    QCOMPARE(ini.value(u"course/title"_s).toString(), u"Информатика"_s);
    QFile raw(settings.filePath());
    QVERIFY(raw.open(QIODevice::ReadOnly));
    // The file is lower-cased first, so pass is caught in any letter case anywhere in the saved
    // file.
    QVERIFY(!raw.readAll().toLower().contains("pass"));
}

void TestCourseSettings::withoutDatabaseSectionTheCourseUsesItsFile()
{
    QTemporaryDir dir;
    // Both a missing file and a file without a database section give an empty optional, not an
    // error.
    QVERIFY(!CourseSettings(dir.path()).database().has_value());
    writeFile(dir.filePath(u"korvent.ini"_s), "[course]\ntitle=x\n");
    QVERIFY(!CourseSettings(dir.path()).database().has_value());
}

void TestCourseSettings::unusableDatabaseSectionIsRefused_data()
{
    // Every section below must raise an AppError whose message contains expected. The password row
    // points the reader to ~/.pgpass; the other rows quote the rejected value or name the missing
    // key.
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("expected");
    QTest::addRow("password beside the address")
        << QByteArray("[database]\ndriver=postgresql\nhost=h\ndbname=d\npassword=secret\n") << u"~/.pgpass"_s;
    QTest::addRow("unknown driver") << QByteArray("[database]\ndriver=oracle\nhost=h\ndbname=d\n") << u"oracle"_s;
    QTest::addRow("port not a number") << QByteArray("[database]\nhost=h\nport=abc\ndbname=d\n") << u"abc"_s;
    QTest::addRow("port out of range") << QByteArray("[database]\nhost=h\nport=70000\ndbname=d\n") << u"70000"_s;
    QTest::addRow("no database name") << QByteArray("[database]\nhost=h\n") << u"dbname"_s;
}

void TestCourseSettings::unusableDatabaseSectionIsRefused()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    writeFile(dir.filePath(u"korvent.ini"_s), ini);
    try {
        // The call is made only for its throw. Reaching QFAIL means the section was accepted.
        CourseSettings(dir.path()).database();
        QFAIL("an unusable section was accepted");
    } catch (const AppError &e) {
        QVERIFY2(e.message().contains(expected), qPrintable(e.message()));
        // secret is the password value from the first row, and no message may repeat it.
        QVERIFY2(!e.message().contains(u"secret"_s), qPrintable(e.message()));
    }
}

void TestCourseSettings::serverAddress_data()
{
    QTest::addColumn<QString>("uri");
    QTest::addColumn<QString>("display"); // empty: refused
    QTest::addRow("full") << u"postgresql://teacher@db.school:6543/course"_s << u"teacher@db.school:6543/course"_s;
    QTest::addRow("default port, no user") << u"postgresql://db.school/course"_s << u"db.school:5432/course"_s;
    QTest::addRow("short scheme") << u"postgres://u@127.0.0.1:5433/c"_s << u"u@127.0.0.1:5433/c"_s;
    // Rows with an empty display must be refused. These are a password in the address, an empty
    // database path, a foreign scheme and a plain file name.
    QTest::addRow("password in the address") << u"postgresql://u:secret@h/c"_s << QString();
    QTest::addRow("no database") << u"postgresql://u@h:5432/"_s << QString();
    QTest::addRow("other scheme") << u"mysql://u@h/c"_s << QString();
    QTest::addRow("not an address") << u"db1.sqlite"_s << QString();
}

void TestCourseSettings::serverAddress()
{
    QFETCH(QString, uri);
    QFETCH(QString, display);
    try {
        const auto db = CourseSettings::Database::fromUri(uri);
        // Reaching this line means fromUri accepted the address, and only rows that have a display
        // text may get here.
        QVERIFY2(!display.isEmpty(), "a bad address was accepted");
        QCOMPARE(db.displayName(), display);
    } catch (const AppError &e) {
        // Only the rows with an empty display may throw, and the message must not repeat the
        // password.
        QVERIFY2(display.isEmpty(), qPrintable(e.message()));
        QVERIFY2(!e.message().contains(u"secret"_s), qPrintable(e.message()));
    }
}

// A hand-written file: commas unquoted, Cyrillic in UTF-8; rewriting the
// section keeps the other one.
void TestCourseSettings::courseSectionAsTeachersWriteIt()
{
    QTemporaryDir dir;
    // Before the file exists, course() gives an empty optional.
    QVERIFY(!CourseSettings(dir.path()).course().has_value());
    // The database section comes first and is never rewritten, so the last check can show that
    // setCourse kept it.
    writeFile(dir.filePath(u"korvent.ini"_s),
        u"[database]\nhost=h\ndbname=d\n\n[course]\ntitle=Оптика\nsubtitle=для 9 класса\n"
        "credits=И. Н. Иванова, учитель физики\nplace=Томск, 2026\n"_s.toUtf8());
    CourseSettings settings(dir.path());
    const auto read = settings.course();
    QVERIFY(read.has_value());
    QCOMPARE(*read,
        CourseSettings::Course(
            { u"Оптика"_s, u"для 9 класса"_s, u"И. Н. Иванова, учитель физики"_s, u"Томск, 2026"_s, QString() }));

    // The new value has a comma, an empty second field, a line break and a fifth field, and all of
    // them must come back unchanged through a fresh CourseSettings.
    const CourseSettings::Course changed { u"Оптика, часть 2"_s, QString(), u"Авторы:\nА. Б. Петров"_s, u"Омск"_s,
        u"vhod.png"_s };
    settings.setCourse(changed);
    QCOMPARE(*CourseSettings(dir.path()).course(), changed);
    // database() still finds dbname d from the section that setCourse did not touch.
    QCOMPARE(CourseSettings(dir.path()).database()->dbname, u"d"_s);
}

QTEST_GUILESS_MAIN(TestCourseSettings)
#include "tst_coursesettings.moc"
