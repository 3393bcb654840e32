#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>

#include <functional>

// The program's command line: each command is one option with the function
// that carries it out. Adding a command is writing that function and naming
// it in the list main() hands over.
namespace CommandLine {

// What a command needs around it.
enum class Needs {
    Terminal, // no window system: runs over SSH, under a QCoreApplication
    Windows, // the program's windows: a QApplication on a display
    Either, // shows windows when a display is there, else uses the terminal
};

// What a command gets when it runs.
struct Call {
    const QCommandLineParser &args;
    bool windows; // a QApplication is running on a display
};

struct Command {
    QCommandLineOption option; // names the command and its value
    Needs needs;
    std::function<int(const Call &)> run;
    // Options that only make sense beside this command ("--title TEXT").
    QList<QCommandLineOption> extras = {};
    // The name of the one plain argument the command takes after its value
    // ("--import-test FILE DIR"), empty for none.
    QString argument = {};
};

// Exit code of a command line the program cannot understand.
constexpr int UsageError = 2;

// Whether Qt can show windows here: a display, or a platform set on purpose.
bool windowSystemAvailable();

// Why windows cannot show here, and what to do instead.
QString noDisplayMessage();

// Parses the command line, sets up the application object the chosen
// command needs and runs it; with no command runs `course`, which shows
// windows when it can (Needs::Either). Returns the exit code: 0 for --help
// and --version, UsageError for a command line that does not parse.
int run(int argc, char **argv, const QList<Command> &commands, const std::function<int(const Call &)> &course);

} // namespace CommandLine
