#pragma once

#include "ReportDocument.h"
#include "ReportTemplate.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPageRanges>

#include <unordered_map>

class QPagedPaintDevice;
class QPainter;
class ReportRowSource;

// The journal report: lays its template out over rows into pages and paints
// them. Pages refer to this object's template, so it must outlive them.
class JournalReport {
    Q_DISABLE_COPY_MOVE(JournalReport)

public:
    JournalReport();
    explicit JournalReport(ReportTemplate reportTemplate);

    const ReportTemplate &reportTemplate() const { return m_template; }

    // Walks the rows from the first to the end (the source is left at its
    // end) and places the bands one under another, starting a new page when a
    // band does not fit in what is left of the page.
    ReportDocument layout(ReportRowSource &rows) const;

    // Paints one page; the painter's origin is the paper's top left corner
    // and its device's resolution gives the scale.
    void paintPage(QPainter &painter, const ReportPage &page) const;

    // Paints the pages (those in ranges, or all when ranges is empty) on a
    // device whose page layout is already set. Throws AppError when the
    // device cannot be painted on.
    void render(QPagedPaintDevice &device, const ReportDocument &document, const QPageRanges &ranges = {}) const;

    // Writes the pages as a PDF file of the template's paper; throws AppError
    // when the file cannot be written.
    void writePdf(const ReportDocument &document, const QString &path) const;

    // How a field value prints: dates in the system's short date format,
    // numbers whole, texts as stored, null as nothing.
    static QString displayText(const QVariant &value);

    // The font of a text item, sized for measuring and painting in
    // hundredths of a millimetre.
    QFont font(const ReportItemSpec &item) const;

private:
    // Worked out once per text item of the template.
    struct TextStyle {
        QFont font;
        QFontMetricsF metrics;
        qsizetype maxLines; // whole lines that fit in the item's height
    };

    const TextStyle &style(const ReportItemSpec &item) const { return m_styles.at(&item); }
    void placeBand(ReportDocument &document, qreal &y, const ReportBandSpec &band, const ReportRowSource *row) const;
    ReportElement placeText(const ReportItemSpec &item, QPointF origin, const QString &text) const;

    ReportTemplate m_template;
    std::unordered_map<const ReportItemSpec *, TextStyle> m_styles;
};
