/*
 * Holds the report form's global pointer and builds a journal preview. The template comes from the
 * form when it exists, otherwise from a JournalReport made for this call.
 */
#include "Unit8.h"

#include "ReportPreview.h"
#include "TableRowSource.h"

#include <optional>

using namespace Qt::StringLiterals;

TForm8 *Form8 = nullptr;

TForm8::TForm8(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"Form8"_s);
}

TForm8::~TForm8()
{
    if (Form8 == this) {
        Form8 = nullptr;
    }
}

void previewJournalReport(Table &jurnal, QWidget *parent)
{
    // The form carries the template once the program has created it.
    std::optional<JournalReport> ownReport;
    // ownReport is filled only when Form8 is null and lives until the function returns, so the
    // reference stays valid through the preview.
    const JournalReport &report = Form8 ? Form8->QuickRep1 : ownReport.emplace();
    ReportDocument document;
    {
        TableRowSource rows(jurnal);
        document = report.layout(rows);
    }
    JournalReportPreview preview(report, std::move(document), parent);
    preview.run();
}

#include "moc_Unit8.cpp"
