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

// Creates the three tables in an open, empty database.
void createSchema(QSqlDatabase &db);

// Connects to the course database on a server as a named connection. No
// password is given here: the client library finds it (~/.pgpass, PGPASSFILE)
// or the server needs none (peer, certificates). Throws AppError naming the
// server and the cause.
QSqlDatabase openServerConnection(const CourseSettings::Database &server, const QString &connectionName);

// Creates the three tables on the server, the same fields and kinds as in the
// file; the journal's key is numbered by the server.
void createServerSchema(QSqlDatabase &db);

// Whether the server database already holds any of the course's tables.
bool serverHoldsCourse(QSqlDatabase &db);

// Creates a new course directory: db1.sqlite with the tables and one password
// row holding the hash of the given password, and an empty log.log.
void createCourse(const QString &dir, const QString &password);

} // namespace CourseDatabase
