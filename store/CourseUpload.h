#pragma once

#include "CourseSettings.h"

#include <QString>

// Moves a course's database from its file to a server, so that a whole class
// can use one course: the file is only read.
namespace CourseUpload {

struct Counts {
    qint64 topics = 0;
    qint64 journalRows = 0;
    qint64 passwords = 0;
    qint64 answers = 0; // recorded answers of test runs
};

// Copies the tables of the course database file into the server database,
// which must hold no course yet, in one transaction: the tables, their rows
// and keys, the recorded answers of test runs, and the server's numbering
// continuing after the highest key. Row counts and key sums are compared
// before the transaction ends; any difference undoes it all. Throws AppError
// with a message for the user.
Counts upload(const QString &databaseFile, const CourseSettings::Database &server);

} // namespace CourseUpload
