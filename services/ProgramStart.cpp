#include "ProgramStart.h"

#include <QDir>
#include <QProcess>

bool ProgramStart::start(const QString &path)
{
    // The path goes to the system as one program name: no shell splits it
    // at blanks or reads its metacharacters.
    return QProcess::startDetached(path, {}, QDir::currentPath());
}
