/*
 * Builds the journal's printed report from a ReportTemplate in two stages: layout() places bands
 * onto pages, and paintPage()/render() draw those pages. The constructor works out a font, metrics
 * and line limit for each text item once; layout and painting then look them up by the item's
 * address through style(). For that reason the template must not be changed or copied after
 * construction. Positions are kept in millimetres and converted to hundredths of a millimetre only
 * when measuring and painting. writePdf sends render's output to a PDF file that replaces the
 * target only once the whole file has been written.
 */
#include "JournalReport.h"

#include "AppError.h"
#include "JournalReportTemplate.h"
#include "ReportRowSource.h"
#include "SystemReason.h"

#include <QDate>
#include <QDateTime>
#include <QFontMetricsF>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextLayout>

using namespace Qt::StringLiterals;

namespace {

// Texts are measured and painted in hundredths of a millimetre, with fonts
// sized in those units, so that the wrapping worked out once holds on every
// device whatever its resolution.
constexpr qreal kUnitsPerMm = 100;
// Converts a point size to millimetres: for example, 10 pt × 25.4 / 72 ≈ 3.528 mm.
constexpr qreal kMmPerPoint = 25.4 / 72;
// Tolerance for comparing sums of band heights with the page bottom.
constexpr qreal kEpsilon = 1e-6;

// Moves a rectangle from millimetres to the painter's units of hundredths of a millimetre.
QRectF toUnits(const QRectF &r)
{
    return QRectF(r.x() * kUnitsPerMm, r.y() * kUnitsPerMm, r.width() * kUnitsPerMm, r.height() * kUnitsPerMm);
}

QLineF toUnits(const QLineF &l)
{
    return QLineF(l.p1() * kUnitsPerMm, l.p2() * kUnitsPerMm);
}

// Takes trailing whitespace off one laid-out line, so the blank left at a wrap point is not
// painted.
QString chopTrailingSpace(QString s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace()) {
        --n;
    }
    s.truncate(n);
    return s;
}

// The lines of a text wrapped at word boundaries (inside a word when one word
// is wider than the cell) to widthUnits, at most maxLines of them.
QStringList wrapText(
    const QString &text, const QFont &font, const QFontMetricsF &metrics, qreal widthUnits, qsizetype maxLines)
{
    // Short path: text without a newline that fits the width becomes a single line with no layout
    // pass.
    if (maxLines <= 0 || text.isEmpty()) {
        return {};
    }
    if (!text.contains(u'\n') && metrics.horizontalAdvance(text) <= widthUnits) {
        return { text };
    }
    QString prepared = text;
    // Newlines become Unicode line separators, which QTextLayout treats as forced breaks inside
    // one paragraph.
    prepared.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(prepared, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    // Stops once maxLines lines are made; any text after that is dropped rather than spilling out
    // of the cell.
    while (lines.size() < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        line.setLineWidth(widthUnits);
        lines.append(chopTrailingSpace(prepared.mid(line.textStart(), line.textLength())));
    }
    layout.endLayout();
    return lines;
}

// How many lines of this font fit, whole, in a cell of this height.
qsizetype linesThatFit(const QFontMetricsF &fm, qreal heightUnits)
{
    // Example: a 450-unit cell with a font height of 320 and line spacing of 330 gives 1 + (130 /
    // 330) = 1 line. The epsilon lets a cell that is exactly tall enough count its last line.
    if (heightUnits + kEpsilon < fm.height()) {
        return 0;
    }
    return 1 + qsizetype((heightUnits - fm.height() + kEpsilon) / fm.lineSpacing());
}

} // namespace

JournalReport::JournalReport()
    : JournalReport(journalReportTemplate())
{ }

JournalReport::JournalReport(ReportTemplate reportTemplate)
    : m_template(std::move(reportTemplate))
{
    // A style is keyed by the item's address inside m_template, so m_template must stay unchanged
    // for the rest of this object's life.
    for (const ReportBandSpec &band : std::as_const(m_template.bands)) {
        for (const ReportItemSpec &item : band.items) {
            if (item.kind == ReportItemSpec::Kind::Text) {
                QFont f;
                // Arial where the system has it; its metric twin otherwise.
                f.setFamilies({ item.font.family, u"Liberation Sans"_s });
                // The pixel size is in report units: for example, 8 pt gives round(8 × 0.3528 ×
                // 100) = 282 units.
                f.setPixelSize(qRound(item.font.pointSize * kMmPerPoint * kUnitsPerMm));
                f.setBold(item.font.bold);
                // With hinting off, glyph widths are not snapped to a device's pixel grid, so
                // measurements hold at any resolution.
                f.setHintingPreference(QFont::PreferNoHinting);
                const QFontMetricsF metrics(f);
                m_styles.emplace(
                    &item, TextStyle { f, metrics, linesThatFit(metrics, item.box.height() * kUnitsPerMm) });
            }
        }
    }
}

QFont JournalReport::font(const ReportItemSpec &item) const
{
    return style(item).font;
}

QString JournalReport::displayText(const QVariant &value)
{
    if (!value.isValid() || value.isNull()) {
        return {};
    }
    switch (value.typeId()) {
    case QMetaType::QDate:
        return QLocale::system().toString(value.toDate(), QLocale::ShortFormat);
    case QMetaType::QDateTime:
        return QLocale::system().toString(value.toDateTime().date(), QLocale::ShortFormat);
    case QMetaType::Double:
    case QMetaType::Float:
        // Numbers are rounded to whole values: for example, 4.5 prints as "5" and 3.2 as "3".
        return QString::number(qRound64(value.toDouble()));
    default:
        return value.toString();
    }
}

ReportDocument JournalReport::layout(ReportRowSource &rows) const
{
    ReportDocument document;
    document.pages.append(ReportPage());
    qreal y = m_template.margins.top();
    for (const ReportBandSpec &band : m_template.bands) {
        if (!band.perRow) {
            placeBand(document, y, band, nullptr);
            continue;
        }
        // Each per-row band rewinds the source, so all its rows are placed; the source is left at
        // its end.
        rows.first();
        if (rows.eof()) {
            // No rows in view: one ruled row with empty cells.
            placeBand(document, y, band, nullptr);
            continue;
        }
        while (!rows.eof()) {
            placeBand(document, y, band, &rows);
            rows.next();
        }
    }
    return document;
}

void JournalReport::placeBand(
    ReportDocument &document, qreal &y, const ReportBandSpec &band, const ReportRowSource *row) const
{
    const qreal top = m_template.margins.top();
    const qreal bottom = m_template.paper.height() - m_template.margins.bottom();
    // Example: with a top margin of 10 and a bottom of 287, a 6.09 band at y 283 would end at
    // 289.09, so it moves to a fresh page at y 10. A band taller than the page is still placed
    // once y is at the top, rather than starting empty page after empty page.
    if (y + band.height > bottom + kEpsilon && y > top + kEpsilon) {
        document.pages.append(ReportPage());
        y = top;
    }
    const QPointF origin(m_template.margins.left(), y);
    QList<ReportElement> &elements = document.pages.last().elements;
    for (const ReportItemSpec &item : band.items) {
        const QRectF box = item.box.translated(origin);
        switch (item.kind) {
        case ReportItemSpec::Kind::HorizontalLine:
            elements.append({ &item, box, QLineF(box.left(), box.center().y(), box.right(), box.center().y()), {} });
            break;
        case ReportItemSpec::Kind::VerticalLine:
            elements.append({ &item, box, QLineF(box.center().x(), box.top(), box.center().x(), box.bottom()), {} });
            break;
        case ReportItemSpec::Kind::Text: {
            QString text = item.caption;
            if (!item.field.isEmpty()) {
                // A field item on a band without a row, such as the empty row used when nothing is
                // in view, gets empty text.
                text = row ? displayText(row->value(item.field)) : QString();
            }
            elements.append(placeText(item, origin, text));
            break;
        }
        }
    }
    y += band.height;
}

ReportElement JournalReport::placeText(const ReportItemSpec &item, QPointF origin, const QString &text) const
{
    const TextStyle &s = style(item);
    ReportElement element { &item, item.box.translated(origin), QLineF(), {} };
    if (item.sizing == ReportItemSpec::Sizing::Fixed) {
        element.lines = wrapText(text, s.font, s.metrics, item.box.width() * kUnitsPerMm, s.maxLines);
        return element;
    }
    // Sized to its text: as wide as its widest line, growing to the right.
    if (!text.isEmpty()) {
        // ToText items are split only at newlines, never wrapped, and are cut to the number of
        // lines that fit the item's height.
        element.lines = text.split(u'\n').mid(0, s.maxLines);
    }
    qreal width = 0;
    for (const QString &line : std::as_const(element.lines)) {
        width = qMax(width, s.metrics.horizontalAdvance(line));
    }
    // The box width comes back to millimetres and grows to the right from the item's left edge; a
    // text with no lines gives a zero width.
    element.box.setWidth(width / kUnitsPerMm);
    return element;
}

void JournalReport::paintPage(QPainter &painter, const ReportPage &page) const
{
    const QPaintDevice *device = painter.device();
    painter.save();
    // Example: at 1200 dpi the scale is 1200 / 25.4 / 100 ≈ 0.472 device pixels per unit.
    painter.scale(device->logicalDpiX() / 25.4 / kUnitsPerMm, device->logicalDpiY() / 25.4 / kUnitsPerMm);
    QPen linePen(Qt::black, m_template.lineWidth * kUnitsPerMm);
    linePen.setCapStyle(Qt::FlatCap);
    const QPen textPen(Qt::black);
    const ReportItemSpec *fontItem = nullptr;
    const TextStyle *text = nullptr;
    for (const ReportElement &element : page.elements) {
        if (!element.isText()) {
            painter.setPen(linePen);
            painter.drawLine(toUnits(element.line));
            continue;
        }
        const QRectF cell = toUnits(element.box);
        // The cell is filled white before its text, which hides any earlier line that runs through
        // it; this makes the order of items in a band matter.
        painter.fillRect(cell, Qt::white);
        if (element.lines.isEmpty()) {
            continue;
        }
        // The font is changed only when the item's font spec differs from the last one used, which
        // avoids a font switch for every cell of a row.
        if (!fontItem || !(fontItem->font == element.design->font)) {
            fontItem = element.design;
            text = &style(*element.design);
            painter.setFont(text->font);
        }
        painter.setPen(textPen);
        qreal baseline = cell.top() + text->metrics.ascent();
        for (const QString &line : element.lines) {
            painter.drawText(QPointF(cell.left(), baseline), line);
            baseline += text->metrics.lineSpacing();
        }
    }
    painter.restore();
}

void JournalReport::render(QPagedPaintDevice &device, const ReportDocument &document, const QPageRanges &ranges) const
{
    QPainter painter;
    if (!painter.begin(&device)) {
        throw AppError(u"Не удалось начать вывод отчёта"_s);
    }
    bool firstPage = true;
    for (qsizetype i = 0; i < document.pages.size(); ++i) {
        // Page ranges count from 1, so page index i is checked as i + 1.
        if (!ranges.isEmpty() && !ranges.contains(int(i + 1))) {
            continue;
        }
        // The painter starts on the first page, so newPage() is called only between pages that are
        // actually printed.
        if (!firstPage && !device.newPage()) {
            throw AppError(u"Не удалось начать новую страницу отчёта"_s);
        }
        firstPage = false;
        paintPage(painter, document.pages.at(i));
    }
    if (!painter.end()) {
        throw AppError(u"Не удалось завершить вывод отчёта"_s);
    }
}

void JournalReport::writePdf(const ReportDocument &document, const QString &path) const
{
    // QSaveFile writes to a temporary file and replaces path only on commit(), so a failed write
    // leaves any earlier file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw AppError(u"Не удалось записать файл %1: %2"_s.arg(path, SystemReason::of(file)));
    }
    {
        QPdfWriter writer(&file);
        writer.setCreator(u"Korvent"_s);
        writer.setTitle(u"Результаты учебной деятельности учащихся"_s);
        writer.setPageLayout(QPageLayout(QPageSize(m_template.paper, QPageSize::Millimeter), QPageLayout::Portrait,
            QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
        render(writer, document);
    }
    if (!file.commit()) {
        throw AppError(u"Не удалось записать файл %1: %2"_s.arg(path, SystemReason::of(file)));
    }
}
