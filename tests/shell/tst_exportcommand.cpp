#include "CourseDatabase.h"
#include "PgTestServer.h"
#include "TestCourse.h"
#include "teacher/ResultsFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

class TestExportCommand : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void exportWithoutDisplay_data();
    void exportWithoutDisplay();

private:
    QTemporaryDir m_dir;
    PgTestServer m_server;
    std::unique_ptr<TestCourse> m_serverCourse;
};

void TestExportCommand::initTestCase()
{
    const QString failure = createJournalDatabase(m_dir.filePath(u"db1.sqlite"_s), ResultsFixtureRows);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QVERIFY(QDir(m_dir.path()).mkdir(u"empty"_s));

    // The same journal in a course whose database is on a server: the folder
    // holds only its settings.
    KORVENT_REQUIRE_PG(m_server);
    m_serverCourse = std::make_unique<TestCourse>(TestBackend::Postgres, &m_server);
    QVERIFY2(m_serverCourse->error().isEmpty(), qPrintable(m_serverCourse->error()));
    QVERIFY(m_serverCourse->exec(ResultsFixtureRows));
}

void TestExportCommand::cleanupTestCase()
{
    m_serverCourse.reset();
    m_server.stop();
}

void TestExportCommand::exportWithoutDisplay_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("folder"); // where it runs, under the course folder; "server": the course on a server
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message"); // part of the output (or of the error text)
    QTest::addColumn<QStringList>("lines"); // the file's data lines; none when no file is expected

    QTest::addRow("whole journal") << QStringList { "--export-journal", "all.csv" } << "" << 0 << "строк 9"
                                   << QStringList { "Иванов;ЭМ-11;Закон Ома;0;01.03.2026",
                                          "Иванов;ЭМ-11;Закон Ома;92;05.03.2026",
                                          "Иванов;ЭМ-11;Закон Ома;70;05.03.2026", "Иванов;ЭМ-11;Мощность;0;05.03.2026",
                                          "Петров;ЭМ-11;Закон Ома;0;02.03.2026", "Петров;ЭМ-11;Закон Ома;0;02.03.2026",
                                          "Сидорова;ЭМ-11;Мощность;0;03.03.2026",
                                          "Кузнецов;ЭМ-12;Мощность;50;04.03.2026",
                                          "Иванов;ЭМ-11;Закон Ома;40;20.02.2026" };
    QTest::addRow("group and dates, both forms")
        << QStringList { "--export-journal", "g.csv", "--group", "ЭМ-11", "--from", "02.03.2026", "--to", "2026-03-04" }
        << "" << 0 << "строк 3"
        << QStringList { "Петров;ЭМ-11;Закон Ома;0;02.03.2026", "Петров;ЭМ-11;Закон Ома;0;02.03.2026",
               "Сидорова;ЭМ-11;Мощность;0;03.03.2026" };
    QTest::addRow("group and dates, course on a server") << QStringList { "--export-journal", "g.xlsx", "--group",
        "ЭМ-11", "--from", "02.03.2026", "--to", "2026-03-04" }
                                                         << "server" << 0 << "строк 3" << QStringList();
    QTest::addRow("whole journal, course on a server")
        << QStringList { "--export-journal", "all.csv" } << "server" << 0 << "строк 9"
        << QStringList { "Иванов;ЭМ-11;Закон Ома;0;01.03.2026", "Иванов;ЭМ-11;Закон Ома;92;05.03.2026",
               "Иванов;ЭМ-11;Закон Ома;70;05.03.2026", "Иванов;ЭМ-11;Мощность;0;05.03.2026",
               "Петров;ЭМ-11;Закон Ома;0;02.03.2026", "Петров;ЭМ-11;Закон Ома;0;02.03.2026",
               "Сидорова;ЭМ-11;Мощность;0;03.03.2026", "Кузнецов;ЭМ-12;Мощность;50;04.03.2026",
               "Иванов;ЭМ-11;Закон Ома;40;20.02.2026" };
    QTest::addRow("a date it cannot read") << QStringList { "--export-journal", "d.csv", "--from", "32.13.2026" } << ""
                                           << 2 << "32.13.2026" << QStringList();
    QTest::addRow("a format it does not write")
        << QStringList { "--export-journal", "j.ods" } << "" << 1 << "CSV или XLSX" << QStringList();
    QTest::addRow("no course here") << QStringList { "--export-journal", "j.csv" } << "empty" << 1 << "db1.sqlite"
                                    << QStringList();
}

// Started as over SSH: no display and no platform chosen.
void TestExportCommand::exportWithoutDisplay()
{
    QFETCH(QStringList, args);
    QFETCH(QString, folder);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QFETCH(QStringList, lines);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" }) {
        env.remove(QString::fromLatin1(name));
    }
    p.setProcessEnvironment(env);
    const QString dir = folder.isEmpty() ? m_dir.path()
        : folder == u"server"_s          ? m_serverCourse->folder()
                                         : m_dir.filePath(folder);
    p.setWorkingDirectory(dir);
    p.start(QStringLiteral(KORVENT_BINARY), args);
    QVERIFY(p.waitForFinished(60000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    QCOMPARE(p.exitCode(), exitCode);
    QVERIFY2(out.contains(message), qPrintable(out));
    QFile file(QDir(dir).filePath(args.at(1)));
    if (args.at(1).endsWith(u".xlsx"_s)) {
        QVERIFY(file.exists());
        return;
    }
    if (lines.isEmpty()) {
        QVERIFY(!file.exists());
        return;
    }
    QVERIFY(file.open(QIODevice::ReadOnly));
    QStringList written = QString::fromUtf8(file.readAll().mid(3)).split(u"\r\n"_s, Qt::SkipEmptyParts);
    QCOMPARE(written.takeFirst(), u"ФИО  учащихся;Учебная группа;Тема занятия;Баллы;Дата занятия"_s);
    QCOMPARE(written, lines);
}

QTEST_GUILESS_MAIN(TestExportCommand)
#include "tst_exportcommand.moc"
