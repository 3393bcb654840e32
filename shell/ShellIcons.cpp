/*
 * Draws the shell's small pictures in code rather than loading image files. Each picture function
 * hands a drawing lambda to drawn, which runs it once on a 16 by 16 pixmap and once on a 32 by 32
 * pixmap. Both sizes go into a single QIcon, and Qt picks whichever fits the requested size. The
 * public functions fix the order of the lists, and callers rely on those indices. foldLeft and
 * foldRight share one chevron drawer, which is mirrored by a sign.
 */
#include "ShellIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

using namespace Qt::StringLiterals;

namespace {

// The logical side length in pixels. Every drawing lambda uses coordinates from 0 to 16, whatever
// the pixmap's real size.
constexpr int Size = 16;

template <class Draw> QIcon drawn(Draw draw)
{
    QIcon icon;
    for (const int scale : { 1, 2 }) {
        QPixmap pixmap(Size * scale, Size * scale);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // At scale 2 the pixmap is 32 pixels wide. Scaling the painter lets the same 0 to 16
        // coordinates fill it.
        p.scale(scale, scale);
        draw(p);
        // Ends painting before the pixmap is handed to the icon, so the icon never takes a pixmap
        // that is still being drawn on.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QIcon loudspeaker()
{
    return drawn([](QPainter &p) {
        p.setPen(QPen(QColor(40, 40, 40), 1));
        p.setBrush(QColor(90, 90, 110));
        QPolygonF body { { 2, 6 }, { 5, 6 }, { 9, 2.5 }, { 9, 13.5 }, { 5, 10 }, { 2, 10 } };
        p.drawPolygon(body);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(30, 90, 200), 1.3));
        // Angles are in sixteenths of a degree. This arc starts at -50 degrees and spans 100,
        // giving the right-facing sound waves.
        p.drawArc(QRectF(7, 5, 5, 6), -50 * 16, 100 * 16);
        p.drawArc(QRectF(7, 2.5, 8, 11), -50 * 16, 100 * 16);
    });
}

QIcon note()
{
    return drawn([](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(30, 30, 120));
        p.drawEllipse(QRectF(2, 10.5, 5, 4));
        p.drawEllipse(QRectF(9, 9, 5, 4));
        p.setPen(QPen(QColor(30, 30, 120), 1.4));
        p.drawLine(QPointF(6.5, 12.5), QPointF(6.5, 3));
        p.drawLine(QPointF(13.5, 11), QPointF(13.5, 1.5));
        p.setPen(QPen(QColor(30, 30, 120), 2.2));
        p.drawLine(QPointF(6.5, 3.5), QPointF(13.5, 2));
    });
}

QIcon webPage()
{
    return drawn([](QPainter &p) {
        p.setPen(QPen(QColor(90, 90, 90), 1));
        p.setBrush(Qt::white);
        QPolygonF sheet { { 2.5, 0.5 }, { 10.5, 0.5 }, { 13.5, 3.5 }, { 13.5, 15.5 }, { 2.5, 15.5 } };
        p.drawPolygon(sheet);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 120, 210));
        p.drawEllipse(QRectF(4, 5, 7, 7));
        p.setPen(QPen(QColor(60, 170, 80), 1.2));
        p.setBrush(Qt::NoBrush);
        // A full 360 degree arc of a narrower ellipse draws the globe's meridian.
        p.drawArc(QRectF(5.5, 5, 4, 7), 0, 360 * 16);
        p.drawLine(QPointF(4, 8.5), QPointF(11, 8.5));
    });
}

QIcon filmStrip()
{
    return drawn([](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(35, 35, 35));
        p.drawRect(QRectF(3, 0.5, 10, 15));
        p.setBrush(QColor(150, 200, 240));
        p.drawRect(QRectF(5.5, 2, 5, 5));
        p.drawRect(QRectF(5.5, 9, 5, 5));
        p.setBrush(Qt::white);
        // The loop runs with y = 1, 4, 7, 10, 13, giving five sprocket holes down each side of the
        // strip.
        for (int y = 1; y < 15; y += 3) {
            p.drawRect(QRectF(3.7, y + 0.3, 1, 1.4));
            p.drawRect(QRectF(11.3, y + 0.3, 1, 1.4));
        }
    });
}

QIcon circuit()
{
    return drawn([](QPainter &p) {
        p.setPen(QPen(QColor(20, 20, 20), 1.1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(1.5, 3.5, 13, 9));
        // a resistor on the top wire, a battery on the left one
        p.setBrush(QColor(250, 220, 120));
        p.drawRect(QRectF(5.5, 2, 5, 3));
        p.setPen(QPen(QColor(20, 20, 20), 1.6));
        p.drawLine(QPointF(0.5, 7), QPointF(2.5, 7));
        p.setPen(QPen(QColor(20, 20, 20), 1));
        p.drawLine(QPointF(0, 9), QPointF(3, 9));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(200, 40, 40));
        p.drawEllipse(QRectF(10, 10, 4.5, 4.5));
    });
}

QIcon testWord()
{
    return drawn([](QPainter &p) {
        p.setPen(QPen(QColor(160, 20, 20), 1));
        p.setBrush(QColor(255, 245, 200));
        p.drawRoundedRect(QRectF(0.5, 3.5, 15, 9), 2, 2);
        QFont font(u"Liberation Sans"_s);
        font.setPixelSize(7);
        font.setBold(true);
        p.setFont(font);
        p.setPen(QColor(160, 20, 20));
        // Centred in a 16 by 10 box, the word fits inside the rounded frame drawn at y 3.5 to
        // 12.5.
        p.drawText(QRectF(0, 3, 16, 10), Qt::AlignCenter, u"ТЕСТ"_s);
    });
}

QIcon stackedWindows()
{
    return drawn([](QPainter &p) {
        for (int i = 0; i < 2; ++i) {
            const QRectF r(1 + i * 4, 1 + i * 4, 10, 8);
            p.setPen(QPen(QColor(60, 60, 90), 1));
            p.setBrush(Qt::white);
            p.drawRect(r);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(40, 80, 170));
            p.drawRect(QRectF(r.left(), r.top(), r.width(), 2));
        }
        QPainterPath arrow;
        arrow.moveTo(4, 15);
        arrow.lineTo(9, 10);
        arrow.lineTo(7, 10);
        arrow.lineTo(11, 6.5);
        arrow.lineTo(11, 12);
        arrow.lineTo(9.5, 10.5);
        arrow.lineTo(5, 15.5);
        p.setPen(QPen(QColor(20, 110, 30), 0.8));
        p.setBrush(QColor(40, 190, 60));
        p.drawPath(arrow);
    });
}

QIcon book(bool open)
{
    return drawn([open](QPainter &p) {
        if (open) {
            p.setPen(QPen(QColor(120, 60, 10), 1));
            p.setBrush(QColor(255, 250, 225));
            p.drawPolygon(QPolygonF { { 8, 4 }, { 1, 2.5 }, { 1, 13 }, { 8, 14.5 } });
            p.drawPolygon(QPolygonF { { 8, 4 }, { 15, 2.5 }, { 15, 13 }, { 8, 14.5 } });
            p.setPen(QPen(QColor(30, 90, 200), 0.8));
            // The loop runs with y = 6, 8, 10, drawing three slanted text lines on each page.
            for (int y = 6; y <= 11; y += 2) {
                p.drawLine(QPointF(2.5, y - 0.5), QPointF(6.5, y + 0.3));
                p.drawLine(QPointF(9.5, y + 0.3), QPointF(13.5, y - 0.5));
            }
        } else {
            p.setPen(QPen(QColor(30, 50, 110), 1));
            p.setBrush(QColor(60, 100, 190));
            p.drawRoundedRect(QRectF(3, 1.5, 10, 13), 1.2, 1.2);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(245, 240, 220));
            p.drawRect(QRectF(4.5, 12.5, 8, 1.5));
            p.setBrush(QColor(250, 210, 80));
            p.drawRect(QRectF(6, 4, 5, 2));
        }
    });
}

QIcon foldArrow(bool left)
{
    return drawn([left](QPainter &p) {
        p.setPen(QPen(QColor(20, 60, 140), 1));
        p.setBrush(QColor(70, 130, 220));
        const qreal dir = left ? -1 : 1;
        for (int i = 0; i < 2; ++i) {
            // With left false, dir is 1, so the two chevrons sit at x 5.5 and 10.5 with tips at
            // 8.5 and 13.5, pointing right. With left true, dir is -1, so x is 10.5 and 5.5 and
            // the tips are at 7.5 and 2.5, pointing left.
            const qreal x = 8 + dir * (i * 5 - 2.5);
            p.drawPolygon(QPolygonF { { x + dir * 3, 8 }, { x - dir * 3, 3 }, { x - dir * 3, 13 } });
        }
    });
}

} // namespace

namespace ShellIcons {

QList<QIcon> menuImages()
{
    // The order here gives the indices the header lists, from loudspeaker at 0 to stacked windows
    // at 6.
    return { loudspeaker(), note(), webPage(), filmStrip(), circuit(), testWord(), stackedWindows() };
}

QList<QIcon> treeImages()
{
    // Index 0 is the closed book and index 1 the open one.
    return { book(false), book(true) };
}

QIcon foldLeft()
{
    // true makes dir -1, so the chevrons point left.
    return foldArrow(true);
}

QIcon foldRight()
{
    return foldArrow(false);
}

} // namespace ShellIcons
