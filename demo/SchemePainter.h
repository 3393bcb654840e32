#pragma once

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QString>

#include <initializer_list>

class QPainter;

// Draws circuit diagrams with the symbols of Russian school textbooks: each
// part sits in the middle of a straight wire between two points, wires are
// joined at corners, junctions get a dot.
class SchemePainter {
public:
    enum class Part { Cell, Battery, Resistor, Rheostat, Lamp, Ammeter, Voltmeter, Key };

    explicit SchemePainter(QPainter &painter);

    void wire(std::initializer_list<QPointF> points);
    // The part centred between a and b, wires to both ends. The label goes
    // to the left of the direction a→b (above a wire drawn rightwards), or
    // to the right when otherSide is set. A cell's long (positive) plate faces a.
    void part(Part kind, QPointF a, QPointF b, const QString &label = {}, bool otherSide = false);
    void junction(QPointF p);
    // A small red arrow along the wire at p, pointing at the given angle in
    // degrees (0 = right, 90 = down), with an optional label.
    void currentArrow(QPointF p, qreal angle, const QString &label = {});
    void text(QPointF centre, const QString &text, const QFont &font, const QColor &color = Qt::black);

    // Only the symbol, centred at p on a horizontal wire stub of the given length.
    void symbol(Part kind, QPointF p, qreal length);

    // The symbol's extent along the wire and across it, from its centre.
    static qreal halfLength(Part kind);
    static qreal halfWidth(Part kind);
    static QFont font(qreal pixelSize, bool bold = false, bool italic = false);

private:
    // leverSide: 1 puts the open key's lever right of the wire's direction, −1 left.
    void drawSymbol(Part kind, int leverSide);

    QPainter &m_p;
};
