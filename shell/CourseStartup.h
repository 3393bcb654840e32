#pragma once

#include <QDir>
#include <QString>

#include <functional>

// What happens to a course directory before any window shows.
namespace CourseStartup {

using Progress = std::function<void(qint64 done, qint64 total)>;

// The Jet database of a course copied from a Windows machine ("db1.mdb" in
// any letter case); empty when there is none.
QString legacyDatabase(const QDir &course);

// The Jet database still to import: there is one and no database of ours
// yet, and the course does not use a server. Empty otherwise.
QString pendingImport(const QDir &course);

// Whether the directory holds a course at all: a course database of ours or
// from Windows, or a topic tree file.
bool holdsCourse(const QDir &course);

// Says that the directory holds no course, and how to make one or where to
// start instead.
QString noCourseMessage(const QDir &course);

// Imports the Jet database once, when the course has one and no database of
// ours yet. Returns whether it imported. Throws AppError naming the file and
// the cause; nothing half-imported is left behind.
bool importLegacyIfNeeded(const QDir &course, const Progress &progress = {});

// Puts the course's database (db1.sqlite, or db1.mdb through the import) on
// the server at this address (postgresql://USER@HOST:PORT/DBNAME), whose
// database must be empty, and names the server in the course's korvent.ini.
// The course's own database file is left as it was. Returns a line for the
// teacher; throws AppError with the reason otherwise.
QString uploadToServer(const QDir &course, const QString &address);

// After an import from a file that kept the password as typed: says that the
// old file still gives the password away to anyone who can read it.
QString plainPasswordNotice(const QString &mdbPath);
// The same said to the teacher in a box, which asks whether to remove the
// file; it is removed only on a yes.
void offerToRemovePlainPassword(const QString &mdbPath);

} // namespace CourseStartup
