#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QMarginsF>
#include <QString>

// A printed report's design as plain data: page set-up, bands one under
// another, and the items of each band at positions in millimetres relative to
// the band's top left corner. Kept apart from the engine that lays bands out
// over rows and from the painting, so the design can be read and checked as a
// table.

struct ReportFontSpec {
    QString family;
    qreal pointSize = 10;
    bool bold = false;

    bool operator==(const ReportFontSpec &) const = default;
};

struct ReportItemSpec {
    enum class Kind { Text, HorizontalLine, VerticalLine };
    enum class Sizing { Fixed, ToText };

    QString name;
    Kind kind = Kind::Text;
    QRectF box; // left, top, width, height in mm within the band
    ReportFontSpec font; // texts only
    QString caption; // fixed text; empty for field texts
    QString field; // the row field a field text shows
    Sizing sizing = Sizing::Fixed;
};

struct ReportBandSpec {
    QString name;
    qreal height = 0;
    // Printed once per row of the source (once with empty cells when there
    // are no rows); otherwise printed once.
    bool perRow = false;
    QList<ReportItemSpec> items; // in print order
};

struct ReportTemplate {
    QSizeF paper { 210, 297 };
    QMarginsF margins { 10, 10, 10, 10 };
    ReportFontSpec defaultFont;
    // Line pen width in mm: one screen pixel at 96 dots per inch.
    qreal lineWidth = 25.4 / 96;
    QList<ReportBandSpec> bands; // in print order
};
