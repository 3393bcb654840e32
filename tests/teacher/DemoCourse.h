#pragma once

#include <QProcess>
#include <QString>

#ifdef MAKE_DEMO_COURSE
// Builds the demonstration course into dir with the given editing password;
// returns what went wrong, or an empty text.
inline QString makeDemoCourse(const QString &dir, const QByteArray &password)
{
    QProcess tool;
    tool.start(QStringLiteral(MAKE_DEMO_COURSE), { dir, QStringLiteral("--password-file"), QStringLiteral("-") });
    if (!tool.waitForStarted()) {
        return QStringLiteral("the demonstration course tool did not start");
    }
    tool.write(password + '\n');
    tool.closeWriteChannel();
    if (!tool.waitForFinished(120000)) {
        return QStringLiteral("the demonstration course tool did not finish");
    }
    if (tool.exitCode() != 0) {
        return QString::fromUtf8(tool.readAllStandardError());
    }
    return {};
}
#endif
