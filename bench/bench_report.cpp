// Journal report over a large journal: lay-out, PDF output and the print
// preview's page generation, each timed once and printed in seconds; then the
// lay-out straight from the journal's table, with the editor window's journal
// tab closed and open (its grid must not follow the report's walk).
// Usage: bench_report [rows]   (default 10000)

#include "BenchJournal.h"
#include "JournalReport.h"
#include "ListRowSource.h"
#include "Messages.h"
#include "TableRowSource.h"
#include "Unit2.h"
#include "Unit4.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const int rowCount = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;

    ListRowSource rows({ u"fio"_s, u"gruppa"_s, u"urok"_s, u"ocenka"_s, u"data"_s });
    for (int i = 0; i < rowCount; ++i) {
        // Every seventh topic is too long for its cell and gets wrapped and cut.
        const QString topic = i % 7 == 0
            ? u"Расчёт токов и напряжений в разветвлённых электрических цепях постоянного тока, тема %1"_s.arg(i)
            : u"Закон Ома для участка цепи, тема %1"_s.arg(i % 40);
        rows.append({ u"Учащийся %1"_s.arg(i), u"П-%1"_s.arg(i % 12), topic, qint64(i % 101),
            QDate(2024, 9, 1).addDays(i % 300) });
    }

    JournalReport report;
    QElapsedTimer timer;

    timer.start();
    const ReportDocument document = report.layout(rows);
    const double layoutSeconds = timer.nsecsElapsed() / 1e9;

    QTemporaryDir dir;
    const QString path = dir.filePath(u"jurnal.pdf"_s);
    timer.restart();
    report.writePdf(document, path);
    const double pdfSeconds = timer.nsecsElapsed() / 1e9;

    // What the preview window does when it opens: paint every page into its
    // page pictures.
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    printer.setPageSize(QPageSize(QPageSize::A4));
    QPrintPreviewWidget preview(&printer);
    QObject::connect(
        &preview, &QPrintPreviewWidget::paintRequested, [&](QPrinter *target) { report.render(*target, document); });
    timer.restart();
    preview.updatePreview();
    const double previewSeconds = timer.nsecsElapsed() / 1e9;

    std::printf("rows: %d, pages: %lld\n", rowCount, static_cast<long long>(document.pages.size()));
    std::printf("layout: %.3f s\n", layoutSeconds);
    std::printf("PDF: %.3f s (%lld bytes)\n", pdfSeconds, static_cast<long long>(QFileInfo(path).size()));
    std::printf("preview pages: %.3f s (%d pages)\n", previewSeconds, preview.pageCount());

    const QString course = BenchJournal::build(dir.path() + u"/course"_s, rowCount);
    if (course.isEmpty()) {
        return 1;
    }
    RecordingMessages answers;
    Messages::setInstance(&answers);
    TDataModule2 data(course);
    TForm4 window;
    window.bindTables(data.Turok, data.Tjurnal);
    auto layoutFromTable = [&] {
        QElapsedTimer walk;
        walk.start();
        TableRowSource tableRows(*data.Tjurnal);
        const ReportDocument pages = report.layout(tableRows);
        return walk.nsecsElapsed() / 1e9;
    };
    // Each case twice, the better time kept: the machine's load varies.
    const double closedSeconds = std::min(layoutFromTable(), layoutFromTable());
    window.show();
    QApplication::processEvents();
    const double openSeconds = std::min(layoutFromTable(), layoutFromTable());
    // Closed once more: what showing the window costs the lay-out by itself.
    window.hide();
    QApplication::processEvents();
    const double closedAgainSeconds = std::min(layoutFromTable(), layoutFromTable());
    std::printf("layout from the journal table, tab closed: %.3f s\n", closedSeconds);
    std::printf("layout from the journal table, tab open: %.3f s\n", openSeconds);
    std::printf("layout from the journal table, tab closed again: %.3f s\n", closedAgainSeconds);
    Messages::setInstance(nullptr);
    return 0;
}
