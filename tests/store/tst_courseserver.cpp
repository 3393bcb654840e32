/*
 * Runs CourseDatabase's PostgreSQL path against a server that PgTestServer keeps for the whole
 * test case. initTestCase requires the server through KORVENT_REQUIRE_PG and creates a database
 * named course, and cleanupTestCase stops the server. address builds settings for that server with
 * its superuser, and each test changes them from there. A failed open must name the server in its
 * AppError and must leave no connection name behind. A new schema must make serverHoldsCourse true
 * and must number jurnal rows by itself.
 */
#include "AppError.h"
#include "CourseDatabase.h"
#include "PgTestServer.h"

#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;

class TestCourseServer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void startFailureNamesTheServer_data();
    void startFailureNamesTheServer();
    void schemaOnAnEmptyDatabase();

private:
    // Only host, port, dbname and user are filled in; the other fields of the settings keep their
    // defaults.
    CourseSettings::Database address(const QString &dbname) const
    {
        CourseSettings::Database db;
        db.host = PgTestServer::host();
        db.port = m_server.port();
        db.dbname = dbname;
        db.user = PgTestServer::superuser();
        return db;
    }

    PgTestServer m_server;
};

void TestCourseServer::initTestCase()
{
    KORVENT_REQUIRE_PG(m_server);
    QVERIFY2(m_server.createDatabase(u"course"_s), qPrintable(m_server.error()));
}

void TestCourseServer::cleanupTestCase()
{
    m_server.stop();
}

void TestCourseServer::startFailureNamesTheServer_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("dbname");
    QTest::addColumn<bool>("serverDown");
    QTest::addRow("nothing listens on the port") << u"postgres"_s << u"course"_s << true;
    QTest::addRow("authentication refused") << PgTestServer::refusedUser() << u"course"_s << false;
    QTest::addRow("no such database") << u"postgres"_s << u"nosuchcourse"_s << false;
}

void TestCourseServer::startFailureNamesTheServer()
{
    QFETCH(QString, user);
    QFETCH(QString, dbname);
    QFETCH(bool, serverDown);
    // The row's user replaces the superuser that address put in. For the dbname row the database
    // simply does not exist on the server.
    CourseSettings::Database server = address(dbname);
    server.user = user;
    if (serverDown) {
        server.port = 1; // privileged and unused: refused at once
    }
    try {
        // The returned connection is never used: reaching QFAIL means the open succeeded when it
        // should not have.
        CourseDatabase::openServerConnection(server, u"failing"_s);
        QFAIL("the connection opened");
    } catch (const AppError &e) {
        // All three causes must produce a message that contains the settings' displayName.
        QVERIFY2(e.message().contains(server.displayName()), qPrintable(e.message()));
    }
    // A failed open must not leave its connection name registered.
    QVERIFY(!QSqlDatabase::contains(u"failing"_s));
}

void TestCourseServer::schemaOnAnEmptyDatabase()
{
    {
        QSqlDatabase db = CourseDatabase::openServerConnection(address(u"course"_s), u"schema"_s);
        // The empty database does not hold a course until createServerSchema has run.
        QVERIFY(!CourseDatabase::serverHoldsCourse(db));
        CourseDatabase::createServerSchema(db);
        QVERIFY(CourseDatabase::serverHoldsCourse(db));
        QSqlQuery q(db);
        // The server numbers journal rows, whoever writes them.
        QVERIFY(q.exec(u"INSERT INTO jurnal (urok, fio) VALUES ('Тема', 'Иванов') RETURNING \"код\""_s));
        QVERIFY(q.next());
        // No key is given in either insert, so the fresh table hands out 1 and then 2 through
        // RETURNING.
        QCOMPARE(q.value(0).toLongLong(), 1);
        QVERIFY(q.exec(u"INSERT INTO jurnal (urok, fio) VALUES ('Тема', 'Петров') RETURNING \"код\""_s));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toLongLong(), 2);
        db.close();
    }
    // removeDatabase waits until the block has ended and the handle is gone.
    QSqlDatabase::removeDatabase(u"schema"_s);
}

QTEST_GUILESS_MAIN(TestCourseServer)
#include "tst_courseserver.moc"
