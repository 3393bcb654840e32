// The results view over a large journal: how long the figures take to open
// and to refilter, and what a streamed export of every row costs in time and
// peak memory (each export runs in a child process of its own). The same
// course then goes to a PostgreSQL server the benchmark starts itself.
// Times are wall clock, with the processor time of this process beside them
// ("cpu"), which a busy machine does not inflate.
//
//   bench_results [rows] [--file-only]      default 1,000,000
//   bench_results COURSE.sqlite             a course database made earlier
#include "AnswerRecord.h"
#include "BenchJournal.h"
#include "BenchServer.h"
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

qint64 cpuMs()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return (qint64(usage.ru_utime.tv_sec) + usage.ru_stime.tv_sec) * 1000
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
}

QString topicName(int i)
{
    return u"Тема урока номер %1: закон Ома для участка цепи"_s.arg(i);
}

// The course's topics, those of the journal's rows, so that the topics page
// lists the students who have not opened each.
void addTopics(QSqlDatabase &db)
{
    QSqlQuery q(db);
    q.prepare(u"INSERT INTO urok (urok) VALUES (?)"_s);
    for (int i = 0; i < 40; ++i) {
        q.addBindValue(topicName(i));
        q.exec();
    }
}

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
        addTopics(db);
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

// The same answers on the server, written there in one statement.
void addServerAnswers(QSqlDatabase &db)
{
    QElapsedTimer timer;
    timer.start();
    AnswerRecord::ensureTable(db);
    QSqlQuery q(db);
    if (!q.exec(
            u"INSERT INTO otvety (jurnal, slot, papka, vopros, vybor, verno) "
            "SELECT k, slot, 'tests\\om\\', q, CASE WHEN q = 7 THEN 'B' ELSE substr('ABCDE', 1 + (k + slot) % 5, 1) "
            "END, 'C' FROM (SELECT \"код\" AS k, slot, (\"код\" + slot * 7) % 40 + 1 AS q FROM jurnal "
            "CROSS JOIN generate_series(1, 40) AS slot WHERE ocenka > 0 AND \"код\" % 10 = 1) r"_s)) {
        std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
    }
    std::printf("answers added on the server in %lld ms\n", static_cast<long long>(timer.elapsed()));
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
    std::printf("%s\n", name);
    for (const auto &[page, run] : pages) {
        QElapsedTimer timer;
        timer.start();
        const qint64 cpu = cpuMs();
        rows = 0;
        run();
        std::printf("    %-10s %6lld ms  cpu %6lld ms  (%lld rows)\n", page, static_cast<long long>(timer.elapsed()),
            static_cast<long long>(cpuMs() - cpu), static_cast<long long>(rows));
    }
}

// Opening the tab: its indexes (built once), the choices of its filter boxes
// and its first page; then refiltering every page.
void measure(QSqlDatabase &connection)
{
    ResultsStatistics stats(connection);
    QElapsedTimer timer;
    timer.start();
    qint64 cpu = cpuMs();
    stats.prepare();
    std::printf("indexes built once: %lld ms  cpu %lld ms\n", static_cast<long long>(timer.elapsed()),
        static_cast<long long>(cpuMs() - cpu));
    timer.restart();
    cpu = cpuMs();
    const QStringList groups = stats.groups();
    const QStringList students = stats.studentNames({});
    const QStringList topics = stats.courseTopics();
    std::printf("choices (%lld groups, %lld students, %lld topics): %lld ms  cpu %lld ms\n",
        static_cast<long long>(groups.size()), static_cast<long long>(students.size()),
        static_cast<long long>(topics.size()), static_cast<long long>(timer.elapsed()),
        static_cast<long long>(cpuMs() - cpu));
    timer.restart();
    const QStringList groupStudents = stats.studentNames(u"9А"_s);
    std::printf("students of a group (%lld): %lld ms\n", static_cast<long long>(groupStudents.size()),
        static_cast<long long>(timer.elapsed()));
    const std::pair<const char *, ResultsFilter> cases[] {
        { "open, no filter", {} },
        { "group 9А", { u"9А"_s, {}, {}, {}, {} } },
        { "group and student", { u"9А"_s, u"Ученик Фамилия Имя 42"_s, {}, {}, {} } },
        { "student with runs", { {}, u"Ученик Фамилия Имя 20"_s, {}, {}, {} } },
        { "group and dates", { u"9А"_s, {}, {}, QDate(2026, 9, 10), QDate(2026, 10, 10) } },
        { "dates", { {}, {}, {}, QDate(2026, 9, 10), QDate(2026, 10, 10) } },
        { "topic", { {}, {}, topicName(7), {}, {} } },
    };
    for (const auto &[name, filter] : cases) {
        refresh(name, stats, filter);
    }
}

int exportChild(const QString &db, const QString &kind, const QString &path, const QString &group)
{
    QSqlDatabase connection = CourseDatabase::openCourseConnection(db, u"export"_s);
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
    const QStringList args = QCoreApplication::arguments();
    const bool withServer = !args.contains(u"--file-only"_s);
    // A course database made earlier may be given instead of a size.
    const QString given = args.size() > 1 && args.at(1).endsWith(u".sqlite"_s) ? args.at(1) : QString();
    const qint64 rows
        = args.size() > 1 && given.isEmpty() && args.at(1).front().isDigit() ? args.at(1).toLongLong() : 1000000;
    QTemporaryDir dir;
    const QString db = given.isEmpty() ? BenchJournal::build(dir.path(), rows) : given;
    if (db.isEmpty()) {
        return 1;
    }
    if (given.isEmpty()) {
        addAnswers(db);
    }
    std::printf("-- course file\n");
    {
        QSqlDatabase connection = CourseDatabase::openConnection(db, u"bench"_s);
        measure(connection);
    }
    QSqlDatabase::removeDatabase(u"bench"_s);
    const auto exports = [&](const QString &course) {
        for (const char *suffix : { "csv", "xlsx" }) {
            const QString out = dir.filePath(u"out."_s + QLatin1StringView(suffix));
            timedExport(argv[0], course, u"journal"_s, out, u"nobody"_s);
            timedExport(argv[0], course, u"journal"_s, out, {});
            std::printf("    file: %lld MiB\n", static_cast<long long>(QFileInfo(out).size() >> 20));
            timedExport(argv[0], course, u"students"_s, out, {});
            timedExport(argv[0], course, u"questions"_s, out, {});
        }
    };
    exports(db);
    if (!withServer) {
        return 0;
    }

    // The same course on a server, in a folder holding only its settings.
    std::printf("-- course on the server\n");
    PgTestServer server;
    const auto address = BenchServer::upload(server, db);
    if (!address) {
        return 1;
    }
    {
        QSqlDatabase connection = CourseDatabase::openServerConnection(*address, u"bench"_s);
        addServerAnswers(connection);
        server.psql(u"VACUUM ANALYZE"_s, u"bench"_s);
        measure(connection);
    }
    QSqlDatabase::removeDatabase(u"bench"_s);
    QTemporaryDir serverCourse;
    CourseSettings(serverCourse.path()).setDatabase(*address);
    exports(serverCourse.filePath(QString::fromLatin1(CourseDatabase::FileName)));
    return 0;
}
