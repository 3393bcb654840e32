#include "CourseSettings.h"
#include "HeadlessKorvent.h"
#include "MhtArchive.h"
#include "PasswordHash.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestCommandLine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void newCourse_data();
    void newCourse();
    void usage_data();
    void usage();
    void folderWithoutCourse();
    void importWithoutDisplay_data();
    void importWithoutDisplay();
    void newCourseWithTitle();
    void importTest_data();
    void importTest();

private:
    QString korvent() const { return QStringLiteral(KORVENT_BINARY); }
};

void TestCommandLine::newCourse_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("password"); // the password the course then accepts

    QTest::addRow("typed twice") << QByteArray("Учитель 1\nУчитель 1\n") << 0 << "Учитель 1";
    QTest::addRow("empty password is a password") << QByteArray("\n\n") << 0 << "";
    QTest::addRow("mismatch") << QByteArray("abc\nabd\n") << 1 << "";
    QTest::addRow("input ends") << QByteArray("abc\n") << 1 << "";
}

void TestCommandLine::newCourse()
{
    QFETCH(QByteArray, input);
    QFETCH(int, exitCode);
    QFETCH(QString, password);

    QTemporaryDir dir;
    const QString course = dir.filePath(u"курс"_s);
    QProcess p;
    p.start(korvent(), { u"--new-course"_s, course });
    QVERIFY(p.waitForStarted());
    p.write(input);
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), exitCode);
    // The password never shows on the terminal or in the output.
    QVERIFY(!p.readAllStandardOutput().contains("abc"));
    if (exitCode != 0) {
        QVERIFY(!QFile::exists(course + u"/db1.sqlite"_s));
        return;
    }
    QCOMPARE(QFileInfo(course + u"/log.log"_s).size(), 0);
    // Without --title the course is called after its folder.
    QCOMPARE(CourseSettings(course).course().value_or(CourseSettings::Course {}).title, u"курс"_s);
    QVERIFY(QFileInfo(course + u"/zas.mht"_s).isFile());
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"check"_s);
        db.setDatabaseName(course + u"/db1.sqlite"_s);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(u"SELECT pas FROM pas"_s));
        QVERIFY(q.next());
        const QString stored = q.value(0).toString();
        QVERIFY(PasswordHash::isHash(stored));
        QVERIFY(!stored.contains(password) || password.isEmpty());
        QVERIFY(PasswordHash::verify(stored, password));
        QVERIFY(!PasswordHash::verify(stored, password + u' '));
        QVERIFY(!q.next());
    }
    QSqlDatabase::removeDatabase(u"check"_s);
    // A second run does not replace the course.
    QProcess again;
    again.start(korvent(), { u"--new-course"_s, course });
    again.write("x\nx\n");
    again.closeWriteChannel();
    QVERIFY(again.waitForFinished(60000));
    QCOMPARE(again.exitCode(), 1);
}

void TestCommandLine::usage_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out"); // part of standard output
    QTest::addColumn<QString>("err"); // part of standard error

    QTest::addRow("help lists the commands") << QStringList { "--help" } << 0 << "--import-mdb"
                                             << "";
    QTest::addRow("version") << QStringList { "--version" } << 0 << "Korvent 1."
                             << "";
    QTest::addRow("unknown option") << QStringList { "--new-courses", "x" } << 2 << ""
                                    << "--help";
    QTest::addRow("command without its value") << QStringList { "--new-course" } << 2 << ""
                                               << "--help";
    QTest::addRow("two commands") << QStringList { "--new-course", "x", "--import-mdb", "y" } << 2 << ""
                                  << "--new-course";
    QTest::addRow("stray argument") << QStringList { "course" } << 2 << ""
                                    << "course";
    QTest::addRow("test import without its folder") << QStringList { "--import-test", "t.gift" } << 2 << ""
                                                    << "ПАПКА";
    QTest::addRow("test import with two folders") << QStringList { "--import-test", "t.gift", "a", "b" } << 2 << ""
                                                  << "Лишний аргумент: b";
    QTest::addRow("a title without a new course") << QStringList { "--title", "x" } << 2 << ""
                                                  << "--new-course";
}

// Every answer comes on the terminal, without a display.
void TestCommandLine::usage()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);

    QTemporaryDir dir;
    const KorventRun run = runHeadlessKorvent(args, dir.path());
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.out.contains(out), qPrintable(run.out));
    QVERIFY2(run.err.contains(err), qPrintable(run.err));
    QVERIFY2(!run.err.contains("platform plugin"), qPrintable(run.err));
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

void TestCommandLine::folderWithoutCourse()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"пустая папка"_s);
    QVERIFY(QDir().mkpath(folder));
    KorventRun run = runHeadlessKorvent({}, folder);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(folder) && run.err.contains("нет курса") && run.err.contains("--new-course"),
        qPrintable(run.err));

    // A tree file alone makes it a course: the course's own checks speak then.
    QFile tree(folder + u"/log.log"_s);
    QVERIFY(tree.open(QIODevice::WriteOnly));
    tree.close();
    run = runHeadlessKorvent({}, folder);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(!run.err.contains("нет курса") && run.err.startsWith("Korvent: Окнам") && run.err.contains("DISPLAY"),
        qPrintable(run.err));
}

void TestCommandLine::importWithoutDisplay_data()
{
    QTest::addColumn<QString>("mdb");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("err");

    const QString fixtures = QStringLiteral(KORVENT_FIXTURES_DIR "/mdb/");
    QTest::addRow("a course from Windows") << fixtures + "course-small.mdb" << 0 << "100% (";
    QTest::addRow("no such file") << fixtures + "nothing-here.mdb" << 1 << "файл не найден";
    QTest::addRow("without the journal") << fixtures + "course-broken-nojurnal.mdb" << 1 << "jurnal";
}

void TestCommandLine::importWithoutDisplay()
{
    QFETCH(QString, mdb);
    QFETCH(int, exitCode);
    QFETCH(QString, err);
    if (!QFileInfo::exists(QStringLiteral(KORVENT_FIXTURES_DIR))) {
        QSKIP("the shared fixtures folder (../shared/fixtures) is not beside the project");
    }

    QTemporaryDir dir;
    const KorventRun run = runHeadlessKorvent({ u"--import-mdb"_s, mdb }, dir.path());
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(err), qPrintable(run.err));
    QCOMPARE(QFileInfo::exists(dir.filePath(u"db1.sqlite"_s)), exitCode == 0);
    if (exitCode == 0) {
        // The progress line is rewritten in place and ended once.
        QVERIFY2(
            run.err.startsWith(u'\r') && run.err.endsWith(u'\n') && run.err.count(u'\n') == 1, qPrintable(run.err));
        // The file keeps its password as typed: the teacher hears of it.
        QVERIFY2(run.out.contains(u"открытым текстом"_s), qPrintable(run.out));
    }
}

// The start page, the about page and the settings carry the course's title.
void TestCommandLine::newCourseWithTitle()
{
    QTemporaryDir dir;
    const QString course = dir.filePath(u"optics"_s);
    QProcess p;
    p.start(korvent(), { u"--new-course"_s, course, u"--title"_s, u"Оптика"_s });
    p.write("x\nx\n");
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);

    for (const QString &page : { u"zas.mht"_s, u"help.mht"_s }) {
        QFile file(course + u'/' + page);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.startsWith("MIME-Version: 1.0\r\n"));
        QVERIFY(bytes.contains("Content-Type: text/html; charset=\"windows-1251\""));
        const MhtArchive archive = MhtArchive::parse(bytes);
        QVERIFY2(archive.text(archive.mainPart()).contains(u"<h1>Оптика</h1>"_s), qPrintable(page));
    }
    const std::optional<CourseSettings::Course> settings = CourseSettings(course).course();
    QVERIFY(settings.has_value());
    QCOMPARE(settings->title, u"Оптика"_s);
    QVERIFY(settings->credits.isEmpty());
}

void TestCommandLine::importTest_data()
{
    QTest::addColumn<QByteArray>("gift");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    QTest::addRow("two questions and one of another kind")
        << QByteArray("Q1 {=a ~b}\n\nQ2 {T}\n\nQ3 {~a =b}\n") << 0
        << u"вопросов 2\nПропущены вопросы других видов:\n  строка 3: верно/неверно\n"_s << QString();
    QTest::addRow("no right answer") << QByteArray("Q1 {=a ~b}\n\nQ2 {~a ~b}\n") << 1 << QString()
                                     << u"Файл «t.gift», строка 3: у вопроса нет верного ответа."_s;
}

// Without a display: the folder is written whole, or nothing is.
void TestCommandLine::importTest()
{
    QFETCH(QByteArray, gift);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);

    QTemporaryDir dir;
    QFile file(dir.filePath(u"t.gift"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(gift);
    file.close();
    const KorventRun run = runHeadlessKorvent({ u"--import-test"_s, u"t.gift"_s, u"Тест 1"_s }, dir.path());
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.out.contains(out), qPrintable(run.out));
    QVERIFY2(run.err.contains(err), qPrintable(run.err));
    QCOMPARE(QFileInfo::exists(dir.filePath(u"Тест 1/otwet.txt"_s)), exitCode == 0);
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).size(),
        exitCode == 0 ? 2 : 1);
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
