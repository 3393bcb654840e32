/*
 * Tests the journal report preview. JournalReportPreview wraps a QPrintPreviewDialog over pages
 * that JournalReport::layout builds from rows, and adds a toolbar action that saves a PDF to a
 * path from a replaceable file-name chooser. Errors are reported through Messages and captured by
 * RecordingMessages. Both run and previewJournalReport block until the dialog closes, so tests
 * queue a zero-delay timer that reads the shown page count and then rejects the dialog. The last
 * test goes from an SQLite journal table through TDataModule2, and checks that the table cursor
 * ends on the row it started on.
 */
#include "JournalDatabase.h"
#include "JournalReport.h"
#include "ListRowSource.h"
#include "Messages.h"
#include "ReportPreview.h"
#include "Unit2.h"
#include "Unit8.h"

#include <QAction>
#include <QDate>
#include <QFile>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>

using namespace Qt::StringLiterals;

namespace {

ListRowSource journalRows(int count)
{
    ListRowSource rows({ u"fio"_s, u"gruppa"_s, u"urok"_s, u"ocenka"_s, u"data"_s });
    for (int i = 1; i <= count; ++i) {
        // Each row gets a distinct name, topic and grade i, with one shared group and date.
        rows.append({ u"Ученик %1"_s.arg(i), u"П-21"_s, u"Тема %1"_s.arg(i), qint64(i), QDate(2024, 9, 1) });
    }
    return rows;
}

int pdfPageCount(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return -1;
    }
    // Counts "/Type /Page" entries followed by anything but "s", so "/Pages" tree nodes are not
    // counted; returns -1 when the file cannot be read. Latin-1 maps each byte to one character.
    return int(QString::fromLatin1(file.readAll()).count(QRegularExpression(u"/Type\\s*/Page[^s]"_s)));
}

} // namespace

class TestReportPreview : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void showsPagesAndSavesPdf();
    void printsChosenPageRange();
    void saveFailureIsReported();
    void previewsTheJournalTable();

private:
    JournalReport m_report;
    RecordingMessages m_messages;
    QTemporaryDir m_dir;
};

void TestReportPreview::init()
{
    m_messages.clear();
    Messages::setInstance(&m_messages);
}

void TestReportPreview::cleanup()
{
    Messages::setInstance(nullptr);
}

void TestReportPreview::showsPagesAndSavesPdf()
{
    ListRowSource rows = journalRows(100); // 43 + 45 + 12 rows: three pages
    JournalReportPreview preview(m_report, m_report.layout(rows));
    QCOMPARE(preview.printer()->copyCount(), 1);
    QVERIFY(preview.printer()->fullPage());
    QCOMPARE(preview.printer()->pageLayout().pageSize().id(), QPageSize::A4);
    QVERIFY(preview.dialog()->findChild<QToolBar *>()->actions().contains(preview.savePdfAction()));

    // Without a suffix the file still gets ".pdf".
    const QString chosen = m_dir.filePath(u"jurnal"_s);
    preview.setFileNameChooser([&](QWidget *) { return chosen; });

    int pagesShown = -1;
    bool closed = false;
    // Fires only once run's event loop is spinning. -2 marks a missing preview widget, as opposed
    // to -1, which means the timer never ran.
    QTimer::singleShot(0, this, [&] {
        auto *pages = preview.dialog()->findChild<QPrintPreviewWidget *>();
        pagesShown = pages ? pages->pageCount() : -2;
        preview.savePdfAction()->trigger();
        preview.dialog()->reject();
    });
    // Proves the dialog really finished through the reject, not by some other return.
    connect(preview.dialog(), &QDialog::finished, this, [&] { closed = true; });
    preview.run(); // returns once the window is closed
    QVERIFY(closed);
    QCOMPARE(pagesShown, 3);
    QCOMPARE(pdfPageCount(chosen + u".pdf"_s), 3);
    QVERIFY(m_messages.errors.isEmpty());
}

void TestReportPreview::printsChosenPageRange()
{
    ListRowSource rows = journalRows(100);
    JournalReportPreview preview(m_report, m_report.layout(rows));
    QPrinter *printer = preview.printer();
    const QString path = m_dir.filePath(u"range.pdf"_s);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    // Pages 2 and 3 of the three are printed straight through the preview widget, without showing
    // the dialog.
    printer->setPrintRange(QPrinter::PageRange);
    printer->setPageRanges(QPageRanges::fromString(u"2-3"_s));
    preview.dialog()->findChild<QPrintPreviewWidget *>()->print();
    QCOMPARE(pdfPageCount(path), 2);
}

void TestReportPreview::saveFailureIsReported()
{
    ListRowSource rows = journalRows(1);
    JournalReportPreview preview(m_report, m_report.layout(rows));
    // The "missing" directory does not exist, so saving fails, and the single error must name the
    // path.
    const QString path = m_dir.filePath(u"missing/jurnal.pdf"_s);
    preview.setFileNameChooser([&](QWidget *) { return path; });
    preview.savePdfAction()->trigger();
    QCOMPARE(m_messages.errors.size(), 1);
    QVERIFY2(m_messages.errors.first().contains(path), qPrintable(m_messages.errors.first()));

    // Cancelling the file dialog writes nothing and says nothing.
    preview.setFileNameChooser([](QWidget *) { return QString(); });
    preview.savePdfAction()->trigger();
    QCOMPARE(m_messages.errors.size(), 1);
}

void TestReportPreview::previewsTheJournalTable()
{
    const QString path = m_dir.filePath(u"db1.sqlite"_s);
    // The recursive query inserts 50 rows, numbered 1 to 50.
    const QString failure = createJournalDatabase(path,
        u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50) "
        "INSERT INTO jurnal (fio, gruppa, urok, ocenka, data) "
        "SELECT 'Ученик ' || i, 'П-21', 'Тема', i, '2024-03-05' FROM n"_s);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));

    TDataModule2 dm(path);
    TForm8 form;
    // The report reaches the form through this global, which is cleared before the local form is
    // destroyed.
    Form8 = &form;
    // The report walks every row, then hands the cursor back where it was.
    for (int i = 0; i < 7; ++i) {
        dm.Tjurnal->next();
    }

    // 50 rows: 43 on page 1, 7 and the signature on page 2.
    int pagesShown = -1;
    QTimer::singleShot(0, this, [&] {
        // The dialog is created inside previewJournalReport, so it is found among the top-level
        // widgets.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<QPrintPreviewDialog *>(w); dialog && dialog->isVisible()) {
                pagesShown = dialog->findChild<QPrintPreviewWidget *>()->pageCount();
                dialog->reject();
            }
        }
    });
    previewJournalReport(*dm.Tjurnal, nullptr);
    Form8 = nullptr;
    QCOMPARE(pagesShown, 2);
    QVERIFY(!dm.Tjurnal->eof());
    QCOMPARE(dm.Tjurnal->currentRow(), 7);
}

QTEST_MAIN(TestReportPreview)
#include "tst_reportpreview.moc"
