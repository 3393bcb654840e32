// Korvent: the program entry.
//   Korvent                     run the course in the current directory
//   Korvent --new-course DIR    create an empty course (asks for the password)
//   Korvent --import-mdb FILE   import a Jet course database into the current directory
#include "AppError.h"
#include "ChildCommands.h"
#include "CourseDatabase.h"
#include "CourseStartup.h"
#include "ErrorHandler.h"
#include "Fonts.h"
#include "MdbImport.h"
#include "PageView.h"
#include "PasswordPrompt.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit6.h"
#include "Unit8.h"
#include "Windows.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QProgressDialog>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// The last line of the one error path: a handler that failed without going
// through its window's guard still ends only itself, and the user sees why.
class KorventApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (...) {
            ErrorHandler::reportCurrent();
            return false;
        }
    }
};

// A failure before any window shows ends the program: the platform's
// unhandled-error box, and exit code 1.
int applicationError(const QString &message)
{
    std::fprintf(stderr, "Korvent: %s\n", qPrintable(message));
    QMessageBox box(QMessageBox::Critical, u"Application Error"_s, message, QMessageBox::Ok);
    box.exec();
    return 1;
}

// Imports with a progress display: large journals take a few seconds.
MdbImport::Outcome importWithProgress(const QString &mdb, const QString &target)
{
    QProgressDialog progress(u"Импорт базы данных курса \"%1\"…"_s.arg(QFileInfo(mdb).fileName()), QString(), 0, 0);
    progress.setWindowTitle(u"Korvent"_s);
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(500);
    return MdbImport::importFile(mdb, target, [&](qint64 done, qint64 total) {
        progress.setMaximum(int(qMin<qint64>(total, INT_MAX)));
        progress.setValue(int(qMin<qint64>(done, INT_MAX)));
        QCoreApplication::processEvents();
    });
}

int newCourse(const QString &dir)
{
    try {
        const QString password = PasswordPrompt::askTwice();
        CourseDatabase::createCourse(dir, password);
    } catch (const AppError &e) {
        std::fprintf(stderr, "Korvent: %s\n", qPrintable(e.message()));
        return 1;
    }
    std::printf("Курс создан в \"%s\"\n", qPrintable(QDir(dir).absolutePath()));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (const int code = ChildCommands::run(argc, argv); code >= 0) {
        return code;
    }
    // Setting up a course is work for the terminal: no window system needed.
    if (argc == 3 && qstrcmp(argv[1], "--new-course") == 0) {
        QCoreApplication app(argc, argv);
        return newCourse(QCoreApplication::arguments().at(2));
    }

    PageView::registerSchemes();
    KorventApplication app(argc, argv);
    QApplication::setApplicationName(u"Korvent"_s);
    QApplication::setApplicationDisplayName(u"Korvent"_s);
    Fonts::installSubstitutions();

    const QStringList args = QApplication::arguments();
    const QString databasePath = QDir::current().filePath(QString::fromLatin1(CourseDatabase::FileName));
    if (args.size() == 3 && args.at(1) == u"--import-mdb"_s) {
        try {
            if (importWithProgress(args.at(2), databasePath).plainPassword) {
                CourseStartup::offerToRemovePlainPassword(args.at(2));
            }
        } catch (const AppError &e) {
            return applicationError(e.message());
        }
        return 0;
    }
    if (args.size() > 1) {
        std::fprintf(stderr, "usage: Korvent [--new-course DIR | --import-mdb FILE]\n");
        return 2;
    }

    // A course copied from a Windows machine is imported once, before any window.
    const QString legacy = CourseStartup::pendingImport(QDir::current());
    if (!legacy.isEmpty()) {
        try {
            if (importWithProgress(legacy, databasePath).plainPassword) {
                CourseStartup::offerToRemovePlainPassword(legacy);
            }
        } catch (const AppError &e) {
            return applicationError(e.message());
        }
    }

    Windows windows;
    try {
        windows.create();
    } catch (const StartupError &e) {
        return applicationError(e.message());
    }
    Form6->show();
    const int code = QApplication::exec();
    windows.destroy();
    return code;
}
