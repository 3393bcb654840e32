#include "CourseStartup.h"

#include "CourseDatabase.h"
#include "MdbImport.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace CourseStartup {

QString legacyDatabase(const QDir &course)
{
    const QString exact = course.filePath(u"db1.mdb"_s);
    if (QFileInfo(exact).isFile()) {
        return exact;
    }
    for (const QString &name : course.entryList(QDir::Files)) {
        if (name.compare(u"db1.mdb"_s, Qt::CaseInsensitive) == 0) {
            return course.filePath(name);
        }
    }
    return {};
}

QString pendingImport(const QDir &course)
{
    if (QFileInfo::exists(course.filePath(QString::fromLatin1(CourseDatabase::FileName)))) {
        return {};
    }
    return legacyDatabase(course);
}

bool importLegacyIfNeeded(const QDir &course, const Progress &progress)
{
    const QString mdb = pendingImport(course);
    if (mdb.isEmpty()) {
        return false;
    }
    MdbImport::importFile(mdb, course.filePath(QString::fromLatin1(CourseDatabase::FileName)), progress);
    return true;
}

} // namespace CourseStartup
