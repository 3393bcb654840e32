/*
 * Describes the journal report as three bands laid out in order: a heading placed once, one band
 * per journal row, and a closing band for the teacher's signature. All positions and sizes are in
 * millimetres from the band's top left corner, and font sizes are in points. JournalReport draws
 * each line through the middle of its item's box and fills text cells white, which is why the
 * lines carry boxes of their own and the items are listed in this order.
 */
#include "JournalReportTemplate.h"

using namespace Qt::StringLiterals;

namespace {

using Kind = ReportItemSpec::Kind;
using Sizing = ReportItemSpec::Sizing;

// Every item of this report uses Arial; JournalReport falls back to Liberation Sans when the
// system lacks Arial.
ReportFontSpec arial(qreal points, bool bold)
{
    return ReportFontSpec { u"Arial"_s, points, bold };
}

// Captions are sized to their text: they grow to the right from the box's left edge, and the box
// height only limits how many lines fit.
ReportItemSpec label(const QString &name, QRectF box, const QString &caption, ReportFontSpec font)
{
    return ReportItemSpec { name, Kind::Text, box, std::move(font), caption, QString(), Sizing::ToText };
}

// Field texts keep their box width by default and wrap to it, cut to the lines that fit the box's
// height.
ReportItemSpec fieldText(
    const QString &name, QRectF box, const QString &field, ReportFontSpec font, Sizing sizing = Sizing::Fixed)
{
    return ReportItemSpec { name, Kind::Text, box, std::move(font), QString(), field, sizing };
}

// Shapes carry no font, caption or field; only their kind and box matter.
ReportItemSpec shape(const QString &name, Kind kind, QRectF box)
{
    return ReportItemSpec { name, kind, box, ReportFontSpec(), QString(), QString(), Sizing::Fixed };
}

// The line is drawn across the box's width at its vertical centre: for example, top 8.47 and
// height 0.26 put it at y 8.60.
ReportItemSpec hline(const QString &name, qreal left, qreal top, qreal width, qreal height)
{
    return shape(name, Kind::HorizontalLine, QRectF(left, top, width, height));
}

// The line is drawn down the box's height at its horizontal centre: for example, left −0.26 and
// width 0.79 put it at x 0.135.
ReportItemSpec vline(const QString &name, qreal left, qreal top, qreal width, qreal height)
{
    return shape(name, Kind::VerticalLine, QRectF(left, top, width, height));
}

} // namespace

ReportTemplate journalReportTemplate()
{
    ReportTemplate t;
    t.defaultFont = arial(10, false);

    // This band is not per row, so it is placed only once, at the top of the first page, and is
    // not repeated on later pages.
    ReportBandSpec heading { u"QRSubDetail1"_s, 14.82, false, {} };
    heading.items = {
        label(u"QRLabel1"_s, QRectF(31.75, 0, 115.36, 8.73), u"Результаты учебной деятельности учащихся"_s,
            arial(14, true)),
        hline(u"QRShape1"_s, 0, 8.47, 189.44, 0.26),
        hline(u"QRShape2"_s, 0, 14.29, 189.44, 0.79),
        vline(u"QRShape4"_s, -0.26, 8.47, 0.79, 6.61),
        vline(u"QRShape5"_s, 48.68, 8.47, 0.79, 6.61),
        vline(u"QRShape6"_s, 79.90, 8.47, 0.79, 6.61),
        vline(u"QRShape7"_s, 158.75, 8.47, 0.79, 6.61),
        vline(u"QRShape8"_s, 169.86, 8.73, 0.79, 6.61),
        vline(u"QRShape9"_s, 189.18, 8.47, 0.79, 6.61),
        label(u"QRLabel2"_s, QRectF(2.12, 9.79, 27.52, 4.50), u"ФИО  учащихся"_s, arial(10, true)),
        label(u"QRLabel3"_s, QRectF(50.80, 9.79, 27.78, 4.50), u"Учебная группа"_s, arial(10, true)),
        label(u"QRLabel4"_s, QRectF(81.76, 9.79, 41.01, 4.50), u"Тема учебного занятия"_s, arial(10, true)),
        label(u"QRLabel5"_s, QRectF(159.28, 9.79, 10.05, 4.50), u"Баллы"_s, arial(8, true)),
        label(u"QRLabel6"_s, QRectF(176.21, 9.79, 8.47, 4.50), u"Дата"_s, arial(10, true)),
    };

    // This is the only band marked per row; it is repeated once for each row in view, or placed
    // once with empty cells when there are none.
    ReportBandSpec row { u"QRSubDetail2"_s, 6.09, true, {} };
    row.items = {
        hline(u"QRShape3"_s, 0, 4.76, 189.44, 1.32),
        fieldText(u"QRDBText1"_s, QRectF(1.32, 0.53, 46.57, 4.50), u"fio"_s, arial(8, true)),
        fieldText(u"QRDBText2"_s, QRectF(49.74, 0.53, 28.84, 4.50), u"gruppa"_s, arial(8, true)),
        fieldText(u"QRDBText3"_s, QRectF(81.49, 0.53, 77.52, 4.50), u"urok"_s, arial(8, false)),
        fieldText(u"QRDBText4"_s, QRectF(159.81, 0.53, 9.53, 4.50), u"ocenka"_s, arial(8, true)),
        fieldText(u"QRDBText5"_s, QRectF(172.24, 0.53, 5.82, 4.50), u"data"_s, arial(8, false), Sizing::ToText),
        vline(u"QRShape10"_s, 48.68, -0.53, 0.79, 5.82),
        vline(u"QRShape11"_s, -0.26, -0.53, 0.79, 5.82),
        vline(u"QRShape12"_s, 79.90, -0.53, 0.79, 5.82),
        vline(u"QRShape13"_s, 158.75, -0.26, 0.79, 5.82),
        vline(u"QRShape14"_s, 169.86, -0.26, 0.79, 5.82),
        vline(u"QRShape15"_s, 189.18, -0.53, 0.79, 5.82),
    };

    // The closing band is placed after the last row and may begin a new page when it does not fit
    // on the current one.
    ReportBandSpec closing { u"QRSubDetail3"_s, 18.52, false, {} };
    closing.items = {
        hline(u"QRShape16"_s, 130.70, 10.58, 59.53, 1.59),
        label(u"QRLabel7"_s, QRectF(147.64, 11.64, 33.07, 4.50), u"Роспись преподавателя"_s, arial(8, false)),
    };

    // The order of this list is the order layout() places the bands in, from the top of the first
    // page down.
    t.bands = { heading, row, closing };
    return t;
}
