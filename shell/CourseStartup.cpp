/*
 * Inspects a course directory before start-up. It finds a Windows Jet database by name in any
 * letter case, decides whether that file still has to be imported, and tells whether the directory
 * holds a course at all. It also uploads the course database to a PostgreSQL server, going through
 * a temporary import when only the Jet file exists. The last two functions turn a plain-text
 * password met during an import into a notice, or into a question to the teacher.
 */
#include "CourseStartup.h"

#include "AppError.h"
#include "CourseDatabase.h"
#include "CourseSettings.h"
#include "CourseUpload.h"
#include "MdbImport.h"
#include "Messages.h"

#include <QFile>

#include <QFileInfo>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace CourseStartup {

QString legacyDatabase(const QDir &course)
{
    // The exact name is tried first. The listing is scanned only when that fails, which on a
    // case-sensitive file system finds names such as DB1.MDB.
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
    // A server in the settings, or an existing database file of our own, means there is nothing to
    // import even when the Jet file is still there.
    if (CourseSettings(course.path()).hasDatabase()
        || QFileInfo::exists(course.filePath(QString::fromLatin1(CourseDatabase::FileName)))) {
        return {};
    }
    return legacyDatabase(course);
}

bool holdsCourse(const QDir &course)
{
    // Any one of four signs is enough: the database file, a Jet file, log.log, or a server in the
    // settings.
    return QFileInfo::exists(course.filePath(QString::fromLatin1(CourseDatabase::FileName)))
        || !legacyDatabase(course).isEmpty() || QFileInfo::exists(course.filePath(u"log.log"_s))
        || CourseSettings(course.path()).hasDatabase();
}

QString noCourseMessage(const QDir &course)
{
    return u"В папке \"%1\" нет курса: ни базы данных курса (db1.sqlite или db1.mdb), ни файла разделов log.log.\n"
           "Запустите Korvent в папке курса или создайте новый курс командой\n"
           "    Korvent --new-course ПАПКА"_s.arg(QDir::toNativeSeparators(course.absolutePath()));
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

QString uploadToServer(const QDir &course, const QString &address)
{
    const auto server = CourseSettings::Database::fromUri(address);
    CourseSettings settings(course.path());
    // A course already tied to a server is refused before anything is imported or uploaded.
    if (const auto current = settings.database()) {
        throw AppError(u"Курс в папке \"%1\" уже работает с сервером %2 (файл %3)"_s.arg(
            course.absolutePath(), current->displayName(), QString::fromLatin1(CourseSettings::FileName)));
    }
    QString file = course.filePath(QString::fromLatin1(CourseDatabase::FileName));
    // A course still in its Windows form goes up through a copy of our own;
    // the folder gets no database file it did not have.
    QTemporaryDir imported;
    if (!QFileInfo::exists(file)) {
        const QString mdb = legacyDatabase(course);
        if (mdb.isEmpty()) {
            throw AppError(
                u"В папке \"%1\" нет базы данных курса (db1.sqlite или db1.mdb)"_s.arg(course.absolutePath()));
        }
        file = imported.filePath(QString::fromLatin1(CourseDatabase::FileName));
        MdbImport::importFile(mdb, file);
    }
    const CourseUpload::Counts counts = CourseUpload::upload(file, server);
    // The server is written to the settings only after upload returned without throwing.
    settings.setDatabase(server);
    return u"Курс загружен на сервер %1: тем %2, строк журнала %3, ответов тестов %4. Настройки записаны в %5"_s
        .arg(server.displayName())
        .arg(counts.topics)
        .arg(counts.journalRows)
        .arg(counts.answers)
        .arg(settings.filePath());
}

QString plainPasswordNotice(const QString &mdbPath)
{
    return u"Курс перенесён из файла \"%1\". Пароль преподавателя в этом файле записан открытым текстом: "
           u"его узнает любой, кто может прочитать файл. Korvent хранит пароль только в виде хеша, а старый файл "
           u"больше не нужен."_s.arg(QDir::toNativeSeparators(QFileInfo(mdbPath).absoluteFilePath()));
}

void offerToRemovePlainPassword(const QString &mdbPath)
{
    const QString name = QDir::toNativeSeparators(QFileInfo(mdbPath).absoluteFilePath());
    const bool remove = Messages::instance().confirm(plainPasswordNotice(mdbPath)
        + u"\n\nУдалить \"%1\" сейчас? Если файл нужен, перенесите его туда, где его не прочтут посторонние."_s.arg(
            name));
    if (remove && !QFile::remove(mdbPath)) {
        Messages::instance().error(u"Не удаётся удалить файл \"%1\"; удалите его вручную"_s.arg(name));
    }
}

} // namespace CourseStartup
