// The journal tab at scale: builds a course database with a large journal and
// times what the teacher does with the editor window over it. Run on demand
// (offscreen is fine):
//   QT_QPA_PLATFORM=offscreen build/bench/bench_journalview [rows]
#include "CourseDatabase.h"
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

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const qint64 rows = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1000000;
    QTemporaryDir dir;
    CourseDatabase::createCourse(dir.path(), u"bench"_s);
    const QString path = dir.filePath(u"db1.sqlite"_s);

    QElapsedTimer timer;
    timer.start();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"fill"_s);
        db.setDatabaseName(path);
        db.open();
        QSqlQuery q(db);
        q.exec(u"BEGIN"_s);
        q.prepare(u"INSERT INTO jurnal (urok, data, ocenka, fio, gruppa) VALUES (?, ?, ?, ?, ?)"_s);
        const QDate start(2026, 9, 1);
        for (qint64 i = 0; i < rows; ++i) {
            // One row in seven carries points; student 18 (group 9А) has rows all through.
            q.addBindValue(u"Тема урока номер %1: закон Ома для участка цепи"_s.arg(i % 40));
            q.addBindValue(start.addDays(i % 120).toString(Qt::ISODate));
            q.addBindValue(int(i % 7 == 0 ? (i % 101) : 0));
            q.addBindValue(u"Ученик Фамилия Имя %1"_s.arg(i % 600));
            q.addBindValue(i % 2 == 0 ? u"9А"_s : u"9Б %1"_s.arg(i % 11));
            if (!q.exec()) {
                std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
                return 1;
            }
        }
        q.exec(u"COMMIT"_s);
    }
    QSqlDatabase::removeDatabase(u"fill"_s);
    std::printf("journal of %lld rows built in %lld ms\n", static_cast<long long>(rows),
        static_cast<long long>(timer.elapsed()));

    // Every question is answered yes.
    RecordingMessages answers;
    Messages::setInstance(&answers);

    timer.restart();
    TDataModule2 data(path);
    report("data module opens the tables", timer.elapsed());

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
    return answers.errors.isEmpty() ? 0 : 1;
}
