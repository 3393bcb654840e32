/*
 * Defines the --export-journal command. It reads the optional group and date filters, opens the
 * course database of the current directory under a named connection, writes the journal through
 * ResultsExport and prints the row count. A date that does not parse ends with UsageError before
 * the database is touched. Errors from opening or writing end with exit code 1.
 */
#include "ExportCommand.h"

#include "AppError.h"
#include "CourseDatabase.h"
#include "ResultsExport.h"

#include <QDate>
#include <QDir>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace ExportCommand {

namespace {

// "31.12.2026" as teachers write it, or "2026-12-31".
QDate parseDate(const QString &text)
{
    // The day-first form is tried first, then ISO. Text matching neither gives an invalid QDate,
    // which the caller reports.
    QDate date = QDate::fromString(text, u"dd.MM.yyyy"_s);
    if (!date.isValid()) {
        date = QDate::fromString(text, Qt::ISODate);
    }
    return date;
}

int fail(const QString &message, int code = 1)
{
    std::fprintf(stderr, "Korvent: %s\n", message.toLocal8Bit().constData());
    return code;
}

} // namespace

CommandLine::Command exportJournal()
{
    return { QCommandLineOption(u"export-journal"_s,
                 u"Выгрузить журнал курса в текущей папке в файл ФАЙЛ (.xlsx или .csv); строки можно отобрать "
                 "по группе (--group) и датам (--from, --to)."_s,
                 u"ФАЙЛ"_s),
        CommandLine::Needs::Terminal,
        [](const CommandLine::Call &call) {
            ResultsFilter filter;
            filter.group = call.args.value(u"group"_s);
            // One loop over option name and target pointer makes --from and --to parse and fail
            // the same way. An unset option leaves its bound as ResultsFilter had it.
            for (const auto &[name, date] :
                { std::pair { u"from"_s, &filter.from }, std::pair { u"to"_s, &filter.to } }) {
                if (call.args.isSet(name)) {
                    *date = parseDate(call.args.value(name));
                    if (!date->isValid()) {
                        return fail(
                            u"--%1: дата \"%2\" не понята; пишите ДД.ММ.ГГГГ"_s.arg(name, call.args.value(name)),
                            CommandLine::UsageError);
                    }
                }
            }
            const QString path = call.args.value(u"export-journal"_s);
            const QString connection = u"korvent-export"_s;
            qint64 rows = 0;
            try {
                QSqlDatabase db = CourseDatabase::openCourseConnection(
                    QDir::current().filePath(QString::fromLatin1(CourseDatabase::FileName)), connection);
                rows = ResultsExport::write(ResultsStatistics(db), ResultsExport::Kind::Journal, path, filter);
            } catch (const AppError &e) {
                // db lives only inside the try block, so it is gone before the named connection is
                // removed on either path.
                QSqlDatabase::removeDatabase(connection);
                return fail(e.message());
            }
            QSqlDatabase::removeDatabase(connection);
            // The printed path is made absolute against the current directory and uses native
            // separators, even when it was given as a relative path.
            std::printf("Журнал выгружен в \"%s\": строк %lld\n",
                QDir::toNativeSeparators(QDir::current().absoluteFilePath(path)).toLocal8Bit().constData(),
                static_cast<long long>(rows));
            return 0;
        },
        {
            QCommandLineOption(u"group"_s, u"Только строки этой учебной группы."_s, u"ГРУППА"_s),
            QCommandLineOption(u"from"_s, u"Только занятия с этой даты (ДД.ММ.ГГГГ)."_s, u"ДАТА"_s),
            QCommandLineOption(u"to"_s, u"Только занятия по эту дату включительно (ДД.ММ.ГГГГ)."_s, u"ДАТА"_s),
        } };
}

} // namespace ExportCommand
