#pragma once

#include "ReportTemplate.h"

#include <QLineF>
#include <QList>
#include <QRectF>
#include <QStringList>

// The laid-out report: pages of positioned items, in millimetres from the
// paper's top left corner, in print order. Built once, then painted page by
// page as often as a preview or a printer asks.
struct ReportElement {
    const ReportItemSpec *design = nullptr; // the template item this was made from
    QRectF box; // texts: the cell, filled white; lines: the item's box
    QLineF line; // lines: through the middle of the box
    QStringList lines; // texts: the wrapped lines that fit in the cell

    bool isText() const { return design->kind == ReportItemSpec::Kind::Text; }
    QString text() const { return lines.join(u'\n'); }
};

struct ReportPage {
    QList<ReportElement> elements;
};

struct ReportDocument {
    QList<ReportPage> pages;
};
