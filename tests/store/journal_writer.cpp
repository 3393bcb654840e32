// Appends visit rows to a course journal, as one copy of the program does;
// the concurrency test runs several of these at once.
#include "Table.h"
#include "Unit2.h"

#include <QCoreApplication>
#include <QDate>

#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: journal_writer DB NAME COUNT\n");
        return 2;
    }
    try {
        TDataModule2 dm(args.at(1));
        const int count = args.at(3).toInt();
        for (int i = 0; i < count; ++i) {
            Table &j = *dm.Tjurnal;
            j.insert();
            j.setValue(u"data"_s, QDate::currentDate());
            j.setValue(u"fio"_s, args.at(2));
            j.setValue(u"gruppa"_s, u"9А"_s);
            j.setValue(u"urok"_s, u"Тема %1"_s.arg(i));
            j.setValue(u"ocenka"_s, 0);
            j.post();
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
