#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

// Work done by a library that has no time or memory bound of its own runs in
// a child: this program started again with a hidden sub-command. The child
// gets a memory ceiling, is ended when it overruns its time, and its standard
// error is kept to its last few lines. While it runs, the caller's event loop
// goes on (timers and painting, no user input), so no window freezes.
namespace ChildProcess {

struct Limits {
    // Ended when standard output stays silent this long; a child that reports
    // progress on standard output keeps itself alive that way.
    std::chrono::milliseconds silence { 10000 };
    // Ended after this long in any case.
    std::chrono::milliseconds total { 600000 };
    // Address space ceiling (RLIMIT_AS) in bytes; 0 for none.
    qint64 memory = qint64(1) << 30;
    // Standard output beyond this ends the child.
    qint64 maxOutput = qint64(256) << 20;
};

struct Result {
    enum class Status {
        Finished, // exited by itself; see exitCode
        TimedOut, // ended for overrunning its time
        Crashed, // killed by a signal, also for want of memory, or too much output
        Stopped, // ended because onLine asked for it
        NotStarted,
    };
    Status status = Status::NotStarted;
    int exitCode = -1;
    QByteArray output; // standard output, less what went to onLine
    QString errorTail; // the last lines of standard error
};

// Exit code of a child that failed for a reason it wrote on standard output
// (a message for the user, UTF-8).
constexpr int ReportedFailure = 3;

// Runs the program (executable()) with these arguments. With onLine, every
// complete line of standard output that starts with linePrefix goes to it
// instead of into output; onLine returns false to end the child.
Result run(const QStringList &arguments, const Limits &limits, const QByteArray &linePrefix = {},
    const std::function<bool(const QByteArray &line)> &onLine = {});

// The program the children run: $KORVENT_EXECUTABLE when set (tests, whose own
// executable is no Korvent), else this process's own executable.
QString executable();

} // namespace ChildProcess
