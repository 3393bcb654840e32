/*
 * Draws circuit diagrams onto a caller's QPainter, which the class holds by reference and switches
 * to antialiased drawing. part is the main entry: it splits the straight line a→b into two wires
 * that stop halfLength short of the centre. It then rotates the painter so drawSymbol can draw in
 * local coordinates with the wire along x, and places meter letters and labels unrotated, using
 * halfWidth and font metrics to keep them clear. The drawing methods save and restore the
 * painter's state, except drawSymbol, which relies on part's save.
 */
#include "SchemePainter.h"

#include <QFontMetricsF>
#include <QLineF>
#include <QPainter>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr qreal lineWidth = 2.5;

QPen linePen(qreal width = lineWidth)
{
    return QPen(Qt::black, width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
}

} // namespace

SchemePainter::SchemePainter(QPainter &painter)
    : m_p(painter)
{
    // These hints stay set on the caller's painter after this object is gone.
    m_p.setRenderHint(QPainter::Antialiasing);
    m_p.setRenderHint(QPainter::TextAntialiasing);
}

QFont SchemePainter::font(qreal pixelSize, bool bold, bool italic)
{
    QFont f(u"Liberation Sans"_s);
    f.setPixelSize(int(std::lround(pixelSize)));
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

// Where each wire stops on either side of the centre, matching the symbol's drawn extent: a
// resistor's body spans -32 to 32, and a key's contacts sit at ±24.
qreal SchemePainter::halfLength(Part kind)
{
    switch (kind) {
    case Part::Cell:
        return 9;
    case Part::Battery:
        return 27;
    case Part::Resistor:
    case Part::Rheostat:
        return 32;
    case Part::Lamp:
        return 18;
    case Part::Ammeter:
    case Part::Voltmeter:
        return 20;
    case Part::Key:
        return 24;
    }
    return 0;
}

void SchemePainter::wire(std::initializer_list<QPointF> points)
{
    m_p.save();
    m_p.setPen(linePen());
    m_p.setBrush(Qt::NoBrush);
    QPolygonF line;
    for (const QPointF &p : points) {
        line << p;
    }
    m_p.drawPolyline(line);
    m_p.restore();
}

void SchemePainter::junction(QPointF p)
{
    m_p.save();
    m_p.setPen(Qt::NoPen);
    m_p.setBrush(Qt::black);
    m_p.drawEllipse(p, 4.5, 4.5);
    m_p.restore();
}

void SchemePainter::text(QPointF centre, const QString &text, const QFont &font, const QColor &color)
{
    m_p.save();
    m_p.setFont(font);
    m_p.setPen(color);
    const QFontMetricsF fm(font);
    // An 800-pixel-wide box one line high, centred on the point, lets AlignCenter centre the text
    // both ways without measuring its width.
    const QRectF box(centre.x() - 400, centre.y() - fm.height() / 2, 800, fm.height());
    m_p.drawText(box, Qt::AlignCenter, text);
    m_p.restore();
}

// The symbol's reach across the wire, used only to push labels clear: the cell's long plate and
// the rheostat's arrow reach 22.
qreal SchemePainter::halfWidth(Part kind)
{
    switch (kind) {
    case Part::Cell:
    case Part::Battery:
    case Part::Rheostat:
        return 22;
    case Part::Resistor:
        return 11;
    case Part::Lamp:
        return 18;
    case Part::Ammeter:
    case Part::Voltmeter:
    case Part::Key:
        return 20;
    }
    return 0;
}

void SchemePainter::drawSymbol(Part kind, int leverSide)
{
    // Local coordinates: the wire runs along x through the origin.
    m_p.setPen(linePen());
    m_p.setBrush(Qt::white);
    switch (kind) {
    // The long thin plate at x = -6 faces a, because after part's rotation local -x points back
    // towards a.
    case Part::Cell:
        m_p.drawLine(QPointF(-6, -22), QPointF(-6, 22));
        m_p.setPen(linePen(6));
        m_p.drawLine(QPointF(6, -11), QPointF(6, 11));
        break;
    case Part::Battery:
        m_p.drawLine(QPointF(-24, -22), QPointF(-24, 22));
        m_p.drawLine(QPointF(10, -22), QPointF(10, 22));
        m_p.setPen(linePen(6));
        m_p.drawLine(QPointF(-12, -11), QPointF(-12, 11));
        m_p.drawLine(QPointF(22, -11), QPointF(22, 11));
        m_p.setPen(QPen(Qt::black, 2, Qt::DashLine));
        m_p.drawLine(QPointF(-12, 0), QPointF(10, 0));
        break;
    case Part::Resistor:
        m_p.drawRect(QRectF(-32, -11, 64, 22));
        break;
    case Part::Rheostat: {
        m_p.drawRect(QRectF(-32, -11, 64, 22));
        // The slider: an arrow across the body.
        const QLineF slide(QPointF(-26, 22), QPointF(26, -22));
        m_p.drawLine(slide);
        const QPointF tip = slide.p2();
        // The arrowhead's two wings lie 0.4 rad either side of the slider's direction, 12 px back
        // from the tip.
        const qreal angle = std::atan2(slide.dy(), slide.dx());
        QPolygonF arrow;
        arrow << tip << tip - QPointF(std::cos(angle - 0.4) * 12, std::sin(angle - 0.4) * 12)
              << tip - QPointF(std::cos(angle + 0.4) * 12, std::sin(angle + 0.4) * 12);
        m_p.setBrush(Qt::black);
        m_p.drawPolygon(arrow);
        break;
    }
    case Part::Lamp:
        m_p.drawEllipse(QPointF(0, 0), 18, 18);
        m_p.drawLine(QPointF(-12.7, -12.7), QPointF(12.7, 12.7));
        m_p.drawLine(QPointF(-12.7, 12.7), QPointF(12.7, -12.7));
        break;
    case Part::Ammeter:
    case Part::Voltmeter:
        m_p.drawEllipse(QPointF(0, 0), 20, 20);
        break;
    case Part::Key:
        m_p.setBrush(Qt::black);
        m_p.drawEllipse(QPointF(-24, 0), 3.5, 3.5);
        m_p.drawEllipse(QPointF(24, 0), 3.5, 3.5);
        // The lever runs from the left contact to just short of the right one; y grows downwards,
        // so leverSide 1 points it to +y, the right of the wire's direction.
        m_p.drawLine(QPointF(-24, 0), QPointF(20, 20 * leverSide));
        break;
    }
}

void SchemePainter::symbol(Part kind, QPointF p, qreal length)
{
    // Without a label the "other side" only turns a key's lever upwards.
    part(kind, p - QPointF(length / 2, 0), p + QPointF(length / 2, 0), {}, true);
}

void SchemePainter::part(Part kind, QPointF a, QPointF b, const QString &label, bool otherSide)
{
    const QLineF line(a, b);
    const qreal half = halfLength(kind);
    const QPointF centre = line.center();
    // unitVector keeps p1, so subtracting p1 leaves the bare direction. For a = (0, 0), b = (200,
    // 0) and a resistor, the wires run up to x = 68 and from x = 132.
    const QPointF unit = line.unitVector().p2() - line.unitVector().p1();
    wire({ a, centre - unit * half });
    wire({ centre + unit * half, b });

    m_p.save();
    m_p.translate(centre);
    m_p.rotate(-line.angle()); // QLineF angles run counter-clockwise
    // The key's lever opens away from its label.
    drawSymbol(kind, otherSide ? -1 : 1);
    m_p.restore();

    // Letters of the meters stay upright whatever the wire's direction.
    if (kind == Part::Ammeter || kind == Part::Voltmeter) {
        // Drawn after restore, so the letter stays unrotated and centred on the circle.
        text(centre + QPointF(0, 1), kind == Part::Ammeter ? u"A"_s : u"V"_s, font(22, true));
    }
    if (!label.isEmpty()) {
        // Left of a→b in screen coordinates (y down) is (dy, -dx).
        QPointF normal(unit.y(), -unit.x());
        if (otherSide) {
            normal = -normal;
        }
        const QFont f = font(19, false, true);
        const QFontMetricsF fm(f);
        // Clear of the symbol by a few pixels: beside a vertical wire the
        // text's half width counts, above or below a horizontal one its half height.
        const qreal textHalf
            = std::abs(normal.x()) * fm.horizontalAdvance(label) / 2 + std::abs(normal.y()) * fm.height() / 2;
        // For a resistor labelled above a rightward wire, normal is (0, -1), so the label's centre
        // sits 11 + 8 + half the line height above the wire.
        text(centre + normal * (halfWidth(kind) + 8 + textHalf), label, f);
    }
}

void SchemePainter::currentArrow(QPointF p, qreal angle, const QString &label)
{
    m_p.save();
    m_p.translate(p);
    m_p.rotate(angle);
    const QColor red(200, 20, 20);
    m_p.setPen(Qt::NoPen);
    m_p.setBrush(red);
    QPolygonF arrow;
    // The tip is at (10, 0) with a notch at (-4, 0), so the arrow points along +x before rotation;
    // QPainter turns positive angles clockwise on screen, so 90 points down.
    arrow << QPointF(10, 0) << QPointF(-8, -7) << QPointF(-4, 0) << QPointF(-8, 7);
    m_p.drawPolygon(arrow);
    m_p.restore();
    if (!label.isEmpty()) {
        const qreal rad = qDegreesToRadians(angle);
        // Beside the wire: to the left of the arrow's direction.
        const QPointF normal(std::sin(rad), -std::cos(rad));
        text(p + normal * 20, label, font(18, true, true), red);
    }
}
