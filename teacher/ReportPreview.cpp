/*
 * Wraps Qt's print preview dialog around an already laid-out report. The constructor sets up an A4
 * full-page printer, creates the dialog, connects its paint requests and adds a save-to-PDF
 * action. run shows the dialog and waits in a local event loop until it closes. Painting and
 * saving both pass the stored document to the same JournalReport, and their errors are handled by
 * ErrorHandler::guarded instead of leaving the slot.
 */
#include "ReportPreview.h"

#include "ErrorHandler.h"
#include "JournalReport.h"

#include <QAction>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QPageLayout>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QStyle>
#include <QToolBar>

using namespace Qt::StringLiterals;

JournalReportPreview::JournalReportPreview(const JournalReport &report, ReportDocument document, QWidget *parent)
    : m_report(report)
    , m_document(std::move(document))
    , m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    // Pages are laid out on the whole sheet, margins included.
    m_printer->setFullPage(true);
    m_printer->setPageSize(QPageSize(QPageSize::A4));
    m_printer->setPageOrientation(QPageLayout::Portrait);
    m_printer->setCopyCount(1);
    m_printer->setDuplex(QPrinter::DuplexNone);
    m_printer->setPaperSource(QPrinter::Auto);
    m_printer->setPrintRange(QPrinter::AllPages);
    m_printer->setDocName(u"Результаты учебной деятельности учащихся"_s);

    // The dialog keeps the printer's pointer; m_printer is declared before m_dialog, so on
    // destruction the dialog goes first and the printer outlives it.
    m_dialog = std::make_unique<QPrintPreviewDialog>(m_printer.get(), parent);
    m_dialog->setObjectName(u"ReportPreview"_s);
    connect(m_dialog.get(), &QPrintPreviewDialog::paintRequested, this, &JournalReportPreview::paintRequested);

    m_savePdfAction = new QAction(
        m_dialog->style()->standardIcon(QStyle::SP_DialogSaveButton), u"Сохранить в PDF…"_s, m_dialog.get());
    m_savePdfAction->setObjectName(u"SavePdfAction"_s);
    connect(m_savePdfAction, &QAction::triggered, this, &JournalReportPreview::savePdfTriggered);
    // The action goes on the preview's own toolbar when one is found; otherwise it is attached to
    // the dialog itself.
    if (auto *toolBar = m_dialog->findChild<QToolBar *>()) {
        toolBar->addSeparator();
        toolBar->addAction(m_savePdfAction);
    } else {
        m_dialog->addAction(m_savePdfAction);
    }

    // The default chooser proposes "jurnal.pdf"; setFileNameChooser can replace it.
    m_chooseFileName = [](QWidget *dialog) {
        return QFileDialog::getSaveFileName(
            dialog, u"Сохранить отчёт в PDF"_s, u"jurnal.pdf"_s, u"Документ PDF (*.pdf)"_s);
    };
}

JournalReportPreview::~JournalReportPreview() = default;

void JournalReportPreview::run()
{
    // The loop quits on finished, so run returns only once the dialog is closed, while events go
    // on being processed.
    QEventLoop loop;
    connect(m_dialog.get(), &QDialog::finished, &loop, &QEventLoop::quit);
    m_dialog->show();
    loop.exec();
}

void JournalReportPreview::saveAsPdf(const QString &path) const
{
    m_report.writePdf(m_document, path);
}

void JournalReportPreview::paintRequested(QPrinter *printer) const
{
    ErrorHandler::guarded([&] {
        // The printer set-up may choose a range of pages; printers do not
        // skip pages by themselves.
        const QPageRanges ranges = printer->printRange() == QPrinter::PageRange ? printer->pageRanges() : QPageRanges();
        m_report.render(*printer, m_document, ranges);
    });
}

void JournalReportPreview::savePdfTriggered()
{
    ErrorHandler::guarded([&] {
        QString path = m_chooseFileName(m_dialog.get());
        // An empty path means the dialog was cancelled; nothing is written.
        if (path.isEmpty()) {
            return;
        }
        // Only a name without a suffix gets ".pdf": "report" becomes "report.pdf", but
        // "report.txt" is kept as it is.
        if (QFileInfo(path).suffix().isEmpty()) {
            path += u".pdf"_s;
        }
        saveAsPdf(path);
    });
}

#include "moc_ReportPreview.cpp"
