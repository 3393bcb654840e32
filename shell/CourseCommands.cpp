/*
 * Builds the commands that create a course, import a test, import a Windows course database and
 * upload a course to a server, and runs the plain start that opens the course in the current
 * directory. Each run function reads its values from the parsed arguments. An AppError becomes a
 * line on stderr and exit code 1, and where a display may be present applicationError also shows a
 * critical box. The start and --import-mdb share importWithProgress, which picks terminal or
 * dialog progress from Call::windows.
 */
#include "CourseCommands.h"

#include "AppError.h"
#include "CourseBusyWait.h"
#include "CourseDatabase.h"
#include "CourseStartup.h"
#include "CourseTemplate.h"
#include "MdbImport.h"
#include "PasswordPrompt.h"
#include "TerminalProgress.h"
#include "TestImport.h"
#include "Unit2.h"
#include "Unit6.h"
#include "Windows.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QProgressDialog>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace CourseCommands {

namespace {

// The message is written to stderr in the local 8-bit encoding even when a box follows, so a
// terminal user sees it too.
void printError(const QString &message)
{
    std::fprintf(stderr, "Korvent: %s\n", message.toLocal8Bit().constData());
}

// A failure before any window shows ends the program: the platform's
// unhandled-error box when there is a display, and exit code 1.
int applicationError(const CommandLine::Call &call, const QString &message)
{
    printError(message);
    if (call.windows) {
        QMessageBox box(QMessageBox::Critical, u"Application Error"_s, message, QMessageBox::Ok);
        box.exec();
    }
    return 1;
}

// Imports with a progress display: large journals take a few seconds.
void importWithProgress(const CommandLine::Call &call, const QString &mdb, const QString &target)
{
    const QString caption = u"Импорт базы данных курса \"%1\"…"_s.arg(QFileInfo(mdb).fileName());
    // Without a display the progress goes to stderr and the plain-password notice to stdout, since
    // no box can ask about removing the file.
    if (!call.windows) {
        TerminalProgress progress(stderr, caption);
        if (MdbImport::importFile(mdb, target, std::ref(progress)).plainPassword) {
            const QString notice
                = CourseStartup::plainPasswordNotice(mdb) + u" Удалите его, если он больше не нужен."_s;
            std::printf("%s\n", notice.toLocal8Bit().constData());
        }
        return;
    }
    // A null cancel text gives the dialog no cancel button, and the range 0..0 shows a running bar
    // until the import reports a total. The dialog appears only if the import lasts over half a
    // second.
    QProgressDialog progress(caption, QString(), 0, 0);
    progress.setWindowTitle(u"Korvent"_s);
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(500);
    const MdbImport::Outcome outcome = MdbImport::importFile(mdb, target, [&](qint64 done, qint64 total) {
        // QProgressDialog counts in int, so both values are clipped: a total of 3000000000 becomes
        // 2147483647 instead of wrapping negative.
        progress.setMaximum(int(qMin<qint64>(total, INT_MAX)));
        progress.setValue(int(qMin<qint64>(done, INT_MAX)));
        // The import runs on this thread, so events are processed here to let the dialog paint.
        QCoreApplication::processEvents();
    });
    progress.close();
    if (outcome.plainPassword) {
        CourseStartup::offerToRemovePlainPassword(mdb);
    }
}

QString databasePath()
{
    return QDir::current().filePath(QString::fromLatin1(CourseDatabase::FileName));
}

} // namespace

CommandLine::Command newCourse()
{
    return { QCommandLineOption(u"new-course"_s,
                 u"Создать пустой курс в папке ПАПКА; пароль преподавателя вводится дважды."_s, u"ПАПКА"_s),
        CommandLine::Needs::Terminal,
        [](const CommandLine::Call &call) {
            const QString dir = call.args.value(u"new-course"_s);
            QString title = call.args.value(u"title"_s).trimmed();
            // Without --title the course is named after the folder: "--new-course ." in
            // /home/x/math gives "math", because the name is taken from the absolute path.
            if (title.isEmpty()) {
                title = QFileInfo(QDir(dir).absolutePath()).fileName();
            }
            try {
                // The password is asked before anything is written, because the argument is
                // evaluated before createCourse runs.
                CourseDatabase::createCourse(dir, PasswordPrompt::askTwice());
                CourseTemplate::write(dir, title);
            } catch (const AppError &e) {
                printError(e.message());
                return 1;
            }
            std::printf("Курс создан в \"%s\"\n", QDir(dir).absolutePath().toLocal8Bit().constData());
            return 0;
        },
        { QCommandLineOption(u"title"_s,
            u"Название нового курса для начальной страницы и окна входа (без него — имя папки)."_s, u"ТЕКСТ"_s) } };
}

CommandLine::Command importTest()
{
    return { QCommandLineOption(u"import-test"_s,
                 u"Собрать тест в новой папке ПАПКА (ключ otwet.txt и страницы вопросов) из файла ФАЙЛ в формате "
                 "GIFT, Aiken или CSV: --import-test ФАЙЛ ПАПКА."_s,
                 u"ФАЙЛ"_s),
        CommandLine::Needs::Terminal,
        [](const CommandLine::Call &call) {
            // The target folder is the plain argument named by this command's argument field, the
            // DIR in --import-test FILE DIR.
            const QString dir = call.args.positionalArguments().constFirst();
            TestImport::ImportedTest test;
            try {
                test = TestImport::importFile(call.args.value(u"import-test"_s), dir);
            } catch (const AppError &e) {
                printError(e.message());
                return 1;
            }
            std::printf("Тест записан в \"%s\": вопросов %d\n", QDir(dir).absolutePath().toLocal8Bit().constData(),
                int(test.questions.size()));
            // Questions of skipped kinds are listed but still end with exit code 0.
            if (!test.skipped.isEmpty()) {
                std::printf("Пропущены вопросы других видов:\n");
                for (const QString &line : TestImport::skippedReport(test)) {
                    std::printf("  %s\n", line.toLocal8Bit().constData());
                }
            }
            return 0;
        },
        {}, u"ПАПКА"_s };
}

CommandLine::Command importMdb()
{
    return { QCommandLineOption(u"import-mdb"_s,
                 u"Импортировать базу данных курса ФАЙЛ (db1.mdb с компьютера под Windows) в текущую папку."_s,
                 u"ФАЙЛ"_s),
        CommandLine::Needs::Either, [](const CommandLine::Call &call) {
            try {
                importWithProgress(call, call.args.value(u"import-mdb"_s), databasePath());
            } catch (const AppError &e) {
                return applicationError(call, e.message());
            }
            return 0;
        } };
}

CommandLine::Command uploadCourse()
{
    return { QCommandLineOption(u"upload-course"_s,
                 u"Загрузить базу данных курса из текущей папки в пустую базу данных на сервере PostgreSQL "
                 "и записать адрес сервера в korvent.ini. Пароль берётся из ~/.pgpass."_s,
                 u"postgresql://ПОЛЬЗОВАТЕЛЬ@СЕРВЕР:ПОРТ/БАЗА"_s),
        CommandLine::Needs::Terminal, [](const CommandLine::Call &call) {
            try {
                const QString done
                    = CourseStartup::uploadToServer(QDir::current(), call.args.value(u"upload-course"_s));
                std::printf("%s\n", done.toLocal8Bit().constData());
            } catch (const AppError &e) {
                printError(e.message());
                return 1;
            }
            return 0;
        } };
}

int openCourse(const CommandLine::Call &call)
{
    const QDir course = QDir::current();
    // This is checked before the display, so a wrong folder is reported as such even over a
    // terminal.
    if (!CourseStartup::holdsCourse(course)) {
        const QString message = CourseStartup::noCourseMessage(course);
        printError(message);
        if (call.windows) {
            QMessageBox box(QMessageBox::Warning, u"Korvent"_s, message, QMessageBox::Ok);
            box.exec();
        }
        return 1;
    }
    if (!call.windows) {
        printError(CommandLine::noDisplayMessage());
        return 1;
    }

    // A course copied from a Windows machine is imported once, before any window.
    const QString legacy = CourseStartup::pendingImport(course);
    if (!legacy.isEmpty()) {
        try {
            importWithProgress(call, legacy, databasePath());
        } catch (const AppError &e) {
            return applicationError(call, e.message());
        }
    }

    // Another program holding the database shows at once, not after the busy
    // timeout; giving up ends the start as a database that does not open.
    QString busy;
    // The wait comes before any window is created. On giving up, the last busy reason goes into
    // the cannot-open message, prefixed with the database path.
    if (!CourseBusyWait::waitUntilFree(databasePath(), &busy)) {
        return applicationError(
            call, u"%1: %2"_s.arg(databasePath(), CourseDatabase::cannotOpenMessage(databasePath(), busy)));
    }

    // The forms are created only after the import and the lock wait, and destroyed once the event
    // loop ends. The loop's code becomes the exit code.
    Windows windows;
    try {
        windows.create();
    } catch (const StartupError &e) {
        return applicationError(call, e.message());
    } catch (const AppError &e) {
        return applicationError(call, e.message());
    }
    Form6->show();
    const int code = QApplication::exec();
    windows.destroy();
    return code;
}

} // namespace CourseCommands
