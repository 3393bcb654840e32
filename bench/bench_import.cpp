// Time of importing a course journal of a million rows.
//
// mdbtools only reads Jet files, so no journal of that size can be made to
// measure the import whole. The journal copy is timed in its two halves
// instead, each through the very code the import runs:
//  - reading: table jurnal of a real course file is read over and over
//    (rewinding the table between passes) until as many rows went through
//    mdbtools and our conversion as the journal would hold;
//  - writing: as many synthetic rows (Cyrillic texts, gaps in the keys,
//    some NULL points and dates) are written through the importer's insert
//    into a new course database, in its one transaction.
// Their sum, plus one whole import of the small course for the fixed costs
// (opening, password hashing, renaming), estimates the full import.
//
// Usage: bench_import [rows] [course.mdb]

#include "AppError.h"
#include "MdbImport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <array>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

double seconds(const QElapsedTimer &timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qint64 rows = args.size() > 1 ? args.at(1).toLongLong() : 1'000'000;
    const QString course = args.size() > 2 ? args.at(2) : QStringLiteral(KORVENT_FIXTURES_DIR "/mdb/course-small.mdb");
    if (rows <= 0 || !QFileInfo(course).isFile()) {
        std::fprintf(stderr, "usage: bench_import [rows] [course.mdb]; no course file at %s\n", qPrintable(course));
        return 2;
    }
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary directory\n");
        return 2;
    }

    try {
        std::printf(
            "Journal import of %lld rows, timed in two halves (see the comment at the top of bench_import.cpp)\n",
            static_cast<long long>(rows));

        QElapsedTimer timer;
        timer.start();
        // In this process: the child the program starts adds its own fixed cost (see bench_metafile).
        MdbImport::importInProcess(course, dir.filePath(u"whole.sqlite"_s));
        const double fixed = seconds(timer);
        std::printf("  whole import of %s: %.3f s (fixed costs)\n", qPrintable(QFileInfo(course).fileName()), fixed);

        const qint64 perPass = MdbImport::readJournal(course, 1, [](const MdbImport::JournalRow &) {});
        if (perPass == 0) {
            std::fprintf(stderr, "the course journal has no rows to read\n");
            return 2;
        }
        const int passes = static_cast<int>((rows + perPass - 1) / perPass);
        qint64 textLength = 0;
        timer.restart();
        const qint64 read = MdbImport::readJournal(
            course, passes, [&](const MdbImport::JournalRow &row) { textLength += row.fio.toString().size(); });
        const double readTime = seconds(timer);
        std::printf("  reading:  %lld rows (%d passes over %lld) in %.3f s = %.0f rows/s\n",
            static_cast<long long>(read), passes, static_cast<long long>(perPass), readTime,
            static_cast<double>(read) / readTime);

        const std::array<QString, 6> topics
            = { u"Закон Ома"_s, u"Последовательное соединение"_s, u"Закон Джоуля–Ленца: 'тепловое' действие"_s,
                  u"   Электрический ток"_s, u"Мощность тока"_s, u"Итоговый тест"_s };
        const std::array<QString, 5> names = { u"Иванов Иван Иванович"_s, u"Д'Артаньян Шарль"_s,
            u"Сидорова Анна Сергеевна"_s, u"   "_s, u"Петров Пётр Петрович"_s };
        const std::array<QString, 4> groups = { u"ЭЛ-21"_s, u"ТО-11"_s, u"АТ-23"_s, u"Э-41"_s };
        std::array<QString, 97> dates;
        for (size_t d = 0; d < dates.size(); ++d) {
            dates[d] = u"20%1-%2-%3"_s.arg(19 + d % 6)
                           .arg(1 + d % 12, 2, 10, QChar(u'0'))
                           .arg(1 + d % 28, 2, 10, QChar(u'0'));
        }
        const QString target = dir.filePath(u"journal.sqlite"_s);
        timer.restart();
        MdbImport::writeJournal(target, rows, [&](qint64 i, MdbImport::JournalRow &row) {
            row.code = i + i / 7 + 1; // a gap after every seventh key
            row.urok = topics[static_cast<size_t>(i % 6)];
            row.data = i % 101 == 0 ? QVariant() : QVariant(dates[static_cast<size_t>(i % 97)]);
            row.ocenka = i % 50 == 0 ? QVariant() : QVariant(i % 101);
            row.fio = names[static_cast<size_t>(i % 5)];
            row.gruppa = groups[static_cast<size_t>(i % 4)];
        });
        const double writeTime = seconds(timer);
        std::printf("  writing:  %lld rows in %.3f s = %.0f rows/s (database %.1f MB)\n", static_cast<long long>(rows),
            writeTime, static_cast<double>(rows) / writeTime, static_cast<double>(QFileInfo(target).size()) / 1e6);

        const double estimate = fixed + static_cast<double>(rows) * readTime / static_cast<double>(read) + writeTime;
        std::printf("  estimated import of %lld journal rows: %.1f s (target: well under 60 s)\n",
            static_cast<long long>(rows), estimate);
        return textLength > 0 ? 0 : 1;
    } catch (const AppError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
