// Builds the demonstration course into a directory:
//   make_demo_course OUTDIR --password-file FILE [--circuitcalc PATH]
//                    [--parallelcalc PATH] [--force]
// The teacher's password is read from FILE ("-" for standard input), never
// from the command line, which other users of the machine can see.

#include "AppError.h"
#include "DemoCourse.h"

#include <QCommandLineParser>
#include <QFile>
#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

QString readPassword(const QString &source)
{
    QFile file;
    bool opened = false;
    if (source == u"-"_s) {
        opened = file.open(stdin, QIODevice::ReadOnly);
    } else {
        file.setFileName(source);
        opened = file.open(QIODevice::ReadOnly);
    }
    if (!opened) {
        throw AppError(u"Не удаётся прочитать пароль из \"%1\": %2"_s.arg(source, file.errorString()));
    }
    // The first line is the password; its line end is not part of it.
    QByteArray line = file.readLine();
    while (line.endsWith('\n') || line.endsWith('\r')) {
        line.chop(1);
    }
    return QString::fromUtf8(line);
}

} // namespace

int main(int argc, char *argv[])
{
    // Pictures are drawn with fonts, which need a GUI application but no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(u"make_demo_course"_s);

    QCommandLineParser parser;
    parser.setApplicationDescription(u"Создаёт демонстрационный курс «Электрический ток»."_s);
    parser.addHelpOption();
    parser.addPositionalArgument(u"OUTDIR"_s, u"Папка курса."_s);
    const QCommandLineOption passwordFile(
        u"password-file"_s, u"Файл, первая строка которого — пароль учителя («-» — стандартный ввод)."_s, u"FILE"_s);
    const QCommandLineOption circuitcalc(u"circuitcalc"_s, u"Программа circuitcalc для темы."_s, u"PATH"_s);
    const QCommandLineOption parallelcalc(u"parallelcalc"_s, u"Программа parallelcalc для темы."_s, u"PATH"_s);
    const QCommandLineOption force(u"force"_s, u"Заменить курс, если в папке уже есть db1.sqlite."_s);
    parser.addOptions({ passwordFile, circuitcalc, parallelcalc, force });
    parser.process(app);

    QTextStream err(stderr);
    QTextStream out(stdout);
    if (parser.positionalArguments().size() != 1 || !parser.isSet(passwordFile)) {
        err << parser.helpText();
        return 2;
    }
    try {
        DemoCourse course(parser.positionalArguments().constFirst());
        course.build(readPassword(parser.value(passwordFile)),
            { parser.value(circuitcalc), parser.value(parallelcalc) }, parser.isSet(force));
        for (const QString &line : course.report()) {
            out << line << '\n';
        }
    } catch (const AppError &e) {
        err << u"make_demo_course: "_s << e.message() << '\n';
        return 1;
    }
    return 0;
}
