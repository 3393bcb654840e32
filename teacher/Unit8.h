#pragma once

#include "JournalReport.h"

#include <QWidget>

class Table;

// The report form: carries the journal report's template and is never shown.
class TForm8 : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TForm8)

public:
    explicit TForm8(QWidget *parent = nullptr);
    ~TForm8() override;

    JournalReport QuickRep1;
};

extern TForm8 *Form8;

// Builds the journal report over the table as it stands (its filter
// included; the table is left at its end) and shows it in the preview,
// returning when the preview is closed. Errors while reading the table end it
// with AppError.
void previewJournalReport(Table &jurnal, QWidget *parent);
