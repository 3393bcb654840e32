#include "CourseDatabase.h"

#include "AppError.h"
#include "FileSystemProbe.h"
#include "PasswordHash.h"
#include "Sqlite.h"
#include "SystemReason.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {

// How long a write waits for other copies of the program before it fails.
constexpr int BusyTimeoutMs = 30000;

void exec(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql)) {
        throw AppError(SystemReason::explain(query.lastError().text()));
    }
}

} // namespace

namespace CourseDatabase {

QString cannotOpenMessage(const QString &filePath, const QString &reason)
{
    return u"Не удаётся открыть базу данных курса \"%1\": %2"_s.arg(filePath, reason);
}

QString busyReason(const QString &filePath)
{
    // A connection of its own without a busy handler: a held lock answers at
    // once instead of after the busy timeout.
    sqlite3 *db = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(filePath).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    }
    QString reason;
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        reason = QString::fromUtf8(sqlite3_errmsg(db));
    }
    sqlite3_close(db);
    return reason;
}

QSqlDatabase openConnection(const QString &filePath, const QString &connectionName)
{
    const QFileInfo info(filePath);
    if (!info.isFile()) {
        throw AppError(u"Файл базы данных курса \"%1\" не найден"_s.arg(info.absoluteFilePath()));
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, connectionName);
    db.setDatabaseName(filePath);
    if (!db.open()) {
        const QString reason = SystemReason::explain(db.lastError().text());
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw AppError(cannotOpenMessage(info.absoluteFilePath(), reason));
    }
    // Several copies of the program may append to one journal at once: wait
    // for the writer lock instead of failing.
    Sqlite::waitForLocks(Sqlite::handle(db), BusyTimeoutMs);
    QString reason;
    {
        QSqlQuery query(db);
        // A file that is not a database fails on its first read.
        // Foreign keys on: a deleted journal row takes its recorded answers along.
        if (!query.exec(u"SELECT count(*) FROM sqlite_master"_s) || !query.exec(u"PRAGMA foreign_keys=ON"_s)) {
            reason = SystemReason::explain(query.lastError().text());
        } else if (FileSystemProbe::isNetwork(info.absoluteFilePath())) {
            // WAL's shared-memory index does not work across the PCs of a
            // share: roll back with a journal file and file locks instead.
            // Leaving WAL checkpoints what the WAL file still holds.
            if (!query.exec(u"PRAGMA journal_mode=DELETE"_s) || !query.next()) {
                reason = SystemReason::explain(query.lastError().text());
            } else if (query.value(0).toString().compare(u"delete"_s, Qt::CaseInsensitive) != 0) {
                reason = u"база данных лежит в сетевой папке и открыта на другом компьютере в режиме WAL; "
                         "закройте Korvent на остальных компьютерах и запустите его снова"_s;
            } else if (!query.exec(u"PRAGMA synchronous=FULL"_s)) {
                reason = SystemReason::explain(query.lastError().text());
            }
        } else if (!query.exec(u"PRAGMA journal_mode=WAL"_s) || !query.exec(u"PRAGMA synchronous=FULL"_s)) {
            // FULL: a journal row that was written survives a power cut too.
            reason = SystemReason::explain(query.lastError().text());
        }
    }
    if (!reason.isEmpty()) {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw AppError(cannotOpenMessage(info.absoluteFilePath(), reason));
    }
    return db;
}

void createSchema(QSqlDatabase &db)
{
    exec(db,
        u"CREATE TABLE urok ("
        "id INTEGER PRIMARY KEY AUTOINCREMENT, "
        "urok TEXT, htm TEXT, jpg TEXT, avi TEXT, test TEXT, mid TEXT, wav TEXT, exe TEXT)"_s);
    exec(db,
        u"CREATE TABLE jurnal ("
        "\"код\" INTEGER PRIMARY KEY AUTOINCREMENT, "
        "urok VARCHAR(250), data DATE, ocenka INTEGER, fio VARCHAR(50), gruppa VARCHAR(50))"_s);
    exec(db, u"CREATE TABLE pas (pas TEXT)"_s);
}

QSqlDatabase openServerConnection(const CourseSettings::Database &server, const QString &connectionName)
{
    if (!QSqlDatabase::isDriverAvailable(u"QPSQL"_s)) {
        throw AppError(u"Нет драйвера PostgreSQL для Qt (пакет libqt6sql6-psql): база данных курса на сервере %1 "
                       "недоступна"_s.arg(server.displayName()));
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QPSQL"_s, connectionName);
    db.setHostName(server.host);
    db.setPort(server.port);
    db.setDatabaseName(server.dbname);
    db.setUserName(server.user);
    QStringList options { u"connect_timeout=10"_s, u"application_name=Korvent"_s, u"keepalives_idle=30"_s };
    if (!server.sslmode.isEmpty()) {
        options.append(u"sslmode="_s + server.sslmode);
    }
    db.setConnectOptions(options.join(u';'));
    if (!db.open()) {
        const QString reason = SystemReason::explain(db.lastError().text());
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw AppError(u"Не удаётся подключиться к серверу базы данных курса %1: %2"_s.arg(
            server.displayName(), reason.trimmed()));
    }
    return db;
}

QSqlDatabase openCourseConnection(const QString &filePath, const QString &connectionName)
{
    if (const auto server = CourseSettings(QFileInfo(filePath).absolutePath()).database()) {
        return openServerConnection(*server, connectionName);
    }
    return openConnection(filePath, connectionName);
}

void createServerSchema(QSqlDatabase &db)
{
    exec(db,
        u"CREATE TABLE urok ("
        "id integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, "
        "urok text, htm text, jpg text, avi text, test text, mid text, wav text, exe text)"_s);
    // Text lengths are not enforced, as in the file: a long topic name never
    // costs a journal row.
    exec(db,
        u"CREATE TABLE jurnal ("
        "\"код\" integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, "
        "urok varchar, data date, ocenka integer, fio varchar, gruppa varchar)"_s);
    // The file's tables all have a row number; here the password table gets
    // one of its own, which is not one of its fields.
    exec(db, u"CREATE TABLE pas (rowid bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY, pas text)"_s);
}

namespace {
constexpr auto ResultIndex = "jurnal_itogi";
}

bool hasIndex(const QSqlDatabase &db, const QString &name)
{
    QSqlQuery query(db);
    query.prepare(db.driverName() == u"QPSQL"_s
            ? u"SELECT 1 FROM pg_catalog.pg_indexes WHERE schemaname = current_schema() AND indexname = ?"_s
            : u"SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?"_s);
    query.addBindValue(name);
    if (!query.exec()) {
        throw AppError(SystemReason::explain(query.lastError().text()));
    }
    return query.next();
}

bool hasResultIndex(const QSqlDatabase &db)
{
    return hasIndex(db, QString::fromLatin1(ResultIndex));
}

void createResultIndex(QSqlDatabase &db)
{
    exec(db,
        u"CREATE INDEX IF NOT EXISTS %1 ON jurnal (gruppa, fio, urok, data, ocenka, \"код\")"_s.arg(
            QLatin1StringView(ResultIndex)));
}

bool serverHoldsCourse(QSqlDatabase &db)
{
    QSqlQuery query(db);
    if (!query.exec(u"SELECT count(*) FROM pg_catalog.pg_tables WHERE schemaname = current_schema() "
                    "AND tablename IN ('urok', 'jurnal', 'pas')"_s)
        || !query.next()) {
        throw AppError(SystemReason::explain(query.lastError().text()));
    }
    return query.value(0).toInt() > 0;
}

void createCourse(const QString &dir, const QString &password)
{
    QDir courseDir(dir);
    if (!courseDir.exists() && !QDir().mkpath(dir)) {
        throw AppError(u"Не удаётся создать папку курса \"%1\""_s.arg(dir));
    }
    const QString dbPath = courseDir.filePath(QString::fromLatin1(FileName));
    if (QFileInfo::exists(dbPath)) {
        throw AppError(u"В папке \"%1\" уже есть база данных курса"_s.arg(courseDir.absolutePath()));
    }
    // Build the database under a temporary name and rename it at the end, so
    // an interrupted set-up leaves no half-made course behind.
    const QString tempPath = dbPath + u".part"_s;
    QFile::remove(tempPath);
    const QString connection = u"korvent-new-course"_s;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, connection);
        db.setDatabaseName(tempPath);
        if (!db.open()) {
            throw AppError(u"Не удаётся создать базу данных \"%1\": %2"_s.arg(
                tempPath, SystemReason::explain(db.lastError().text())));
        }
        try {
            createSchema(db);
            createResultIndex(db);
            QSqlQuery insert(db);
            insert.prepare(u"INSERT INTO pas (pas) VALUES (?)"_s);
            insert.addBindValue(PasswordHash::hash(password));
            if (!insert.exec()) {
                throw AppError(SystemReason::explain(insert.lastError().text()));
            }
        } catch (...) {
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(connection);
            QFile::remove(tempPath);
            throw;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    if (!QFile::rename(tempPath, dbPath)) {
        QFile::remove(tempPath);
        throw AppError(u"Не удаётся создать базу данных \"%1\""_s.arg(dbPath));
    }
    const QString treePath = courseDir.filePath(u"log.log"_s);
    if (!QFileInfo::exists(treePath)) {
        QFile tree(treePath);
        if (!tree.open(QIODevice::WriteOnly)) {
            throw AppError(u"Не удаётся создать файл \"%1\": %2"_s.arg(treePath, SystemReason::of(tree)));
        }
    }
}

} // namespace CourseDatabase
