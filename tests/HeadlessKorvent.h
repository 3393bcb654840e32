#pragma once

// The program started as over SSH, without a display, for its command-line
// work. Needs KORVENT_BINARY, the built program.
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

struct KorventRun {
    int exitCode = -1; // -1: it did not finish
    QString out, err;
};

inline KorventRun runHeadlessKorvent(const QStringList &args, const QString &workingDirectory = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" }) {
        env.remove(QString::fromLatin1(name));
    }
    p.setProcessEnvironment(env);
    if (!workingDirectory.isEmpty()) {
        p.setWorkingDirectory(workingDirectory);
    }
    p.start(QStringLiteral(KORVENT_BINARY), args);
    p.closeWriteChannel();
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit) {
        return {};
    }
    return { p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError()) };
}
