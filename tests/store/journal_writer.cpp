// Appends visit rows to a course journal, as one copy of the program does;
// the concurrency tests run several of these at once. Every row it was told
// it wrote is named on the output by its number; a refused row is named on
// the error output and the writer goes on, as a lesson does.
#include "AppError.h"
#include "Table.h"
#include "Unit2.h"

#include <QCoreApplication>
#include <QDate>
#include <QThread>

#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4 && args.size() != 5) {
        std::fprintf(stderr, "usage: journal_writer DB NAME COUNT [PAUSE_MS]\n");
        return 2;
    }
    const int pause = args.size() == 5 ? args.at(4).toInt() : 0;
    try {
        TDataModule2 dm(args.at(1));
        const int count = args.at(3).toInt();
        for (int i = 0; i < count; ++i) {
            Table &j = *dm.Tjurnal;
            try {
                j.insert();
                j.setValue(u"data"_s, QDate::currentDate());
                j.setValue(u"fio"_s, args.at(2));
                j.setValue(u"gruppa"_s, u"9А"_s);
                j.setValue(u"urok"_s, u"Тема %1"_s.arg(i));
                j.setValue(u"ocenka"_s, 0);
                j.post();
                std::printf("%d\n", i);
                std::fflush(stdout);
            } catch (const AppError &e) {
                std::fprintf(stderr, "row %d: %s\n", i, e.what());
            }
            if (pause > 0) {
                QThread::msleep(ulong(pause));
            }
        }
    } catch (const StartupError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
