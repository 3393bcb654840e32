/*
 * Turns a technical error text into one a Russian-speaking user can read. explain() trims the text
 * and returns the Russian sentence of the first cause whose fragment it contains, ignoring case,
 * with the trimmed original in brackets after it. When no cause matches, it returns the trimmed
 * text alone. of() does the same for a Qt file's errorString.
 */
#include "SystemReason.h"

#include <QFileDevice>

#include <array>

using namespace Qt::StringLiterals;

namespace SystemReason {

namespace {

struct Cause {
    QLatin1StringView technical; // a part of the C library's or SQLite's text
    QStringView russian;
};

// The C library's texts (strerror) and SQLite's (sqlite3_errstr), first match wins.
constexpr std::array Causes {
    Cause { "No such file or directory"_L1, u"Файл или папка не найдены" },
    Cause { "unable to open database file"_L1, u"Файл базы данных не открывается: его нет или нет прав на него" },
    Cause { "attempt to write a readonly database"_L1, u"Запись запрещена: база данных открыта только для чтения" },
    Cause { "Read-only file system"_L1, u"Запись запрещена: диск только для чтения" },
    Cause { "Permission denied"_L1, u"Нет прав доступа" },
    Cause { "Operation not permitted"_L1, u"Нет прав доступа" },
    Cause { "No space left on device"_L1, u"Диск заполнен" },
    Cause { "disk is full"_L1, u"Диск заполнен" },
    Cause { "Disk quota exceeded"_L1, u"Диск заполнен: превышена квота" },
    Cause { "is locked"_L1, u"База данных занята другой программой" },
    Cause { "database is busy"_L1, u"База данных занята другой программой" },
    Cause { "not a database"_L1, u"Файл не является базой данных" },
    Cause { "disk I/O error"_L1, u"Ошибка чтения или записи диска" },
    Cause { "Input/output error"_L1, u"Ошибка чтения или записи диска" },
    Cause { "Is a directory"_L1, u"Это папка, а не файл" },
};

} // namespace

QString explain(const QString &technical)
{
    const QString text = technical.trimmed();
    // Causes is scanned in order, so a text holding two fragments takes the earlier entry's
    // sentence; "database is locked" matches "is locked".
    for (const Cause &cause : Causes) {
        if (text.contains(cause.technical, Qt::CaseInsensitive)) {
            return u"%1 (%2)"_s.arg(cause.russian, text);
        }
    }
    return text;
}

QString of(const QFileDevice &file)
{
    return explain(file.errorString());
}

} // namespace SystemReason
