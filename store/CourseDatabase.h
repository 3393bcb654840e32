#pragma once

#include "CourseSettings.h"

#include <QSqlDatabase>
#include <QString>

// The course database file and its schema.
namespace CourseDatabase {

inline constexpr auto FileName = "db1.sqlite";

// Opens (without creating) the database file as a named connection, with a
// busy timeout so that several copies of the program can append journal rows
// at once: in WAL mode on a local disk, in rollback-journal mode on a network
// file system (see FileSystemProbe). Throws AppError naming the file and the
// cause.
QSqlDatabase openConnection(const QString &filePath, const QString &connectionName);

// Why the database file cannot be read right now because another program
// holds it locked (SQLite's words); empty when it can, or when it fails for
// another reason, which openConnection() then reports. Answers at once.
QString busyReason(const QString &filePath);

// The message of a database file that does not open, naming it.
QString cannotOpenMessage(const QString &filePath, const QString &reason);

// Creates the three tables in an open, empty database.
void createSchema(QSqlDatabase &db);

// Connects to the course database on a server as a named connection. No
// password is given here: the client library finds it (~/.pgpass, PGPASSFILE)
// or the server needs none (peer, certificates). Throws AppError naming the
// server and the cause.
QSqlDatabase openServerConnection(const CourseSettings::Database &server, const QString &connectionName);

// The course's database: the file, or the server the settings of the file's
// folder name. Throws AppError as the two above do.
QSqlDatabase openCourseConnection(const QString &filePath, const QString &connectionName);

// Creates the three tables on the server, the same fields and kinds as in the
// file; the journal's key is numbered by the server.
void createServerSchema(QSqlDatabase &db);

// The journal's index the teacher's figures are grouped by (group, student,
// topic, date, points, key: a server reads them from the index alone). A new course has it from the start; on an old
// journal building it takes seconds, so the results view builds it once
// with a word to the teacher. Both run on a file and on a server.
bool hasResultIndex(const QSqlDatabase &db);
// Whether the database, file or server, has an index of this name.
bool hasIndex(const QSqlDatabase &db, const QString &name);
void createResultIndex(QSqlDatabase &db);

// Whether the server database already holds any of the course's tables.
bool serverHoldsCourse(QSqlDatabase &db);

// Creates a new course directory: db1.sqlite with the tables and one password
// row holding the hash of the given password, and an empty log.log.
void createCourse(const QString &dir, const QString &password);

} // namespace CourseDatabase
