// The journal tab at scale: builds a course database with a large journal and
// times what the teacher does with the editor window over it. Run on demand
// (offscreen is fine):
//   QT_QPA_PLATFORM=offscreen build/bench/bench_journalview [rows]
#include "BenchJournal.h"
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

    const QString path = BenchJournal::build(dir.path(), rows);
    if (path.isEmpty()) {
        return 1;
    }
    QElapsedTimer timer;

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
