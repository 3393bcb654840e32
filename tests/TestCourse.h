#pragma once

// An empty course (the three tables, no rows) on either back end, in a
// folder of its own: db1.sqlite there, or a new database on the test's
// PostgreSQL server named by a korvent.ini there. Either way the data module
// opens it from databasePath().
#include "CourseDatabase.h"
#include "CourseSettings.h"
#include "PgTestServer.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

// The address of a database on the test's server, as a course's settings name it.
inline CourseSettings::Database testServerAddress(const PgTestServer &server, const QString &dbname)
{
    CourseSettings::Database address;
    address.host = PgTestServer::host();
    address.port = server.port();
    address.user = PgTestServer::superuser();
    address.dbname = dbname;
    return address;
}

namespace TestBackend {
inline const QString Sqlite = QStringLiteral("sqlite");
inline const QString Postgres = QStringLiteral("postgresql");
} // namespace TestBackend

class TestCourse {
public:
    // For the server back end, server must be running.
    TestCourse(const QString &backend, PgTestServer *server = nullptr)
        : m_backend(backend)
        , m_admin(QStringLiteral("test-course-admin-%1").arg(++serial()))
    {
        if (backend == TestBackend::Postgres) {
            Q_ASSERT(server);
            const CourseSettings::Database address = testServerAddress(
                *server, QStringLiteral("course_%1_%2").arg(QCoreApplication::applicationPid()).arg(serial()));
            if (!server->createDatabase(address.dbname)) {
                m_error = server->error();
                return;
            }
            CourseSettings(m_dir.path()).setDatabase(address);
            QSqlDatabase db = CourseDatabase::openServerConnection(address, m_admin);
            CourseDatabase::createServerSchema(db);
        } else {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_admin);
            db.setDatabaseName(databasePath());
            db.open();
            CourseDatabase::createSchema(db);
        }
    }
    ~TestCourse()
    {
        QSqlDatabase::database(m_admin, false).close();
        QSqlDatabase::removeDatabase(m_admin);
    }
    TestCourse(const TestCourse &) = delete;
    TestCourse &operator=(const TestCourse &) = delete;

    const QString &backend() const { return m_backend; }
    bool isServer() const { return m_backend == TestBackend::Postgres; }
    // Empty when the course was made.
    const QString &error() const { return m_error; }
    QString folder() const { return m_dir.path(); }
    QString databasePath() const { return m_dir.filePath(QStringLiteral("db1.sqlite")); }
    // A connection of the test's own, beside the program's, for set-up and
    // checks.
    QSqlDatabase admin() const { return QSqlDatabase::database(m_admin); }

    // Runs a statement; false (with a warning naming it) when it fails.
    bool exec(const QString &sql) const
    {
        QSqlQuery q(admin());
        if (!q.exec(sql)) {
            qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
            return false;
        }
        return true;
    }

    // The server numbers on after the highest key, as after an upload, also
    // when a test set keys of its own.
    void continueNumbering() const
    {
        for (const auto &[table, key] : { std::pair { "urok", "id" }, std::pair { "jurnal", "код" } }) {
            QSqlQuery q(admin());
            q.exec(
                QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'), coalesce(max(\"%2\"), 0) + 1, false) "
                               "FROM %1")
                    .arg(QString::fromUtf8(table), QString::fromUtf8(key)));
        }
    }

    // The first value of the first row; an invalid QVariant on failure.
    QVariant scalar(const QString &sql) const
    {
        QSqlQuery q(admin());
        if (!q.exec(sql) || !q.next()) {
            qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
            return {};
        }
        return q.value(0);
    }

private:
    static int &serial()
    {
        static int n = 0;
        return n;
    }

    QString m_backend;
    QString m_admin;
    QString m_error;
    QTemporaryDir m_dir;
};
