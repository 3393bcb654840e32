// The journal tab at scale: builds a course database with a large journal and
// times what the teacher does with the editor window over it, on the course
// file and then on the same course uploaded to a PostgreSQL server the
// benchmark starts itself. Run on demand (offscreen is fine):
//   QT_QPA_PLATFORM=offscreen build/bench/bench_journalview [rows] [--file-only]
#include "BenchJournal.h"
#include "BenchServer.h"
#include "DataControls.h"
#include "Messages.h"
#include "Table.h"
#include "Unit2.h"
#include "Unit4.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

void report(const char *what, qint64 ms)
{
    std::printf("%-44s %8lld ms\n", what, static_cast<long long>(ms));
    std::fflush(stdout);
}

// Lets the window lay out and paint what changed, as the event loop would.
void settle(QWidget &window)
{
    QApplication::processEvents();
    window.repaint();
    QApplication::processEvents();
}

// The teacher's steps over one course; returns the time the journal took to
// be read in full, or -1 when a step reported an error.
qint64 teacherSteps(const QString &path)
{
    QElapsedTimer timer;

    // Every question is answered yes.
    RecordingMessages answers;
    Messages::setInstance(&answers);

    timer.restart();
    TDataModule2 data(path);
    report("data module opens the tables", timer.elapsed());

    timer.restart();
    data.Tjurnal->refresh();
    const qint64 opening = timer.elapsed();
    report("journal read anew (navigator refresh)", opening);

    timer.restart();
    TForm4 window;
    window.bindTables(data.Turok, data.Tjurnal);
    window.show();
    settle(window);
    report("editor window opens on the journal tab", timer.elapsed());

    DBGrid &grid = *window.DBGrid4;
    timer.restart();
    for (int i = 0; i < 50; ++i) {
        grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum() * i / 50);
        settle(window);
    }
    report("50 scroll jumps through the grid", timer.elapsed());

    timer.restart();
    data.Tjurnal->last();
    settle(window);
    data.Tjurnal->first();
    settle(window);
    report("to the last row and back", timer.elapsed());

    timer.restart();
    window.CheckBox1->setChecked(true);
    settle(window);
    report("filtering on (empty boxes: every row)", timer.elapsed());

    // Every keystroke rebuilds the condition and filters again.
    const QString name = u"Ученик Фамилия Имя 18"_s;
    timer.restart();
    for (qsizetype i = 1; i <= name.size(); ++i) {
        window.Edit1->setText(name.left(i));
        settle(window);
    }
    report("typing a name, 21 keystrokes", timer.elapsed());
    std::printf("  rows in view: %d\n", data.Tjurnal->rowCount());

    timer.restart();
    window.Edit2->setText(u"9А"_s);
    settle(window);
    report("typing a group", timer.elapsed());
    std::printf("  rows in view: %d\n", data.Tjurnal->rowCount());

    timer.restart();
    window.Edit1->clear();
    window.Edit2->clear();
    settle(window);
    report("clearing both boxes", timer.elapsed());

    timer.restart();
    window.Button20->click();
    settle(window);
    report("purge of rows without points (whole journal)", timer.elapsed());
    std::printf("  question: %s\n  rows left: %d\n", qPrintable(answers.questions.value(0)), data.Tjurnal->rowCount());

    timer.restart();
    window.Button21->click();
    settle(window);
    report("purge of every row in view", timer.elapsed());
    std::printf("  question: %s\n  rows left: %d\n", qPrintable(answers.questions.value(1)), data.Tjurnal->rowCount());

    Messages::setInstance(nullptr);
    return answers.errors.isEmpty() ? opening : -1;
}

// psql's own fastest read of the whole journal, the yardstick for opening.
qint64 psqlCopy(const PgTestServer &server, const QString &dbname)
{
    QElapsedTimer timer;
    timer.start();
    QProcess psql;
    psql.start(PgTestServer::binDir() + u"/psql"_s,
        { u"-X"_s, u"-q"_s, u"-h"_s, PgTestServer::host(), u"-p"_s, QString::number(server.port()), u"-U"_s,
            PgTestServer::superuser(), u"-d"_s, dbname, u"-c"_s, u"\\copy (select * from jurnal) to '/dev/null'"_s });
    if (!psql.waitForFinished(600000) || psql.exitCode() != 0) {
        std::fprintf(stderr, "psql: %s\n", psql.readAllStandardError().constData());
        return -1;
    }
    return timer.elapsed();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    const qint64 rows = args.size() > 1 && args.at(1).front().isDigit() ? args.at(1).toLongLong() : 1000000;
    const bool withServer = !args.contains(u"--file-only"_s);
    QTemporaryDir dir;

    const QString path = BenchJournal::build(dir.path(), rows);
    if (path.isEmpty()) {
        return 1;
    }

    // The same course on a server, in a folder holding only its settings.
    PgTestServer server;
    QTemporaryDir serverCourse;
    if (withServer) {
        const auto address = BenchServer::upload(server, path);
        if (!address) {
            return 1;
        }
        CourseSettings(serverCourse.path()).setDatabase(*address);
    }

    std::printf("-- course file\n");
    const qint64 fileOpening = teacherSteps(path);
    if (fileOpening < 0 || !withServer) {
        return fileOpening < 0 ? 1 : 0;
    }
    std::printf("-- course on the server\n");
    const qint64 yardstick = psqlCopy(server, u"bench"_s);
    report("psql \\copy of the journal to /dev/null", yardstick);
    const qint64 serverOpening = teacherSteps(serverCourse.filePath(u"db1.sqlite"_s));
    if (serverOpening < 0 || yardstick <= 0) {
        return 1;
    }
    std::printf("journal read on the server / psql \\copy: %.2f (goal: at most 2)\n",
        double(serverOpening) / double(yardstick));
    return 0;
}
