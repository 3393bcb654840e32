#pragma once

// The hidden sub-commands the program starts itself with, for work kept apart
// from the windows in a child process with limits (see ChildProcess).
namespace ChildCommands {

// Runs the sub-command argv names and gives its exit code; -1 when argv
// names none, and the program starts as usual.
int run(int argc, char **argv);

} // namespace ChildCommands
