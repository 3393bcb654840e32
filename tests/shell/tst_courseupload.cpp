#include "AnswerRecord.h"
#include "CourseDatabase.h"
#include "CourseSettings.h"
#include "HeadlessKorvent.h"
#include "PgTestServer.h"
#include "Table.h"
#include "Unit2.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestCourseUpload : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void uploadedCourseReadsTheSameFromTheServer();
    void refusals_data();
    void refusals();
    void windowsCourseGoesUpThroughTheImport();

private:
    QString address(const QString &dbname) const
    {
        return u"postgresql://%1@%2:%3/%4"_s.arg(PgTestServer::superuser(), PgTestServer::host())
            .arg(m_server.port())
            .arg(dbname);
    }

    PgTestServer m_server;
};

namespace {

QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Every row of a table as the program sees it, field by field; null and the
// empty text stay apart.
QStringList rows(Table &t, const QStringList &names)
{
    QStringList out;
    for (int r = 0; r < t.rowCount(); ++r) {
        QStringList fields;
        for (const QString &name : names) {
            const QVariant v = t.valueAt(r, t.fieldIndex(name));
            fields.append(v.isValid() ? u"[%1:%2]"_s.arg(QLatin1StringView(v.typeName()), v.toString()) : u"NULL"_s);
        }
        out.append(fields.join(u' '));
    }
    return out;
}

} // namespace

void TestCourseUpload::initTestCase()
{
    KORVENT_REQUIRE_PG(m_server);
}

void TestCourseUpload::cleanupTestCase()
{
    m_server.stop();
}

void TestCourseUpload::uploadedCourseReadsTheSameFromTheServer()
{
    QTemporaryDir course;
    CourseDatabase::createCourse(course.path(), u"Учитель"_s);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"fill"_s);
        db.setDatabaseName(course.filePath(u"db1.sqlite"_s));
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(u"INSERT INTO urok (id, urok, htm, jpg) VALUES (3, 'Закон Ома', 'Uroki\\\\ОМ.htm', ''), "
                       "(8, ' Ток\tи напряжение\nвторая строка', NULL, 'a\\\\b\\\\\\\\c.jpg')"_s));
        QVERIFY(q.exec(u"INSERT INTO jurnal (\"код\", urok, data, ocenka, fio, gruppa) VALUES "
                       "(5, 'Закон Ома', '2026-12-15', 80, 'Д''Артаньян', '9А'), "
                       "(9, 'Ток', NULL, NULL, '   ', ''), (40, NULL, '2027-01-31', 0, NULL, NULL)"_s));
        // Two recorded runs and their answers.
        AnswerRecord::write(db, 5, u"Tests\\Ом"_s, { { 1, 7, 2, 2 }, { 2, 12, 0, 4 } });
        AnswerRecord::write(db, 40, u"Tests\\Ом"_s, { { 1, 3, 5, 1 } });
        q = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(u"fill"_s);
    const QString file = course.filePath(u"db1.sqlite"_s);
    const QByteArray before = fileHash(file);
    QVERIFY2(m_server.createDatabase(u"physics"_s), qPrintable(m_server.error()));

    const KorventRun run = runHeadlessKorvent({ u"--upload-course"_s, address(u"physics"_s) }, course.path());
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY2(run.out.contains(u"строк журнала 3, ответов тестов 3"_s), qPrintable(run.out));
    QCOMPARE(fileHash(file), before);
    const auto settings = CourseSettings(course.path()).database();
    QVERIFY(settings.has_value());
    QCOMPARE(settings->dbname, u"physics"_s);
    QCOMPARE(settings->port, m_server.port());

    // A folder with the settings file alone works on the server's copy.
    QTemporaryDir classroom;
    QVERIFY(QFile::copy(course.filePath(u"korvent.ini"_s), classroom.filePath(u"korvent.ini"_s)));
    QFile::rename(course.filePath(u"korvent.ini"_s), course.filePath(u"korvent.ini.uploaded"_s));
    TDataModule2 local(file);
    TDataModule2 server(classroom.filePath(u"db1.sqlite"_s));
    QVERIFY(!QFile::exists(classroom.filePath(u"db1.sqlite"_s)));
    const QStringList topic { u"id"_s, u"urok"_s, u"htm"_s, u"jpg"_s, u"avi"_s, u"test"_s, u"mid"_s, u"wav"_s,
        u"exe"_s };
    const QStringList journal { u"код"_s, u"urok"_s, u"data"_s, u"ocenka"_s, u"fio"_s, u"gruppa"_s };
    QCOMPARE(rows(*server.Turok, topic), rows(*local.Turok, topic));
    QCOMPARE(rows(*server.Tjurnal, journal), rows(*local.Tjurnal, journal));
    QCOMPARE(rows(*server.Tpas, { u"pas"_s }), rows(*local.Tpas, { u"pas"_s }));
    QCOMPARE(server.Tjurnal->rowCount(), 3);
    // The answers went along, tied to the same journal rows.
    {
        const QString answers = u"SELECT jurnal, slot, papka, vopros, vybor, verno FROM otvety ORDER BY jurnal, slot"_s;
        auto all = [&](QSqlDatabase db) {
            QStringList out;
            QSqlQuery q(db);
            if (!q.exec(answers)) {
                return QStringList { q.lastError().text() };
            }
            while (q.next()) {
                QStringList fields;
                for (int f = 0; f < 6; ++f) {
                    fields.append(q.value(f).toString());
                }
                out.append(fields.join(u'|'));
            }
            return out;
        };
        const QStringList onServer = all(CourseDatabase::openServerConnection(*settings, u"answers-server"_s));
        const QStringList inFile = all(CourseDatabase::openCourseConnection(file, u"answers-file"_s));
        QCOMPARE(onServer.size(), 3);
        QCOMPARE(onServer, inFile);
        QSqlDatabase::removeDatabase(u"answers-server"_s);
        QSqlDatabase::removeDatabase(u"answers-file"_s);
    }

    // The server numbers on after the highest key it was given.
    Table &j = *server.Tjurnal;
    j.insert();
    j.setValue(u"fio"_s, u"Новый"_s);
    j.post();
    QCOMPARE(j.value(u"код"_s).toLongLong(), 41);
}

void TestCourseUpload::refusals_data()
{
    QTest::addColumn<QString>("dbname"); // the server database to upload into
    QTest::addColumn<QString>("address"); // instead of the test server's, when given
    QTest::addColumn<QString>("message");

    QTest::addRow("database already holds a course") << u"taken"_s << QString() << u"уже есть курс"_s;
    QTest::addRow("no such database") << u"nosuch"_s << QString() << u"nosuch"_s;
    QTest::addRow("password in the address")
        << QString() << u"postgresql://postgres:secret@127.0.0.1/x"_s << u"~/.pgpass"_s;
    QTest::addRow("not a server address") << QString() << u"/home/teacher/course"_s << u"postgresql://"_s;
}

void TestCourseUpload::refusals()
{
    QFETCH(QString, dbname);
    QFETCH(QString, address);
    QFETCH(QString, message);
    if (dbname == u"taken"_s) {
        QVERIFY(m_server.createDatabase(dbname));
        QVERIFY(m_server.psql(u"CREATE TABLE jurnal (x integer); INSERT INTO jurnal VALUES (1)"_s, dbname));
    }
    QTemporaryDir course;
    CourseDatabase::createCourse(course.path(), u"x"_s);
    const QStringList before = QDir(course.path()).entryList(QDir::Files);

    const KorventRun run = runHeadlessKorvent(
        { u"--upload-course"_s, address.isEmpty() ? this->address(dbname) : address }, course.path());
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QVERIFY2(!run.err.contains(u"secret"_s), qPrintable(run.err));
    QCOMPARE(QDir(course.path()).entryList(QDir::Files), before); // no korvent.ini
    if (dbname == u"taken"_s) {
        // What the server held is as it was.
        QVERIFY(m_server.psql(u"SELECT count(*) FROM jurnal"_s, dbname));
        QVERIFY(!m_server.psql(u"SELECT count(*) FROM urok"_s, dbname));
    }
}

void TestCourseUpload::windowsCourseGoesUpThroughTheImport()
{
    const QString fixture = QStringLiteral(KORVENT_FIXTURES_DIR) + u"/mdb/course-small.mdb"_s;
    if (!QFileInfo::exists(fixture)) {
        QSKIP("the shared fixtures folder (../shared/fixtures) is not beside the project");
    }
    QTemporaryDir course;
    QVERIFY(QFile::copy(fixture, course.filePath(u"db1.mdb"_s)));
    QVERIFY(m_server.createDatabase(u"fromwindows"_s));

    const KorventRun run = runHeadlessKorvent({ u"--upload-course"_s, address(u"fromwindows"_s) }, course.path());
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // The folder gets its settings file and no database file of its own.
    QCOMPARE(QDir(course.path()).entryList(QDir::Files), (QStringList { u"db1.mdb"_s, u"korvent.ini"_s }));

    QFile expected(QStringLiteral(KORVENT_FIXTURES_DIR) + u"/mdb/course-small.expected.tsv"_s);
    QVERIFY(expected.open(QIODevice::ReadOnly));
    int journalRows = 0;
    for (const QByteArray &line : expected.readAll().split('\n')) {
        journalRows += line.startsWith("jurnal\t") ? 1 : 0;
    }
    QVERIFY(journalRows > 0);
    TDataModule2 server(course.filePath(u"db1.sqlite"_s));
    QCOMPARE(server.Tjurnal->rowCount(), journalRows);
    QCOMPARE(server.Tpas->rowCount(), 1);
}

QTEST_GUILESS_MAIN(TestCourseUpload)
#include "tst_courseupload.moc"
