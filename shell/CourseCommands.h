#pragma once

#include "CommandLine.h"

// The commands that make, import and open a course.
namespace CourseCommands {

// --new-course DIR [--title TEXT]: an empty course with a start page, an
// about page and settings carrying its title; the password is typed twice on
// the terminal or read from standard input.
CommandLine::Command newCourse();

// --import-test FILE DIR: a test folder built from a GIFT, Aiken or CSV file.
CommandLine::Command importTest();

// --import-mdb FILE: a course database made on Windows, imported into the
// current directory; progress in a dialog, or on the terminal without one.
CommandLine::Command importMdb();

// --upload-course postgresql://USER@HOST:PORT/DBNAME: the current directory's
// course database onto an empty database on a server, named in korvent.ini.
CommandLine::Command uploadCourse();

// No command: the course in the current directory, with every window.
int openCourse(const CommandLine::Call &call);

} // namespace CourseCommands
