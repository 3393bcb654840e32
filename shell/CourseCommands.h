#pragma once

#include "CommandLine.h"

// The commands that make, import and open a course.
namespace CourseCommands {

// --new-course DIR: an empty course; the password is typed twice on the
// terminal or read from standard input.
CommandLine::Command newCourse();

// --import-mdb FILE: a course database made on Windows, imported into the
// current directory; progress in a dialog, or on the terminal without one.
CommandLine::Command importMdb();

// --upload-course postgresql://USER@HOST:PORT/DBNAME: the current directory's
// course database onto an empty database on a server, named in korvent.ini.
CommandLine::Command uploadCourse();

// No command: the course in the current directory, with every window.
int openCourse(const CommandLine::Call &call);

} // namespace CourseCommands
