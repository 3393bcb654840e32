#include "CourseSettings.h"

#include "AppError.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QUrl>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

const QString DatabaseGroup = u"database"_s;
const QString CourseGroup = u"course"_s;

// Keys that would put a secret into a shared course folder.
bool isSecretKey(const QString &key)
{
    // The key is lowercased first, so "Password" or "DB_PASSWD" match anywhere in it, while "pwd"
    // and "pass" match only as whole keys, so a key such as "passes" is left alone.
    const QString k = key.toLower();
    return k.contains(u"password"_s) || k.contains(u"passwd"_s) || k == u"pwd"_s || k == u"pass"_s;
}

// Replaces one section, leaving the others as they are.
void rewriteSection(const QString &path, const QString &group, const std::function<void(QSettings &)> &fill)
{
    QSettings ini(path, QSettings::IniFormat);
    // Removing the group first drops keys the new values no longer set, for example an old user
    // when the new Database has an empty user, since the fill writes user only when it is
    // non-empty.
    ini.remove(group);
    ini.beginGroup(group);
    fill(ini);
    ini.endGroup();
    // sync() writes the file now, so status() reports a failed write here instead of it being lost
    // when the object is destroyed.
    ini.sync();
    if (ini.status() != QSettings::NoError) {
        throw AppError(u"Не удаётся записать файл настроек курса \"%1\""_s.arg(path));
    }
}

} // namespace

CourseSettings::CourseSettings(const QString &courseDir)
    : m_path(QDir(courseDir).filePath(QString::fromLatin1(FileName)))
{ }

bool CourseSettings::exists() const
{
    return QFileInfo(m_path).isFile();
}

QString CourseSettings::Database::displayName() const
{
    // Example: host "db", user "t", port 5432, dbname "k" gives "t@db:5432/k"; an empty host with
    // no user gives "localhost:5432/k".
    QString name = host.isEmpty() ? u"localhost"_s : host;
    if (!user.isEmpty()) {
        name = user + u'@' + name;
    }
    return u"%1:%2/%3"_s.arg(name).arg(port).arg(dbname);
}

CourseSettings::Database CourseSettings::Database::fromUri(const QString &uri)
{
    const QUrl url(uri, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"postgresql"_s && scheme != u"postgres"_s)) {
        throw AppError(
            u"Адрес сервера базы данных должен иметь вид postgresql://ПОЛЬЗОВАТЕЛЬ@СЕРВЕР:ПОРТ/БАЗА: %1"_s.arg(
                url.toDisplayString(QUrl::RemovePassword)));
    }
    // The password is refused whatever else the address holds, so it never reaches the settings.
    if (!url.password().isEmpty()) {
        throw AppError(u"Пароль не пишется в адрес сервера: его хранит файл ~/.pgpass (или PGPASSFILE)"_s);
    }
    Database db;
    db.host = url.host();
    db.user = url.userName();
    // port(5432) gives 5432 when the address names no port.
    db.port = url.port(5432);
    db.dbname = url.path().mid(1);
    if (db.host.isEmpty() || db.dbname.isEmpty() || db.dbname.contains(u'/')) {
        throw AppError(u"В адресе сервера базы данных нет сервера или имени базы: %1"_s.arg(
            url.toDisplayString(QUrl::RemovePassword)));
    }
    return db;
}

bool CourseSettings::hasDatabase() const
{
    // This only looks for the section's presence; database() may still throw on its contents.
    return exists() && QSettings(m_path, QSettings::IniFormat).childGroups().contains(DatabaseGroup);
}

std::optional<CourseSettings::Database> CourseSettings::database() const
{
    if (!exists()) {
        return std::nullopt;
    }
    QSettings ini(m_path, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError) {
        throw AppError(u"Файл настроек курса \"%1\" не читается"_s.arg(m_path));
    }
    if (!ini.childGroups().contains(DatabaseGroup)) {
        return std::nullopt;
    }
    ini.beginGroup(DatabaseGroup);
    // Secret keys are checked before any other field, so a section that is otherwise valid is
    // still refused while a password is in it.
    for (const QString &key : ini.childKeys()) {
        if (isSecretKey(key)) {
            throw AppError(u"В файле настроек курса \"%1\" записан пароль (%2). Пароль не хранится в папке курса: "
                           "удалите его оттуда и запишите в файл ~/.pgpass"_s.arg(m_path, key));
        }
    }
    Database db;
    // A missing driver key keeps the default "postgresql"; trimming and lowercasing lets "
    // PostgreSQL " pass.
    db.driver = ini.value(u"driver"_s, db.driver).toString().trimmed().toLower();
    if (db.driver != u"postgresql"_s) {
        throw AppError(u"Файл настроек курса \"%1\": неизвестный драйвер базы данных \"%2\""_s.arg(m_path, db.driver));
    }
    db.host = ini.value(u"host"_s).toString().trimmed();
    // portOk starts true so an absent or empty port keeps 5432; "abc" clears portOk, and "70000"
    // or "0" fails the range check.
    bool portOk = true;
    const QString port = ini.value(u"port"_s).toString().trimmed();
    if (!port.isEmpty()) {
        db.port = port.toInt(&portOk);
    }
    if (!portOk || db.port <= 0 || db.port > 65535) {
        throw AppError(u"Файл настроек курса \"%1\": неверный порт \"%2\""_s.arg(m_path, port));
    }
    db.dbname = ini.value(u"dbname"_s).toString().trimmed();
    if (db.dbname.isEmpty()) {
        throw AppError(u"Файл настроек курса \"%1\": не указано имя базы данных (dbname)"_s.arg(m_path));
    }
    db.user = ini.value(u"user"_s).toString().trimmed();
    db.sslmode = ini.value(u"sslmode"_s).toString().trimmed();
    return db;
}

void CourseSettings::setDatabase(const Database &database)
{
    rewriteSection(m_path, DatabaseGroup, [&database](QSettings &ini) {
        ini.setValue(u"driver"_s, database.driver);
        ini.setValue(u"host"_s, database.host);
        ini.setValue(u"port"_s, database.port);
        ini.setValue(u"dbname"_s, database.dbname);
        if (!database.user.isEmpty()) {
            ini.setValue(u"user"_s, database.user);
        }
        if (!database.sslmode.isEmpty()) {
            ini.setValue(u"sslmode"_s, database.sslmode);
        }
    });
}

std::optional<CourseSettings::Course> CourseSettings::course() const
{
    if (!exists()) {
        return std::nullopt;
    }
    QSettings ini(m_path, QSettings::IniFormat);
    // Unlike database(), an unreadable file here yields nothing rather than an error.
    if (ini.status() != QSettings::NoError || !ini.childGroups().contains(CourseGroup)) {
        return std::nullopt;
    }
    ini.beginGroup(CourseGroup);
    // A list (a value with commas, unquoted) reads back as its items.
    auto text = [&ini](const QString &key) {
        const QVariant value = ini.value(key);
        return value.typeId() == QMetaType::QStringList ? value.toStringList().join(u", "_s) : value.toString();
    };
    Course c;
    c.title = text(u"title"_s).trimmed();
    c.subtitle = text(u"subtitle"_s).trimmed();
    c.credits = text(u"credits"_s).trimmed();
    c.place = text(u"place"_s).trimmed();
    c.picture = text(u"picture"_s).trimmed();
    return c;
}

void CourseSettings::setCourse(const Course &course)
{
    rewriteSection(m_path, CourseGroup, [&course](QSettings &ini) {
        ini.setValue(u"title"_s, course.title);
        ini.setValue(u"subtitle"_s, course.subtitle);
        ini.setValue(u"credits"_s, course.credits);
        ini.setValue(u"place"_s, course.place);
        // With the section removed first, an empty picture leaves no key, and course() then reads
        // it back as empty.
        if (!course.picture.isEmpty()) {
            ini.setValue(u"picture"_s, course.picture);
        }
    });
}

QStringList CourseSettings::Course::creditsLines() const
{
    QStringList lines;
    // Blank lines are dropped and every kept line is trimmed, so "\n  Иванов \n" gives one line
    // "Иванов".
    for (const QString &line : credits.split(u'\n')) {
        if (!line.trimmed().isEmpty()) {
            lines << line.trimmed();
        }
    }
    return lines;
}

QString CourseSettings::Course::creditsLine() const
{
    QString out;
    for (const QString &line : creditsLines()) {
        if (!out.isEmpty()) {
            // A heading ("Авторы:") runs on into its names; names are separated.
            out += out.endsWith(u':') ? u" "_s : u"; "_s;
        }
        out += line;
    }
    return out;
}
