/*
 * Parses the command line twice around creating the application object. A first parse, with no
 * application yet, decides between a windowed KorventApplication and a console QCoreApplication.
 * After Qt's translations are installed, a second parse prints help, the version or a usage error,
 * or runs the one chosen Command, or else the course callback. choose() allows at most one
 * command, ties each extra option to its own command and counts the plain arguments.
 * KorventApplication catches exceptions that escape event handlers.
 */
#include "CommandLine.h"

#include "ErrorHandler.h"
#include "Fonts.h"
#include "PageView.h"
#include "Translations.h"

#include <QApplication>

#include <cstdio>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace CommandLine {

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
            // The event counts as unhandled and the event loop goes on.
            return false;
        }
    }
};

bool environmentSet(const char *name)
{
    // A variable that is set but empty counts as unset.
    return !qEnvironmentVariableIsEmpty(name);
}

void printTo(FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

QString optionText(const QCommandLineOption &option)
{
    // For names {"e", "export"} this gives "--export".
    return u"--"_s + option.names().constLast();
}

// The parser with every option of the program.
void describe(QCommandLineParser &parser, const QList<Command> &commands)
{
    parser.setApplicationDescription(u"Korvent — оболочка для занятий в компьютерном классе.\n"
                                     "Без команды открывает курс в текущей папке."_s);
    // So "-export" is read as "--export" rather than as a bundle of single-letter options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addHelpOption();
    parser.addVersionOption();
    for (const Command &command : commands) {
        parser.addOption(command.option);
        for (const QCommandLineOption &extra : command.extras) {
            parser.addOption(extra);
        }
    }
}

// What the command line asks for: the command (null for the course), or why
// it cannot be understood.
struct Choice {
    // Points into the commands list, so it is valid only while that list lives.
    const Command *command = nullptr;
    QString error;
};

Choice choose(const QCommandLineParser &parser, const QList<Command> &commands)
{
    Choice choice;
    for (const Command &command : commands) {
        if (!parser.isSet(command.option)) {
            continue;
        }
        // With two commands given, the error names them in list order, not in the order they were
        // typed.
        if (choice.command) {
            choice.error = u"Команды %1 и %2 нельзя дать вместе."_s.arg(
                optionText(choice.command->option), optionText(command.option));
            return choice;
        }
        choice.command = &command;
    }
    for (const Command &command : commands) {
        for (const QCommandLineOption &extra : command.extras) {
            // An extra set without its own command is an error, even when no command was given at
            // all.
            if (parser.isSet(extra) && choice.command != &command) {
                choice.error = u"Параметр %1 применяется только вместе с командой %2."_s.arg(
                    optionText(extra), optionText(command.option));
                return choice;
            }
        }
    }
    const QStringList plain = parser.positionalArguments();
    const bool takesOne = choice.command && !choice.command->argument.isEmpty();
    // Example: a command taking one argument with plain ["a", "b"] reports "b"; with no command,
    // plain ["a"] reports "a".
    if (plain.size() > (takesOne ? 1 : 0)) {
        choice.error = u"Лишний аргумент: %1"_s.arg(plain.at(takesOne ? 1 : 0));
    } else if (takesOne && plain.isEmpty()) {
        choice.error = u"После %1 %2 нужен аргумент %3."_s.arg(
            optionText(choice.command->option), choice.command->option.valueName(), choice.command->argument);
    }
    return choice;
}

} // namespace

QString noDisplayMessage()
{
    return u"Окнам программы нужен экран, а его здесь нет (не задана переменная DISPLAY). "
           "Запустите Korvent на рабочем столе или под виртуальным экраном: xvfb-run -a Korvent"_s;
}

bool windowSystemAvailable()
{
    return environmentSet("QT_QPA_PLATFORM") || environmentSet("DISPLAY") || environmentSet("WAYLAND_DISPLAY");
}

int run(int argc, char **argv, const QList<Command> &commands, const std::function<int(const Call &)> &course)
{
    QCoreApplication::setApplicationName(u"Korvent"_s);
    QCoreApplication::setApplicationVersion(QStringLiteral(KORVENT_VERSION));

    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }

    // A first look, before any application object exists, decides which one
    // the command needs: a terminal command must work without a display.
    Needs needs = Needs::Terminal;
    {
        QCommandLineParser probe;
        describe(probe, commands);
        // A failed parse, help or version leaves Terminal, so that text is printed even without a
        // display.
        if (probe.parse(arguments) && !probe.isSet(u"help"_s) && !probe.isSet(u"version"_s)) {
            const Choice choice = choose(probe, commands);
            if (choice.error.isEmpty()) {
                // With no command the course runs, which opens windows only when a display is
                // available.
                needs = choice.command ? choice.command->needs : Needs::Either;
            }
        }
    }
    if (needs == Needs::Windows && !windowSystemAvailable()) {
        printTo(stderr, u"Korvent: "_s + noDisplayMessage() + u'\n');
        return 1;
    }
    // Either becomes Windows only when a display is found; Terminal never opens windows.
    const bool windows = needs == Needs::Windows || (needs == Needs::Either && windowSystemAvailable());

    std::unique_ptr<QCoreApplication> app;
    if (windows) {
        // Page view schemes must be known before the application exists.
        PageView::registerSchemes();
        app = std::make_unique<KorventApplication>(argc, argv);
        QApplication::setApplicationDisplayName(u"Korvent"_s);
        QGuiApplication::setDesktopFileName(u"korvent"_s); // the menu entry, for its icon
        Fonts::installSubstitutions();
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    // Needs the application object created just above.
    Translations::installQt();

    // Parsed again now that Qt's own messages speak the desktop's language.
    QCommandLineParser parser;
    describe(parser, commands);
    Choice choice;
    // The same arguments may fail again here; the error text now comes from the translated parser.
    if (!parser.parse(arguments)) {
        choice.error = parser.errorText();
    } else if (parser.isSet(u"help"_s) || parser.isSet(u"help-all"_s)) {
        printTo(stdout, parser.helpText());
        return 0;
    } else if (parser.isSet(u"version"_s)) {
        printTo(stdout, u"%1 %2\n"_s.arg(QCoreApplication::applicationName(), QCoreApplication::applicationVersion()));
        return 0;
    } else {
        choice = choose(parser, commands);
    }
    if (!choice.error.isEmpty()) {
        printTo(stderr, u"Korvent: %1\nСправка: Korvent --help\n"_s.arg(choice.error));
        return UsageError;
    }

    // The parser is passed on so that the command can read its own option values and argument.
    const Call call { parser, windows };
    return choice.command ? choice.command->run(call) : course(call);
}

} // namespace CommandLine
