#include "CourseDatabase.h"

#include "AppError.h"
#include "FileSystemProbe.h"
#include "PasswordHash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {

void exec(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql)) {
        throw AppError(query.lastError().text());
    }
}

} // namespace

namespace CourseDatabase {

QSqlDatabase openConnection(const QString &filePath, const QString &connectionName)
{
    const QFileInfo info(filePath);
    if (!info.isFile()) {
        throw AppError(u"Файл базы данных курса \"%1\" не найден"_s.arg(info.absoluteFilePath()));
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, connectionName);
    db.setDatabaseName(filePath);
    // Several copies of the program may append to one journal at once: wait
    // for the writer lock instead of failing.
    db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=30000"_s);
    if (!db.open()) {
        const QString reason = db.lastError().text();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw AppError(u"Не удаётся открыть базу данных курса \"%1\": %2"_s.arg(info.absoluteFilePath(), reason));
    }
    QString reason;
    {
        QSqlQuery query(db);
        // A file that is not a database fails on its first read.
        // Foreign keys on: a deleted journal row takes its recorded answers along.
        if (!query.exec(u"SELECT count(*) FROM sqlite_master"_s) || !query.exec(u"PRAGMA foreign_keys=ON"_s)) {
            reason = query.lastError().text();
        } else if (FileSystemProbe::isNetwork(info.absoluteFilePath())) {
            // WAL's shared-memory index does not work across the PCs of a
            // share: roll back with a journal file and file locks instead.
            // Leaving WAL checkpoints what the WAL file still holds.
            if (!query.exec(u"PRAGMA journal_mode=DELETE"_s) || !query.next()) {
                reason = query.lastError().text();
            } else if (query.value(0).toString().compare(u"delete"_s, Qt::CaseInsensitive) != 0) {
                reason = u"база данных лежит в сетевой папке и открыта на другом компьютере в режиме WAL; "
                         "закройте Korvent на остальных компьютерах и запустите его снова"_s;
            } else if (!query.exec(u"PRAGMA synchronous=FULL"_s)) {
                reason = query.lastError().text();
            }
        } else if (!query.exec(u"PRAGMA journal_mode=WAL"_s) || !query.exec(u"PRAGMA synchronous=NORMAL"_s)) {
            reason = query.lastError().text();
        }
    }
    if (!reason.isEmpty()) {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw AppError(u"Не удаётся открыть базу данных курса \"%1\": %2"_s.arg(info.absoluteFilePath(), reason));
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
            throw AppError(u"Не удаётся создать базу данных \"%1\": %2"_s.arg(tempPath, db.lastError().text()));
        }
        try {
            createSchema(db);
            QSqlQuery insert(db);
            insert.prepare(u"INSERT INTO pas (pas) VALUES (?)"_s);
            insert.addBindValue(PasswordHash::hash(password));
            if (!insert.exec()) {
                throw AppError(insert.lastError().text());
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
            throw AppError(u"Не удаётся создать файл \"%1\": %2"_s.arg(treePath, tree.errorString()));
        }
    }
}

} // namespace CourseDatabase
