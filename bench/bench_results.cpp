// The results view over a large journal: how long the figures take to open
// and to refilter, and what a streamed export of every row costs in time and
// peak memory (each export runs in a child process of its own).
//
//   bench_results [rows]                    default 1,000,000
//   bench_results COURSE.sqlite             a course database made earlier
#include "AnswerRecord.h"
#include "BenchJournal.h"
#include "ResultsExport.h"
#include "ResultsStatistics.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Answers for one test in ten: 40 slots each, a wrong B for question 7.
void addAnswers(const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    {
        QSqlDatabase db = CourseDatabase::openConnection(path, u"answers"_s);
        QSqlQuery q(db);
        q.exec(u"BEGIN"_s);
        AnswerRecord::ensureTable(db);
        q.exec(u"SELECT \"код\" FROM jurnal WHERE ocenka > 0 AND \"код\" % 10 = 1"_s);
        QList<qint64> keys;
        while (q.next()) {
            keys << q.value(0).toLongLong();
        }
        for (qint64 key : std::as_const(keys)) {
            QList<AnswerRecord::Answer> answers;
            for (int slot = 1; slot <= 40; ++slot) {
                const int question = int((key + slot * 7) % 40) + 1;
                answers.append({ slot, question, question == 7 ? 2 : int(1 + (key + slot) % 5), 3 });
            }
            AnswerRecord::write(db, key, u"tests\\om\\"_s, answers);
        }
        q.exec(u"COMMIT"_s);
        std::printf("answers of %lld runs added in %lld ms\n", static_cast<long long>(keys.size()),
            static_cast<long long>(timer.elapsed()));
    }
    QSqlDatabase::removeDatabase(u"answers"_s);
}

// Each page of the view as it is computed when shown: milliseconds and rows.
void refresh(const char *name, const ResultsStatistics &stats, const ResultsFilter &f)
{
    qint64 rows = 0;
    const ResultVisitor count = [&](const ResultRow &) { ++rows; };
    const std::pair<const char *, std::function<void()>> pages[] {
        { "students", [&] { stats.students(f, count); } },
        { "topics", [&] { stats.topics(f, count); } },
        { "questions", [&] { stats.questions(f, count); } },
        { "points", [&] { rows += stats.studentPoints(f).size(); } },
        { "marks", [&] { rows += stats.markDistribution(f).size(); } },
    };
    std::printf("%-18s", name);
    for (const auto &[page, run] : pages) {
        QElapsedTimer timer;
        timer.start();
        rows = 0;
        run();
        std::printf("  %s %lld ms (%lld)", page, static_cast<long long>(timer.elapsed()), static_cast<long long>(rows));
    }
    std::printf("\n");
}

int exportChild(const QString &db, const QString &kind, const QString &path, const QString &group)
{
    QSqlDatabase connection = CourseDatabase::openConnection(db, u"export"_s);
    const ResultsStatistics stats(connection);
    const auto k = kind == u"journal"_s ? ResultsExport::Kind::Journal
        : kind == u"students"_s         ? ResultsExport::Kind::Students
                                        : ResultsExport::Kind::Questions;
    ResultsFilter f;
    f.group = group;
    const qint64 rows = ResultsExport::write(stats, k, path, f);
    std::printf("%lld", static_cast<long long>(rows));
    return 0;
}

void timedExport(const char *self, const QString &db, const QString &kind, const QString &path, const QString &group)
{
    QElapsedTimer timer;
    timer.start();
    int out[2];
    if (pipe(out) != 0) {
        return;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        const QByteArray a = db.toUtf8(), b = kind.toUtf8(), c = path.toUtf8(), d = group.toUtf8();
        execl(self, self, "--export", a.constData(), b.constData(), c.constData(), d.constData(), nullptr);
        _exit(127);
    }
    close(out[1]);
    char buffer[64] = {};
    const ssize_t got = read(out[0], buffer, sizeof buffer - 1);
    close(out[0]);
    int status = 0;
    rusage usage {};
    wait4(pid, &status, 0, &usage);
    std::printf("export %-8s %-5s group %-6s: %8s rows in %6lld ms, peak RSS %6ld MiB%s\n", qPrintable(kind),
        qPrintable(QFileInfo(path).suffix()), group.isEmpty() ? "(all)" : qPrintable(group), got > 0 ? buffer : "?",
        static_cast<long long>(timer.elapsed()), usage.ru_maxrss / 1024, status == 0 ? "" : "  FAILED");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "--export") == 0) {
        if (argc != 6) {
            return 2;
        }
        return exportChild(QString::fromUtf8(argv[2]), QString::fromUtf8(argv[3]), QString::fromUtf8(argv[4]),
            QString::fromUtf8(argv[5]));
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // A course database made earlier may be given instead of a size.
    const QString given
        = argc > 1 && QByteArray(argv[1]).endsWith(".sqlite") ? QString::fromLocal8Bit(argv[1]) : QString();
    const qint64 rows = argc > 1 && given.isEmpty() ? QByteArray(argv[1]).toLongLong() : 1000000;
    QTemporaryDir dir;
    const QString db = given.isEmpty() ? BenchJournal::build(dir.path(), rows) : given;
    if (db.isEmpty()) {
        return 1;
    }
    if (given.isEmpty()) {
        addAnswers(db);
    }
    {
        QSqlDatabase connection = CourseDatabase::openConnection(db, u"bench"_s);
        ResultsStatistics stats(connection);
        QElapsedTimer timer;
        timer.start();
        stats.prepare();
        std::printf("index built once: %lld ms\n", static_cast<long long>(timer.elapsed()));
        timer.restart();
        const QStringList groups = stats.groups();
        const QStringList students = stats.studentNames({});
        const QStringList topics = stats.courseTopics();
        std::printf("choices (%lld groups, %lld students): %lld ms\n", static_cast<long long>(groups.size()),
            static_cast<long long>(students.size()), static_cast<long long>(timer.elapsed()));
        const std::pair<const char *, ResultsFilter> cases[] {
            { "open, no filter", {} },
            { "group 9А", { u"9А"_s, {}, {}, {}, {} } },
            { "group and student", { u"9А"_s, u"Ученик Фамилия Имя 42"_s, {}, {}, {} } },
            { "group and dates", { u"9А"_s, {}, {}, QDate(2026, 9, 10), QDate(2026, 10, 10) } },
            { "topic", { {}, {}, u"Тема урока номер 7: закон Ома для участка цепи"_s, {}, {} } },
        };
        for (const auto &[name, filter] : cases) {
            refresh(name, stats, filter);
        }
    }
    QSqlDatabase::removeDatabase(u"bench"_s);
    for (const char *suffix : { "csv", "xlsx" }) {
        const QString out = dir.filePath(u"out."_s + QLatin1StringView(suffix));
        timedExport(argv[0], db, u"journal"_s, out, u"nobody"_s);
        timedExport(argv[0], db, u"journal"_s, out, {});
        std::printf("    file: %lld MiB\n", static_cast<long long>(QFileInfo(out).size() >> 20));
        timedExport(argv[0], db, u"students"_s, out, {});
        timedExport(argv[0], db, u"questions"_s, out, {});
    }
    return 0;
}
