/*
 * Draws the course's pictures in code, each into a new QImage, and the frames of a short
 * animation. Most pictures make a canvas, wrap their QPainter in a SchemePainter for circuit
 * parts, wires, labels and arrows, and finish with caption(), which shrinks its font until the
 * text fits. The pictures table pairs each name with its drawing function: names() lists them in
 * table order, and draw() finds one by linear search, throwing AppError for an unknown name.
 * videoFrame() always paints at a 320×240 design size, works out the ammeter reading and the
 * electrons' drift from the frame's time, and then scales the image to the size asked for.
 */
#include "DemoPictures.h"

#include "AppError.h"
#include "SchemePainter.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <functional>
#include <numbers>

using namespace Qt::StringLiterals;
using Part = SchemePainter::Part;

namespace {

// Colours shared by several pictures: navy for captions and labels, and currentRed with
// electronBlue so that the current and the electrons keep the same colours in electronsFlow, the
// graph and the video.
const QColor navy(0, 0, 128);
const QColor orange(255, 128, 64);
const QColor paper(255, 254, 240);
const QColor currentRed(200, 20, 20);
const QColor electronBlue(30, 80, 220);

QImage canvas(int width, int height, const QColor &background = Qt::white)
{
    // Format_RGB32 has no alpha channel, so the fill gives each picture an opaque background;
    // banner() makes its own image and covers all of it with a gradient instead.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(background);
    return image;
}

void caption(QPainter &p, const QImage &image, const QString &text)
{
    SchemePainter s(p);
    QFont f = SchemePainter::font(19, false, true);
    // Shrinks the font one pixel at a time until the text is no wider than the image minus 24
    // pixels, stopping at 10 pixels even if it still overflows; for a 640-wide image the limit is
    // 616 pixels.
    while (QFontMetricsF(f).horizontalAdvance(text) > image.width() - 24 && f.pixelSize() > 10) {
        f.setPixelSize(f.pixelSize() - 1);
    }
    // Centred horizontally, 28 pixels above the bottom edge, where the diagrams leave room for it.
    s.text(QPointF(image.width() / 2.0, image.height() - 28), text, f, navy);
}

void plusMinus(SchemePainter &s, QPointF plus, QPointF minus)
{
    s.text(plus, u"+"_s, SchemePainter::font(24, true));
    // The minus is U+2212, the typographic minus sign, not a hyphen.
    s.text(minus, u"\u2212"_s, SchemePainter::font(24, true));
}

// A source at the top of a rectangular loop, with its plus on the left.
void sourceOnTop(SchemePainter &s, qreal left, qreal right, qreal top)
{
    // The labels sit 38 pixels either side of the centre and 30 pixels above the wire, so the plus
    // stays on the left end of the battery.
    const qreal centre = (left + right) / 2;
    s.part(Part::Battery, QPointF(left, top), QPointF(right, top));
    plusMinus(s, QPointF(centre - 38, top - 30), QPointF(centre + 38, top - 30));
}

// A diagram on a white sheet with its caption below.
QImage scheme(const QString &text, const std::function<void(SchemePainter &)> &body)
{
    // All six schemes share this 640×460 sheet, so their lambdas use absolute pixel coordinates;
    // the caption is drawn after the body, so it lies on top of anything drawn near the bottom.
    QImage image = canvas(640, 460);
    QPainter p(&image);
    SchemePainter s(p);
    body(s);
    caption(p, image, text);
    return image;
}

// Two parts side by side between the junctions j1 and j2 of the wire at
// height y: one on the wire itself, one on a loop below it at height low.
void parallelPair(SchemePainter &s, qreal j1, qreal j2, qreal y, qreal low, Part upper, const QString &upperLabel,
    Part lower, const QString &lowerLabel)
{
    // The upper part fills the gap in the main wire. The lower loop runs down at j1, along through
    // the lower part from j2 back to j1, and up at j2. The junction dots come last so they cover
    // the wire ends.
    s.part(upper, QPointF(j1, y), QPointF(j2, y), upperLabel);
    s.wire({ QPointF(j1, y), QPointF(j1, low) });
    s.part(lower, QPointF(j2, low), QPointF(j1, low), lowerLabel);
    s.wire({ QPointF(j2, low), QPointF(j2, y) });
    s.junction(QPointF(j1, y));
    s.junction(QPointF(j2, y));
}

QImage schemeSimple()
{
    return scheme(u"Простейшая электрическая цепь"_s, [](SchemePainter &s) {
        // l, r, t and b are the corners of the loop; the source is on top, the lamp on the right,
        // the key along the bottom and a plain wire on the left.
        const qreal l = 150, r = 490, t = 110, b = 330;
        sourceOnTop(s, l, r, t);
        s.text(QPointF((l + r) / 2, t + 44), u"Источник тока"_s, SchemePainter::font(19, false, true));
        s.part(Part::Lamp, QPointF(r, t), QPointF(r, b), u"Лампа"_s);
        s.part(Part::Key, QPointF(r, b), QPointF(l, b), u"Ключ"_s);
        s.wire({ QPointF(l, b), QPointF(l, t) });
        s.currentArrow(QPointF(l, (t + b) / 2), 90, u"I"_s);
        s.currentArrow(QPointF(r, b - 50), -90);
    });
}

QImage schemeAmmeter()
{
    return scheme(u"Амперметр включают в цепь последовательно"_s, [](SchemePainter &s) {
        const qreal l = 150, r = 490, t = 110, b = 330;
        sourceOnTop(s, l, r, t);
        s.part(Part::Key, QPointF(l, b), QPointF(l, t), u"Ключ"_s);
        s.part(Part::Lamp, QPointF(r, t), QPointF(r, b), u"Лампа"_s);
        s.part(Part::Ammeter, QPointF(r, b), QPointF(l, b), u"Амперметр"_s);
        s.currentArrow(QPointF(l + 60, b), 0, u"I"_s);
        s.currentArrow(QPointF(r, b - 50), -90);
    });
}

QImage schemeVoltmeter()
{
    return scheme(u"Вольтметр включают параллельно участку цепи"_s, [](SchemePainter &s) {
        // The bottom side is split at j1 and j2: the plain wires stop at those points, and
        // parallelPair fills the gap with the lamp and, on the loop at low, the voltmeter.
        const qreal l = 150, r = 490, t = 90, b = 250, low = 340, j1 = 250, j2 = 390;
        sourceOnTop(s, l, r, t);
        s.part(Part::Key, QPointF(l, b), QPointF(l, t), u"Ключ"_s);
        s.wire({ QPointF(r, t), QPointF(r, b), QPointF(j2, b) });
        s.wire({ QPointF(j1, b), QPointF(l, b) });
        parallelPair(s, j1, j2, b, low, Part::Lamp, u"Лампа"_s, Part::Voltmeter, u"Вольтметр"_s);
        s.currentArrow(QPointF(r, (t + b) / 2), -90, u"I"_s);
    });
}

QImage schemeOhm()
{
    return scheme(u"Цепь для изучения закона Ома"_s, [](SchemePainter &s) {
        // The left side is split at mid, so the key (mid to top) and the rheostat (bottom to mid)
        // are in series on the same side.
        const qreal l = 140, r = 500, t = 80, b = 250, mid = 165, low = 340, j1 = 260, j2 = 380;
        sourceOnTop(s, l, r, t);
        s.part(Part::Ammeter, QPointF(r, t), QPointF(r, b), u"Амперметр"_s);
        s.wire({ QPointF(r, b), QPointF(j2, b) });
        s.wire({ QPointF(j1, b), QPointF(l, b) });
        parallelPair(s, j1, j2, b, low, Part::Resistor, u"R"_s, Part::Voltmeter, u"Вольтметр"_s);
        s.part(Part::Key, QPointF(l, mid), QPointF(l, t), u"Ключ"_s);
        s.part(Part::Rheostat, QPointF(l, b), QPointF(l, mid), u"Реостат"_s);
        s.currentArrow(QPointF(r, t + 30), -90, u"I"_s);
    });
}

QImage schemeSeries()
{
    return scheme(u"Последовательное соединение проводников"_s, [](SchemePainter &s) {
        // c is the node shared by the two resistors on the bottom side, R1 from l to c and R2 from
        // c to r; the formulas are centred under it.
        const qreal l = 140, r = 500, t = 110, b = 320, c = 320;
        sourceOnTop(s, l, r, t);
        s.part(Part::Key, QPointF(l, b), QPointF(l, t), u"Ключ"_s);
        s.part(Part::Ammeter, QPointF(r, t), QPointF(r, b));
        s.part(Part::Resistor, QPointF(c, b), QPointF(r, b), u"R\u2082"_s);
        s.part(Part::Resistor, QPointF(l, b), QPointF(c, b), u"R\u2081"_s);
        s.currentArrow(QPointF(r, t + 40), -90, u"I"_s);
        s.text(QPointF(c, b + 44), u"I = I\u2081 = I\u2082      U = U\u2081 + U\u2082      R = R\u2081 + R\u2082"_s,
            SchemePainter::font(20, true), navy);
    });
}

QImage schemeParallel()
{
    return scheme(u"Параллельное соединение проводников"_s, [](SchemePainter &s) {
        // A wider loop than the other schemes, so the two parallel resistors and the branch arrows
        // fit between j1 and j2.
        const qreal l = 120, r = 520, t = 80, b = 220, low = 320, j1 = 220, j2 = 420;
        sourceOnTop(s, l, r, t);
        s.part(Part::Key, QPointF(l, b), QPointF(l, t), u"Ключ"_s);
        s.part(Part::Ammeter, QPointF(r, t), QPointF(r, b));
        s.wire({ QPointF(r, b), QPointF(j2, b) });
        s.wire({ QPointF(j1, b), QPointF(l, b) });
        parallelPair(s, j1, j2, b, low, Part::Resistor, u"R\u2081"_s, Part::Resistor, u"R\u2082"_s);
        s.currentArrow(QPointF(r, t + 35), -90, u"I"_s);
        s.currentArrow(QPointF(j2 - 50, b), 0, u"I\u2081"_s);
        s.currentArrow(QPointF(j2 - 50, low), 0, u"I\u2082"_s);
        s.text(QPointF(320, low + 62),
            u"U = U\u2081 = U\u2082      I = I\u2081 + I\u2082      1/R = 1/R\u2081 + 1/R\u2082"_s,
            SchemePainter::font(20, true), navy);
    });
}

QImage symbols()
{
    // A 3×3 grid of cells 230 by 137 pixels, one for each of the nine entries.
    QImage image = canvas(690, 480);
    QPainter p(&image);
    SchemePainter s(p);
    struct Entry {
        std::function<void(QPointF)> draw;
        QString name;
    };
    // The closures hold s by reference, so they may run only while s exists, that is inside this
    // function. The 130 is passed to symbol() for every kind.
    auto symbolOf = [&s](Part kind) { return [&s, kind](QPointF c) { s.symbol(kind, c, 130); }; };
    const QList<Entry> entries {
        { symbolOf(Part::Cell), u"Гальванический элемент"_s },
        { symbolOf(Part::Battery), u"Батарея элементов"_s },
        { symbolOf(Part::Key), u"Ключ"_s },
        { symbolOf(Part::Lamp), u"Электрическая лампа"_s },
        { symbolOf(Part::Resistor), u"Резистор"_s },
        { symbolOf(Part::Rheostat), u"Реостат"_s },
        { symbolOf(Part::Ammeter), u"Амперметр"_s },
        { symbolOf(Part::Voltmeter), u"Вольтметр"_s },
        { [&s](QPointF c) {
             // A wire junction has no Part, so this entry draws a T of wires with a dot on it.
             s.wire({ c - QPointF(65, 0), c + QPointF(65, 0) });
             s.wire({ c, c + QPointF(0, 34) });
             s.junction(c);
         },
            u"Соединение проводов"_s },
    };
    p.setPen(QPen(QColor(200, 200, 200), 1));
    // Light separator lines at x = 230 and 460 and at y = 147 and 284.
    for (int i = 1; i < 3; ++i) {
        p.drawLine(QPointF(i * 230, 10), QPointF(i * 230, 420));
        p.drawLine(QPointF(10, i * 137 + 10), QPointF(680, i * 137 + 10));
    }
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // Entry i goes in column i % 3 and row i / 3; for example, i = 4 gives a cell centre of
        // (345, 197), with its name 58 pixels below.
        const QPointF cell(115 + 230 * (i % 3), 60 + 137 * (i / 3));
        entries.at(i).draw(cell);
        s.text(cell + QPointF(0, 58), entries.at(i).name, SchemePainter::font(18), navy);
    }
    caption(p, image, u"Условные обозначения на электрических схемах"_s);
    return image;
}

QImage graphIU()
{
    QImage image = canvas(640, 460);
    QPainter p(&image);
    SchemePainter s(p);
    const QPointF origin(90, 370);
    const qreal perVolt = 60, perAmp = 75;
    // Maps volts and amperes to pixels, 60 per volt to the right and 75 per ampere upwards from
    // the origin, so the y value is negated; at(8, 2) gives (570, 220).
    auto at = [&](qreal u, qreal i) { return origin + QPointF(u * perVolt, -i * perAmp); };

    p.setPen(QPen(QColor(215, 215, 235), 1));
    // The grid covers 1–8 V and 1–4 A. The axes run on to 8.6 and 4.6, leaving room for their
    // arrowheads.
    for (int u = 1; u <= 8; ++u) {
        p.drawLine(at(u, 0), at(u, 4.3));
    }
    for (int i = 1; i <= 4; ++i) {
        p.drawLine(at(0, i), at(8.3, i));
    }
    s.wire({ at(0, 0), at(8.6, 0) });
    s.wire({ at(0, 0), at(0, 4.6) });
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    // Filled triangles at the ends of the axes, pointing right and up.
    p.drawPolygon(QPolygonF { at(8.6, 0) + QPointF(12, 0), at(8.6, 0) + QPointF(0, -6), at(8.6, 0) + QPointF(0, 6) });
    p.drawPolygon(QPolygonF { at(0, 4.6) + QPointF(0, -12), at(0, 4.6) + QPointF(-6, 0), at(0, 4.6) + QPointF(6, 0) });
    const QFont tick = SchemePainter::font(17);
    for (int u = 0; u <= 8; ++u) {
        s.text(at(u, 0) + QPointF(0, 18), QString::number(u), tick);
    }
    for (int i = 1; i <= 4; ++i) {
        s.text(at(0, i) + QPointF(-18, 0), QString::number(i), tick);
    }
    s.text(at(8.6, 0) + QPointF(-8, -20), u"U, В"_s, SchemePainter::font(19, true, true));
    s.text(at(0, 4.6) + QPointF(36, -4), u"I, А"_s, SchemePainter::font(19, true, true));

    struct Line {
        qreal r;
        QColor color;
        QString label;
    };
    // Each line plots I = U / R; with R = 2 it reaches 4 A at 8 V, the top of the grid, and with R
    // = 4 it reaches 2 A.
    const QList<Line> lines { { 2, currentRed, u"R\u2081 = 2 Ом"_s }, { 4, electronBlue, u"R\u2082 = 4 Ом"_s } };
    for (const Line &line : lines) {
        p.setPen(QPen(line.color, 3));
        p.drawLine(at(0, 0), at(8, 8 / line.r));
        p.setPen(Qt::NoPen);
        p.setBrush(line.color);
        for (int u = 1; u <= 8; ++u) {
            // A dot at every whole volt, on the line.
            p.drawEllipse(at(u, u / line.r), 4.5, 4.5);
        }
        s.text(at(8, 8 / line.r) + QPointF(-10, -26), line.label, SchemePainter::font(19, true), line.color);
    }
    caption(p, image, u"Зависимость силы тока от напряжения (вольт-амперная характеристика)"_s);
    return image;
}

QImage ohmTriangle()
{
    QImage image = canvas(640, 420, paper);
    QPainter p(&image);
    SchemePainter s(p);
    const QPointF apex(200, 50), left(50, 340), right(350, 340);
    p.setPen(QPen(navy, 4));
    p.setBrush(QColor(255, 236, 200));
    p.drawPolygon(QPolygonF { apex, left, right });
    p.drawLine(QPointF(125, 195), QPointF(275, 195));
    p.drawLine(QPointF(200, 195), QPointF(200, 340));
    s.text(QPointF(200, 140), u"U"_s, SchemePainter::font(64, true), orange.darker(130));
    s.text(QPointF(145, 275), u"I"_s, SchemePainter::font(60, true), navy);
    s.text(QPointF(255, 275), u"R"_s, SchemePainter::font(60, true), navy);
    const QFont formula = SchemePainter::font(36, true);
    s.text(QPointF(495, 120), u"I = U / R"_s, formula, navy);
    s.text(QPointF(495, 200), u"U = I · R"_s, formula, navy);
    s.text(QPointF(495, 280), u"R = U / I"_s, formula, navy);
    caption(p, image, u"Закройте искомую величину — остальные две покажут формулу"_s);
    return image;
}

// A rounded copper rod, lit from above.
void copperRod(QPainter &p, const QRectF &body, qreal corner, qreal outline)
{
    // A vertical gradient from light at the top to dark at the bottom, which shades the rod as if
    // lit from above.
    QLinearGradient copper(body.topLeft(), body.bottomLeft());
    copper.setColorAt(0, QColor(250, 205, 160));
    copper.setColorAt(0.5, QColor(214, 140, 80));
    copper.setColorAt(1, QColor(150, 85, 40));
    p.setPen(QPen(QColor(110, 60, 25), outline));
    p.setBrush(copper);
    p.drawRoundedRect(body, corner, corner);
}

// A stretch of metal wire with its lattice of ions and the free electrons,
// which drift to the left by `shift` pixels.
void drawWire(QPainter &p, const QRectF &body, qreal shift, qreal scale)
{
    // The clip path below uses the same corner radius, height / 2.5, so the electrons stay inside
    // the rod's outline.
    copperRod(p, body, body.height() / 2.5, 2 * scale);

    // Ions in three rows, electrons in the two lanes between them; the
    // sizes keep an electron clear of the ions whatever its place.
    const qreal ionR = 7 * scale;
    const qreal elR = 4.5 * scale;
    const qreal stepX = 52 * scale;
    // Ions sit at one, two and three quarters of the height and electrons at 1.5 and 2.5 quarters,
    // halfway between. For electronsFlow (height 130, scale 1.3) the gap is 16.25 pixels against
    // radii of 9.1 + 5.85 = 14.95; for the video (height 74, scale 0.72) it is 9.25 against 5.04 +
    // 3.24 = 8.28.
    const qreal rowGap = body.height() / 4;
    p.setFont(SchemePainter::font(11 * scale, true));
    for (int row = 1; row <= 3; ++row) {
        // Ion columns start 0.8 of a step in from the left end and stop at least half a step short
        // of the right end.
        for (qreal x = body.left() + stepX * 0.8; x < body.right() - stepX * 0.5; x += stepX) {
            const QPointF c(x, body.top() + row * rowGap);
            p.setPen(QPen(QColor(150, 40, 20), 1.2 * scale));
            p.setBrush(QColor(255, 150, 110));
            p.drawEllipse(c, ionR, ionR);
            p.setPen(QColor(120, 20, 10));
            p.drawText(QRectF(c.x() - ionR, c.y() - ionR, 2 * ionR, 2 * ionR), Qt::AlignCenter, u"+"_s);
        }
    }
    // The electrons' pattern repeats every stepX, so the drift wraps without a jump.
    p.save();
    QPainterPath inside;
    inside.addRoundedRect(body, body.height() / 2.5, body.height() / 2.5);
    p.setClipPath(inside);
    // Only the remainder of shift modulo stepX matters, because the pattern repeats. With stepX =
    // 37.44 (scale 0.72) and shift = 100, the offset is 25.12, and subtracting it moves the
    // electrons left as the shift grows.
    const qreal offset = std::fmod(shift, stepX);
    for (int lane = 0; lane < 2; ++lane) {
        const qreal y = body.top() + (lane + 1.5) * rowGap;
        const qreal stagger = lane * stepX * 0.5;
        // Each lane starts a step before the left end and runs past the right end, so after any
        // offset below one step the clipped rod is still covered. The second lane is shifted by
        // half a step.
        for (qreal x = body.left() - stepX + stagger - offset; x < body.right() + stepX; x += stepX) {
            const QPointF c(x + stepX * 0.3, y);
            p.setPen(QPen(QColor(10, 30, 120), 1.2 * scale));
            p.setBrush(electronBlue);
            p.drawEllipse(c, elR, elR);
            // A white bar across each electron marks its minus sign.
            p.setPen(QPen(Qt::white, 1.4 * scale));
            p.drawLine(c - QPointF(elR * 0.55, 0), c + QPointF(elR * 0.55, 0));
        }
    }
    // Removes the clip, so later drawing on this painter is not limited to the rod.
    p.restore();
}

void bigArrow(QPainter &p, QPointF from, QPointF to, const QColor &color, qreal width)
{
    const QLineF line(from, to);
    // The head is three times the shaft width long. The shaft stops at the head's base, so its
    // flat cap does not show past the tip.
    const qreal angle = std::atan2(line.dy(), line.dx());
    const qreal head = width * 3;
    const QPointF base = to - QPointF(std::cos(angle) * head, std::sin(angle) * head);
    p.setPen(QPen(color, width, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(from, base);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    // A vector perpendicular to the shaft, 0.6 of the head length; with width 7 the head is 21
    // long and 25.2 wide.
    const QPointF side(-std::sin(angle) * head * 0.6, std::cos(angle) * head * 0.6);
    p.drawPolygon(QPolygonF { to, base + side, base - side });
}

QImage electronsFlow()
{
    QImage image = canvas(640, 420, paper);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    SchemePainter s(p);
    // A fixed drift of 20 pixels. The still picture has plus on the left and minus on the right,
    // so the current arrow points right and the electrons' arrow points left.
    drawWire(p, QRectF(50, 130, 540, 130), 20, 1.3);
    s.text(QPointF(30, 195), u"+"_s, SchemePainter::font(36, true), currentRed);
    s.text(QPointF(610, 195), u"\u2212"_s, SchemePainter::font(36, true), electronBlue);
    bigArrow(p, QPointF(170, 85), QPointF(470, 85), currentRed, 7);
    s.text(QPointF(320, 55), u"направление тока I"_s, SchemePainter::font(20, true), currentRed);
    bigArrow(p, QPointF(470, 300), QPointF(170, 300), electronBlue, 7);
    s.text(QPointF(320, 332), u"движение свободных электронов"_s, SchemePainter::font(20, true), electronBlue);
    caption(p, image, u"Электрический ток в металле: электроны движутся к «+», ионы остаются на местах"_s);
    return image;
}

QImage cells()
{
    QImage image = canvas(720, 420, paper);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    SchemePainter s(p);

    // A round cell standing upright.
    QLinearGradient body(QPointF(80, 0), QPointF(180, 0));
    body.setColorAt(0, QColor(20, 90, 40));
    body.setColorAt(0.45, QColor(90, 190, 110));
    body.setColorAt(1, QColor(15, 70, 30));
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(QColor(180, 180, 180));
    // The terminal cap is drawn first, and the body, starting at y = 80, covers its lower edge.
    p.drawRoundedRect(QRectF(113, 68, 34, 18), 4, 4);
    p.setBrush(body);
    p.drawRoundedRect(QRectF(80, 80, 100, 230), 10, 10);
    p.setBrush(QColor(230, 200, 60));
    p.drawRect(QRectF(80, 150, 100, 34));
    s.text(QPointF(130, 167), u"1,5 В"_s, SchemePainter::font(22, true));
    s.text(QPointF(130, 110), u"+"_s, SchemePainter::font(30, true), Qt::white);

    // A flat battery with its two brass strips.
    QLinearGradient flat(QPointF(270, 0), QPointF(450, 0));
    flat.setColorAt(0, QColor(200, 40, 30));
    flat.setColorAt(0.5, QColor(240, 110, 70));
    flat.setColorAt(1, QColor(170, 30, 20));
    p.setBrush(QColor(210, 170, 60));
    // The brass strips reach down to y = 150, and the battery body drawn after them, starting at y
    // = 145, hides their lower ends.
    p.drawRect(QRectF(300, 100, 16, 50));
    p.drawRect(QRectF(395, 80, 16, 70));
    p.setBrush(flat);
    p.drawRoundedRect(QRectF(270, 145, 180, 165), 8, 8);
    s.text(QPointF(360, 215), u"4,5 В"_s, SchemePainter::font(30, true), Qt::white);
    s.text(QPointF(308, 80), u"+"_s, SchemePainter::font(26, true));
    s.text(QPointF(403, 60), u"\u2212"_s, SchemePainter::font(26, true));

    // An accumulator: a box with two terminals.
    p.setBrush(QColor(60, 60, 70));
    p.drawRoundedRect(QRectF(510, 120, 170, 190), 8, 8);
    p.setBrush(QColor(200, 30, 30));
    // The terminals run from y = 98 to 122 and overlap the top of the box at y = 120.
    p.drawRect(QRectF(530, 98, 26, 24));
    p.setBrush(QColor(20, 20, 20));
    p.drawRect(QRectF(634, 98, 26, 24));
    p.setBrush(QColor(240, 240, 240));
    p.drawRect(QRectF(530, 190, 130, 50));
    s.text(QPointF(595, 215), u"12 В"_s, SchemePainter::font(30, true));
    s.text(QPointF(543, 80), u"+"_s, SchemePainter::font(26, true), QColor(200, 30, 30));
    s.text(QPointF(647, 80), u"\u2212"_s, SchemePainter::font(26, true));

    const QFont name = SchemePainter::font(18, true);
    s.text(QPointF(130, 340), u"Гальванический"_s, name, navy);
    s.text(QPointF(130, 362), u"элемент"_s, name, navy);
    s.text(QPointF(360, 340), u"Батарейка"_s, name, navy);
    s.text(QPointF(595, 340), u"Аккумулятор"_s, name, navy);
    caption(p, image, u"Химические источники тока"_s);
    return image;
}

QImage wires()
{
    QImage image = canvas(640, 380, paper);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    SchemePainter s(p);
    // The corner radius is half the height, so both ends of each rod are fully rounded; a long
    // thin rod (520×8) is set against a short thick one (240×36).
    auto rod = [&p](const QRectF &r) { copperRod(p, r, r.height() / 2, 1.5); };
    rod(QRectF(60, 80, 520, 8));
    s.text(QPointF(320, 50), u"длинный тонкий проводник — сопротивление больше"_s, SchemePainter::font(19), navy);
    rod(QRectF(60, 170, 240, 36));
    s.text(QPointF(180, 145), u"короткий толстый — меньше"_s, SchemePainter::font(19), navy);
    s.text(QPointF(460, 188), u"R = \u03C1 \u00B7 l / S"_s, SchemePainter::font(38, true), orange.darker(140));
    const QFont legend = SchemePainter::font(17);
    s.text(QPointF(320, 262), u"\u03C1 — удельное сопротивление вещества, Ом \u00B7 мм\u00B2 / м"_s, legend);
    s.text(QPointF(320, 290), u"l — длина проводника, м;   S — площадь поперечного сечения, мм\u00B2"_s, legend);
    caption(p, image, u"От чего зависит сопротивление проводника"_s);
    return image;
}

QImage lampPower()
{
    QImage image = canvas(480, 440, paper);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    SchemePainter s(p);
    const QPointF centre(240, 150);
    // The glow fades from pale yellow to the paper colour at zero alpha at radius 150, so its edge
    // blends into the background.
    QRadialGradient glow(centre, 150);
    glow.setColorAt(0, QColor(255, 250, 190));
    glow.setColorAt(0.5, QColor(255, 236, 120, 160));
    glow.setColorAt(1, QColor(255, 254, 240, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(centre, 150, 150);

    QPainterPath bulb;
    bulb.addEllipse(centre, 85, 85);
    QPainterPath neck;
    neck.moveTo(195, 210);
    neck.cubicTo(205, 240, 205, 250, 205, 265);
    neck.lineTo(275, 265);
    neck.cubicTo(275, 250, 275, 240, 285, 210);
    neck.closeSubpath();
    p.setPen(QPen(QColor(150, 130, 60), 2.5));
    p.setBrush(QColor(255, 248, 200, 220));
    // The bulb and neck are merged into one path, so no outline is drawn where they meet.
    p.drawPath(bulb.united(neck));
    // The filament on its two supports.
    p.setPen(QPen(QColor(90, 70, 40), 2));
    p.drawLine(QPointF(225, 265), QPointF(215, 150));
    p.drawLine(QPointF(255, 265), QPointF(265, 150));
    QPainterPath filament;
    filament.moveTo(215, 150);
    // Eight zigzag points from x = 218 to 263.5, alternating between y = 138 and 156, ending at
    // the right support at (265, 150).
    for (int i = 0; i < 8; ++i) {
        filament.lineTo(218 + i * 6.5, i % 2 == 0 ? 138 : 156);
    }
    filament.lineTo(265, 150);
    p.setPen(QPen(QColor(255, 140, 0), 3));
    p.drawPath(filament);
    // The screw cap.
    p.setPen(QPen(QColor(90, 90, 90), 1.5));
    // Four 13-pixel bands, from y = 265 to 317, form the screw thread; the contact at y = 322 sits
    // just below them.
    for (int i = 0; i < 4; ++i) {
        QLinearGradient metal(QPointF(205, 0), QPointF(275, 0));
        metal.setColorAt(0, QColor(150, 150, 150));
        metal.setColorAt(0.5, QColor(235, 235, 235));
        metal.setColorAt(1, QColor(130, 130, 130));
        p.setBrush(metal);
        p.drawRoundedRect(QRectF(205, 265 + i * 13, 70, 13), 5, 5);
    }
    p.setBrush(QColor(60, 60, 60));
    p.drawEllipse(QPointF(240, 322), 10, 6);

    s.text(QPointF(240, 362), u"P = U \u00B7 I"_s, SchemePainter::font(38, true), navy);
    caption(p, image, u"Лампа 220 В, 100 Вт: I = P / U \u2248 0,45 А"_s);
    return image;
}

QImage dangerSign()
{
    QImage image = canvas(480, 440, paper);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    SchemePainter s(p);
    QPainterPath triangle;
    triangle.moveTo(240, 30);
    triangle.lineTo(440, 360);
    triangle.lineTo(40, 360);
    triangle.closeSubpath();
    // A 22-pixel pen with round joins gives the sign a thick border with rounded corners; half of
    // the pen's width lies inside the triangle.
    p.setPen(QPen(Qt::black, 22, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(255, 210, 0));
    p.drawPath(triangle);
    // The lightning arrow.
    const QPolygonF bolt { QPointF(262, 120), QPointF(200, 240), QPointF(242, 236), QPointF(214, 330),
        QPointF(290, 200), QPointF(248, 206), QPointF(286, 120) };
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawPolygon(bolt);
    s.text(QPointF(240, 392), u"Осторожно! Электрическое напряжение"_s, SchemePainter::font(22, true), currentRed);
    return image;
}

QImage banner()
{
    QImage image(760, 170, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(QPointF(0, 0), QPointF(0, 170));
    sky.setColorAt(0, QColor(0, 0, 96));
    sky.setColorAt(1, QColor(40, 70, 170));
    // The image is not filled first, so this gradient is what covers every pixel.
    p.fillRect(image.rect(), sky);
    // A faint circuit along the bottom.
    p.setPen(QPen(QColor(255, 255, 255, 60), 2));
    p.drawLine(QPointF(0, 156), QPointF(760, 156));
    // Six resistor-like boxes, at x = 60, 180 and so on up to 660, each followed by a dot 80
    // pixels to the right.
    for (int x = 60; x < 760; x += 120) {
        p.drawRect(QRectF(x, 150, 40, 12));
        p.drawEllipse(QPointF(x + 80, 156), 3, 3);
    }
    const QPolygonF bolt { QPointF(92, 16), QPointF(48, 96), QPointF(78, 92), QPointF(56, 154), QPointF(118, 66),
        QPointF(86, 70), QPointF(112, 16) };
    p.setPen(QPen(QColor(255, 255, 255), 3));
    p.setBrush(QColor(255, 220, 40));
    p.drawPolygon(bolt);

    QFont title = SchemePainter::font(64, true);
    const QString text = u"ЭЛЕКТРИЧЕСКИЙ ТОК"_s;
    // Shrinks the title two pixels at a time until it fits in 600 pixels, stopping at 20.
    while (QFontMetricsF(title).horizontalAdvance(text) > 600 && title.pixelSize() > 20) {
        title.setPixelSize(title.pixelSize() - 2);
    }
    QPainterPath letters;
    const qreal width = QFontMetricsF(title).horizontalAdvance(text);
    // Centres the text in a 600-pixel band starting at x = 140, to the right of the bolt, with its
    // baseline at y = 95.
    letters.addText(QPointF(140 + (600 - width) / 2, 95), title, text);
    // The letters are drawn twice: first a wide white stroke as a halo, then the orange fill with
    // a thin blue edge, which covers the inner half of that stroke.
    p.setPen(QPen(Qt::white, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(letters);
    p.setPen(QPen(QColor(30, 60, 200), 2.5));
    p.setBrush(orange);
    p.drawPath(letters);
    SchemePainter s(p);
    s.text(QPointF(440, 125), u"Электронный учебник для учащихся 8–9 классов"_s, SchemePainter::font(21, false, true),
        QColor(255, 255, 190));
    return image;
}

struct Entry {
    // A UTF-16 literal keeps the table constexpr; a QString is built from it on each lookup.
    const char16_t *name;
    QImage (*draw)();
};

// names() returns the pictures in this order, and draw() checks them in this order.
constexpr Entry pictures[] = {
    { u"scheme_simple", schemeSimple },
    { u"scheme_ammeter", schemeAmmeter },
    { u"scheme_voltmeter", schemeVoltmeter },
    { u"scheme_ohm", schemeOhm },
    { u"scheme_series", schemeSeries },
    { u"scheme_parallel", schemeParallel },
    { u"symbols", symbols },
    { u"graph_iu", graphIU },
    { u"ohm_triangle", ohmTriangle },
    { u"electrons_flow", electronsFlow },
    { u"cells", cells },
    { u"wires", wires },
    { u"lamp_power", lampPower },
    { u"danger_sign", dangerSign },
    { u"banner", banner },
};

// The ammeter's reading: the needle swings up, overshoots a little and settles.
qreal needle(qreal seconds)
{
    // The first 0.3 s reads zero, with the key still open; after that the value is 0.6 × (1 −
    // e^(−4t) cos 7t). At t = π/7 ≈ 0.45 s it peaks near 0.6 × 1.166 ≈ 0.70, and at t ≈ 0.9 s it
    // dips to about 0.58 before settling.
    if (seconds < 0.3) {
        return 0;
    }
    const qreal t = seconds - 0.3;
    return 0.6 * (1 - std::exp(-4 * t) * std::cos(7 * t));
}

void drawDial(QPainter &p, const QRectF &face, qreal reading)
{
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(QColor(245, 245, 235));
    p.drawRoundedRect(face, 8, 8);
    // The pivot is near the bottom centre of the face; for a face 98 pixels high the radius is 72.
    const QPointF pivot(face.center().x(), face.bottom() - 12);
    const qreal radius = face.height() - 26;
    SchemePainter s(p);
    // Scale 0 to 5 A over 120°, from 150° down to 30° (counter-clockwise angles).
    auto direction = [](qreal fraction) {
        // A fraction of 0 points at 150° (up and left) and 1 at 30° (up and right). The sine is
        // negated because screen y grows downwards, so a reading of 0.6 (3 A) points at 78°.
        const qreal a = qDegreesToRadians(150 - fraction * 120);
        return QPointF(std::cos(a), -std::sin(a));
    };
    p.setPen(QPen(Qt::black, 1.5));
    // Eleven ticks, one every 0.5 A, with longer ticks (9 pixels rather than 5) on the whole
    // amperes, where the numbers 0–5 sit 18 pixels inside the arc.
    for (int i = 0; i <= 10; ++i) {
        const QPointF dir = direction(i / 10.0);
        p.drawLine(pivot + dir * radius, pivot + dir * (radius - (i % 2 == 0 ? 9 : 5)));
    }
    for (int i = 0; i <= 5; ++i) {
        s.text(pivot + direction(i / 5.0) * (radius - 18), QString::number(i), SchemePainter::font(11, true));
    }
    s.text(QPointF(face.left() + 14, face.bottom() - 14), u"A"_s, SchemePainter::font(16, true), navy);
    p.setPen(QPen(currentRed, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(pivot, pivot + direction(reading) * (radius - 4));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawEllipse(pivot, 5, 5);
}

} // namespace

namespace DemoPictures {

QStringList names()
{
    QStringList out;
    // Lists the names in table order; draw() accepts exactly these strings.
    for (const Entry &e : pictures) {
        out << QString::fromUtf16(e.name);
    }
    return out;
}

QImage draw(const QString &name)
{
    // Compares the name with each entry in turn and calls the first one that matches.
    for (const Entry &e : pictures) {
        if (name == QString::fromUtf16(e.name)) {
            return e.draw();
        }
    }
    throw AppError(u"Нет рисунка с именем \"%1\""_s.arg(name));
}

QImage videoFrame(int index, int framesPerSecond, QSize size)
{
    const QSize design(320, 240);
    QImage image = canvas(design.width(), design.height(), paper);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    SchemePainter s(p);
    const int fps = framesPerSecond;
    // Time is taken from the frame index, so any frame can be drawn on its own, in any order.
    const qreal seconds = qreal(index) / fps;
    const qreal reading = needle(seconds);
    // The drift distance is the integral of the reading: the electrons
    // speed up with the current.
    qreal drift = 0;
    // Adds 36 pixels times the reading of every earlier frame, a step-by-step integral, so the
    // cost grows with the index. At 30 fps frames 0 to 10 have no drift; later the drift grows by
    // about 0.6 × 36 = 21.6 pixels a frame.
    for (int i = 0; i < index; ++i) {
        drift += needle(qreal(i) / fps) * 36;
    }
    s.text(QPointF(160, 16), u"Ток в металлическом проводнике"_s, SchemePainter::font(15, true), navy);
    drawWire(p, QRectF(24, 34, 272, 74), drift, 0.72);
    s.text(QPointF(12, 71), u"+"_s, SchemePainter::font(20, true), currentRed);
    s.text(QPointF(308, 71), u"\u2212"_s, SchemePainter::font(20, true), electronBlue);
    // The reading stays at zero before 0.3 s and, once it passes 0.05, never falls back below it
    // (its lowest dip is about 0.58), so the arrow and the green label appear once and stay.
    if (reading > 0.05) {
        bigArrow(p, QPointF(110, 122), QPointF(210, 122), currentRed, 4);
        s.text(QPointF(232, 122), u"I"_s, SchemePainter::font(16, true, true), currentRed);
    }
    drawDial(p, QRectF(92, 134, 136, 98), reading);
    s.text(QPointF(54, 200), reading > 0.05 ? u"ключ замкнут"_s : u"ключ разомкнут"_s, SchemePainter::font(12, true),
        reading > 0.05 ? QColor(0, 120, 0) : currentRed);
    // Finishes painting before the image is returned or scaled.
    p.end();
    // Returns the image as drawn when the requested size matches the design size; otherwise it is
    // stretched to that size without keeping the aspect ratio.
    return size == design ? image : image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace DemoPictures
