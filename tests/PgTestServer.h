/*
 * Wraps a throwaway PostgreSQL server for one test. start() must run first and in order: it checks
 * the tools and the folder, hands the folder to the postgres user when running as root, starts the
 * watchdog, picks the port, runs initdb, writes the access rules and starts the server. restart,
 * psql and createDatabase all use that port and data folder. Every tool goes through run(), which
 * keeps the last output and, on failure, fills error(). The destructor stops the server before the
 * temporary folder is removed.
 */
#pragma once

// A real PostgreSQL 15 server for one test, started in a temporary folder:
// initdb and pg_ctl run as an unprivileged user (the server refuses root),
// listening on 127.0.0.1 on a free port. It is stopped when the object goes,
// and a watchdog stops it and removes its folder should the test process die
// without cleaning up.
//
//     PgTestServer server;
//     KORVENT_REQUIRE_PG(server);
//     server.createDatabase(u"course"_s);

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

// Fails the calling test with error() when start() returns false; the do-while lets the macro
// stand as one statement after an if.
#define KORVENT_REQUIRE_PG(server)                                                                                     \
    do {                                                                                                               \
        if (!(server).start()) {                                                                                       \
            QFAIL(qPrintable((server).error()));                                                                       \
        }                                                                                                              \
    } while (false)

class PgTestServer {
public:
    static QString binDir() { return QStringLiteral("/usr/lib/postgresql/15/bin"); }
    static QString host() { return QStringLiteral("127.0.0.1"); }
    static QString superuser() { return QStringLiteral("postgres"); }
    // A role every connection of which the server refuses.
    static QString refusedUser() { return QStringLiteral("refused"); }

    PgTestServer() = default;
    PgTestServer(const PgTestServer &) = delete;
    PgTestServer &operator=(const PgTestServer &) = delete;
    // Members are destroyed after this body, so the server stops before QTemporaryDir removes its
    // folder.
    ~PgTestServer() { stop(); }

    int port() const { return m_port; }
    const QString &error() const { return m_error; }
    QString logText() const
    {
        // The log exists only after a server start; before that, and when it cannot be opened, the
        // text is empty.
        QFile log(m_dir.filePath(QStringLiteral("server.log")));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

    bool start()
    {
        // Both tools are required; psql is only looked for when it is run.
        if (!QFileInfo(binDir() + QStringLiteral("/initdb")).isExecutable()
            || !QFileInfo(binDir() + QStringLiteral("/pg_ctl")).isExecutable()) {
            return fail(QStringLiteral("PostgreSQL 15 server not found in %1: install postgresql").arg(binDir()));
        }
        if (!m_dir.isValid()) {
            return fail(QStringLiteral("no temporary folder for the test server"));
        }
        // As root, the folder is handed to the postgres user, and from then on the server tools
        // run through runuser.
        if (::geteuid() == 0) {
            const passwd *pw = ::getpwnam("postgres");
            if (pw == nullptr) {
                return fail(QStringLiteral("no 'postgres' system user: install postgresql"));
            }
            if (::chown(QFile::encodeName(m_dir.path()).constData(), pw->pw_uid, pw->pw_gid) != 0) {
                return fail(QStringLiteral("cannot hand the server folder to the postgres user"));
            }
            m_runAs = true;
        }
        // Started after m_runAs is set, so its stop command also uses runuser, and before initdb,
        // so a process dying during initialisation still gets its folder removed.
        startWatchdog();
        // A return of 0 means no port could be had.
        m_port = freePort();
        if (m_port == 0) {
            return fail(QStringLiteral("no free port on 127.0.0.1"));
        }
        // The data folder uses trust authentication, UTF-8, the C.UTF-8 locale and no sync to
        // disk.
        if (!run(QStringLiteral("initdb"),
                { QStringLiteral("-D"), dataDir(), QStringLiteral("-U"), superuser(), QStringLiteral("-A"),
                    QStringLiteral("trust"), QStringLiteral("-E"), QStringLiteral("UTF8"),
                    QStringLiteral("--locale=C.UTF-8"), QStringLiteral("--no-sync") })) {
            return false;
        }
        QFile hba(dataDir() + QStringLiteral("/pg_hba.conf"));
        if (!hba.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            return fail(QStringLiteral("cannot write pg_hba.conf"));
        }
        hba.write(QStringLiteral("local all all trust\n"
                                 "host all %1 127.0.0.1/32 reject\n"
                                 "host all all 127.0.0.1/32 trust\n")
                      .arg(refusedUser())
                      .toUtf8());
        hba.close();
        // Set before the server start, so stop() still calls pg_ctl when the start fails part way.
        m_started = true;
        return startServer();
    }

    // Stops the server at once (as a crash or a power cut would) and starts
    // it again: every open connection is cut.
    bool restart()
    {
        // Immediate mode skips the clean shutdown, and -w waits until the server is down before
        // starting it again on the same port.
        return run(QStringLiteral("pg_ctl"),
                   { QStringLiteral("-D"), dataDir(), QStringLiteral("-m"), QStringLiteral("immediate"),
                       QStringLiteral("-w"), QStringLiteral("stop") })
            && startServer();
    }

    void stop()
    {
        // Cleared first, so a stop() followed by the destructor runs pg_ctl once.
        if (m_started) {
            m_started = false;
            run(QStringLiteral("pg_ctl"),
                { QStringLiteral("-D"), dataDir(), QStringLiteral("-m"), QStringLiteral("immediate"),
                    QStringLiteral("-w"), QStringLiteral("stop") });
        }
    }

    // Runs SQL as the superuser through psql; false (and error()) on failure.
    bool psql(const QString &sql, const QString &database = QStringLiteral("postgres"))
    {
        // psql runs as the current user, not through runuser, and connects over TCP as the
        // superuser; -X skips startup files, and ON_ERROR_STOP turns a failing statement into a
        // nonzero exit, which makes run() fail.
        return run(QStringLiteral("psql"),
            { QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                QStringLiteral("-h"), host(), QStringLiteral("-p"), QString::number(m_port), QStringLiteral("-U"),
                superuser(), QStringLiteral("-d"), database, QStringLiteral("-c"), sql },
            false);
    }

    bool createDatabase(const QString &name)
    {
        // The name is quoted, so its case is kept.
        return psql(QStringLiteral("CREATE DATABASE \"%1\" ENCODING 'UTF8'").arg(name));
    }

    // The output of the last command run.
    const QString &output() const { return m_output; }

private:
    QString dataDir() const { return m_dir.filePath(QStringLiteral("data")); }

    bool startServer()
    {
        return run(QStringLiteral("pg_ctl"),
            { QStringLiteral("-D"), dataDir(), QStringLiteral("-l"), m_dir.filePath(QStringLiteral("server.log")),
                QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("120"), QStringLiteral("-o"),
                QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off -c full_page_writes=off "
                               "-c max_connections=120")
                    .arg(m_port)
                    .arg(m_dir.path()),
                QStringLiteral("start") });
    }

    bool fail(const QString &message)
    {
        m_error = message;
        return false;
    }

    static int freePort()
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0) {
            return 0;
        }
        sockaddr_in addr {};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        int port = 0;
        // Binding to port 0 on loopback lets the kernel pick a free port, which getsockname
        // reports; the socket is then closed, and the result is 0 if either call fails.
        if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0
            && ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len) == 0) {
            port = ntohs(addr.sin_port);
        }
        ::close(fd);
        return port;
    }

    bool run(const QString &tool, const QStringList &args, bool asServerUser = true)
    {
        QProcess p;
        // Merged channels mean output() and the error message include what the tool wrote to
        // stderr.
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.setWorkingDirectory(m_dir.path());
        const QString program = binDir() + u'/' + tool;
        if (m_runAs && asServerUser) {
            p.start(QStringLiteral("runuser"),
                QStringList { QStringLiteral("-u"), superuser(), QStringLiteral("--"), program } + args);
        } else {
            p.start(program, args);
        }
        // A timeout after 180 seconds, a crash or a nonzero exit all count as failure; the tool's
        // output goes into the error message.
        if (!p.waitForFinished(180000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            m_output = QString::fromLocal8Bit(p.readAll());
            return fail(QStringLiteral("%1 failed: %2 %3").arg(tool, p.errorString(), m_output));
        }
        m_output = QString::fromLocal8Bit(p.readAll());
        return true;
    }

    // Stops the server and removes its folder once this process is gone,
    // however it ended.
    void startWatchdog()
    {
        // The paths are single-quoted for the shell; runuser is added only when the tools run as
        // the postgres user.
        const QString stop = (m_runAs ? QStringLiteral("runuser -u postgres -- ") : QString())
            + QStringLiteral("'%1/pg_ctl' -D '%2' -m immediate stop").arg(binDir(), dataDir());
        // The shell polls this process id every second with kill -0; once it is gone, it stops the
        // server, discarding any output, and deletes the folder. After a normal exit it still
        // runs: the stop then has nothing to stop, and the removal finds nothing left.
        const QString script = QStringLiteral("while kill -0 %1 2>/dev/null; do sleep 1; done; %2 >/dev/null 2>&1; "
                                              "rm -rf '%3'")
                                   .arg(QCoreApplication::applicationPid())
                                   .arg(stop, m_dir.path());
        // Detached, so the watchdog outlives the test process it watches.
        QProcess::startDetached(QStringLiteral("sh"), { QStringLiteral("-c"), script });
    }

    // The folder is created in the system temporary folder under a unique korvent-pg name, and
    // removed when the object goes.
    QTemporaryDir m_dir { QDir::tempPath() + QStringLiteral("/korvent-pg-XXXXXX") };
    QString m_error;
    QString m_output;
    int m_port = 0;
    bool m_runAs = false;
    bool m_started = false;
};
