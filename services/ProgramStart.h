#pragma once

#include <QString>

// Starts a program by its full path: no arguments, no shell (a path with
// blanks starts that very file), detached, in the current directory.
// Returns whether it started; callers ignore the outcome.
namespace ProgramStart {
bool start(const QString &path);
}
