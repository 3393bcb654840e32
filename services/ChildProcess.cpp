#include "ChildProcess.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QProcess>
#include <QTimer>

#include <sys/prctl.h>
#include <sys/resource.h>

#include <csignal>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

constexpr int ErrorTailLines = 5;
// One line of standard error kept at most this long.
constexpr qsizetype ErrorLineLength = 300;

// A program built with AddressSanitizer reserves terabytes of address space
// for its shadow memory as it starts, so an address space ceiling would stop
// it before it runs; such a child goes without one. Any other program (the
// release build, a shell) keeps its ceiling. Told by the sanitizer's entry
// point in the binary, looked up once per program.
bool startsWithShadowMemory(const QString &program)
{
    static QMutex lock;
    static QHash<QString, bool> known;
    const QMutexLocker locker(&lock);
    const auto found = known.constFind(program);
    if (found != known.cend()) {
        return *found;
    }
    bool instrumented = false;
    QFile file(program);
    if (file.open(QIODevice::ReadOnly) && file.size() > 0) {
        if (uchar *bytes = file.map(0, file.size())) {
            static constexpr char Marker[] = "__asan_init";
            instrumented = ::memmem(bytes, size_t(file.size()), Marker, sizeof Marker - 1) != nullptr;
            file.unmap(bytes);
        }
    }
    known.insert(program, instrumented);
    return instrumented;
}

// The last lines of a stream that may run to gigabytes, kept in bounded memory.
class Tail {
public:
    void add(const QByteArray &chunk)
    {
        for (const char c : chunk) {
            if (c == '\n') {
                endLine();
            } else if (m_current.size() < ErrorLineLength) {
                m_current += c;
            }
        }
    }

    QString text()
    {
        endLine();
        return QString::fromUtf8(m_lines.join('\n'));
    }

private:
    void endLine()
    {
        if (m_current.trimmed().isEmpty()) {
            m_current.clear();
            return;
        }
        m_lines.append(m_current);
        m_current.clear();
        if (m_lines.size() > ErrorTailLines) {
            m_lines.removeFirst();
        }
    }

    QList<QByteArray> m_lines;
    QByteArray m_current;
};

} // namespace

namespace ChildProcess {

QString executable()
{
    const QString fromEnvironment = qEnvironmentVariable("KORVENT_EXECUTABLE");
    return fromEnvironment.isEmpty() ? QCoreApplication::applicationFilePath() : fromEnvironment;
}

Result run(const QStringList &arguments, const Limits &limits, const QByteArray &linePrefix,
    const std::function<bool(const QByteArray &line)> &onLine)
{
    Result result;
    QProcess process;
    process.setProgram(executable());
    process.setArguments(arguments);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    const rlim_t memory = startsWithShadowMemory(process.program()) ? 0 : rlim_t(limits.memory);
    process.setChildProcessModifier([memory] {
        // Runs between fork and exec: only async-signal-safe calls here.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        const rlimit noCore { 0, 0 };
        ::setrlimit(RLIMIT_CORE, &noCore);
        if (memory > 0) {
            const rlimit space { memory, memory };
            ::setrlimit(RLIMIT_AS, &space);
        }
    });

    QEventLoop loop;
    QTimer silence;
    silence.setSingleShot(true);
    silence.setInterval(limits.silence);
    QTimer total;
    total.setSingleShot(true);
    total.setInterval(limits.total);
    Tail errors;
    QByteArray pending; // an incomplete line while lines are handed out
    bool timedOut = false;
    bool overflow = false;
    bool stopped = false;
    qint64 outputSize = 0;

    auto stop = [&] {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
        }
    };
    auto onTimeout = [&] {
        timedOut = true;
        stop();
    };
    QObject::connect(&silence, &QTimer::timeout, &loop, onTimeout);
    QObject::connect(&total, &QTimer::timeout, &loop, onTimeout);
    QObject::connect(
        &process, &QProcess::readyReadStandardError, &loop, [&] { errors.add(process.readAllStandardError()); });
    // Takes what the child wrote; false once the child is to be ended.
    auto consume = [&](const QByteArray &chunk) {
        outputSize += chunk.size();
        if (outputSize > limits.maxOutput) {
            overflow = true;
            return false;
        }
        if (!onLine) {
            result.output += chunk;
            return true;
        }
        pending += chunk;
        qsizetype start = 0;
        for (qsizetype nl = pending.indexOf('\n'); nl >= 0; nl = pending.indexOf('\n', start)) {
            const QByteArray line = pending.sliced(start, nl - start);
            if (line.startsWith(linePrefix)) {
                if (!stopped && !onLine(line)) {
                    stopped = true;
                    return false;
                }
            } else {
                result.output += line + '\n';
            }
            start = nl + 1;
        }
        pending.remove(0, start);
        return true;
    };
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, [&] {
        if (!consume(process.readAllStandardOutput())) {
            stop();
            return;
        }
        silence.start();
    });
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            loop.quit();
        }
    });

    process.start();
    if (!process.waitForStarted()) {
        result.status = Result::Status::NotStarted;
        result.errorTail = process.errorString();
        return result;
    }
    silence.start();
    total.start();
    if (process.state() != QProcess::NotRunning) {
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    }
    errors.add(process.readAllStandardError());
    if (!overflow && !stopped && consume(process.readAllStandardOutput())) {
        result.output += pending;
    }
    result.errorTail = errors.text();
    if (stopped) {
        result.status = Result::Status::Stopped;
    } else if (timedOut) {
        result.status = Result::Status::TimedOut;
    } else if (overflow || process.exitStatus() == QProcess::CrashExit) {
        result.status = Result::Status::Crashed;
        result.output.clear(); // a part of an answer is no answer
    } else {
        result.status = Result::Status::Finished;
        result.exitCode = process.exitCode();
    }
    return result;
}

} // namespace ChildProcess
