#include "CourseStartup.h"

#include "CourseDatabase.h"
#include "MdbImport.h"
#include "Messages.h"

#include <QFile>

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

void offerToRemovePlainPassword(const QString &mdbPath)
{
    const QString name = QDir::toNativeSeparators(QFileInfo(mdbPath).absoluteFilePath());
    const bool remove = Messages::instance().confirm(
        u"Курс перенесён из файла \"%1\". Пароль учителя в этом файле записан открытым текстом: "
        u"его узнает любой, кто может прочитать файл. Korvent хранит пароль только в виде хеша, а старый файл "
        u"больше не нужен.\n\nУдалить \"%1\" сейчас? Если файл нужен, перенесите его туда, где его не прочтут "
        u"посторонние."_s.arg(name));
    if (remove && !QFile::remove(mdbPath)) {
        Messages::instance().error(u"Не удаётся удалить файл \"%1\"; удалите его вручную"_s.arg(name));
    }
}

} // namespace CourseStartup
