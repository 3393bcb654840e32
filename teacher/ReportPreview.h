#pragma once

#include "ReportDocument.h"

#include <QObject>

#include <functional>
#include <memory>

class JournalReport;
class QAction;
class QPrintPreviewDialog;
class QPrinter;
class QWidget;

// The print preview of laid-out report pages: zoom, page by page navigation,
// printer set-up and print from Qt's preview window, plus saving the pages as
// a PDF file. The pages are laid out before and only painted here, so a long
// journal opens without being built again for every repaint.
class JournalReportPreview : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(JournalReportPreview)

public:
    // Asks where to save the PDF; an empty answer cancels.
    using FileNameChooser = std::function<QString(QWidget *dialog)>;

    JournalReportPreview(const JournalReport &report, ReportDocument document, QWidget *parent = nullptr);
    ~JournalReportPreview() override;

    QPrintPreviewDialog *dialog() const { return m_dialog.get(); }
    QPrinter *printer() const { return m_printer.get(); }
    QAction *savePdfAction() const { return m_savePdfAction; }
    const ReportDocument &document() const { return m_document; }

    void setFileNameChooser(FileNameChooser chooser) { m_chooseFileName = std::move(chooser); }

    // Shows the preview and returns when it is closed; the rest of the user
    // interface keeps running meanwhile.
    void run();

    // Throws AppError when the file cannot be written.
    void saveAsPdf(const QString &path) const;

private:
    void paintRequested(QPrinter *printer) const;
    void savePdfTriggered();

    const JournalReport &m_report;
    ReportDocument m_document;
    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<QPrintPreviewDialog> m_dialog;
    QAction *m_savePdfAction = nullptr;
    FileNameChooser m_chooseFileName;
};
