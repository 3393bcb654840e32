#include "SignInArt.h"

#include "CourseSettings.h"

#include <QBitmap>
#include <QDir>
#include <QImageReader>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

using namespace Qt::StringLiterals;

namespace {

// The window's own texts: they must read exactly so.
const QString groupPrompt = u"Введите учебную группу"_s;
const QString namePrompt = u"Введите ФИО"_s;
const QString buttonLabel = u"Вход"_s;
const QString materialKind = u"Электронный учебник"_s;

// Where things go, in picture pixels.
const QRectF sheetRect(75, 1, 583, 384);
const QRectF subtitleRect(75, 5, 583, 29);
const QRectF titleRect(2, 78, 700, 57);
const QRectF audienceRect(75, 165, 583, 12);
const QRectF groupPromptRect(109, 212, 199, 14);
const QRectF namePromptRect(112, 249, 107, 13);
const QRectF creditsRect(112, 285, 279, 44);
const QRectF buttonRect(439, 282, 147, 44);
const QRectF placeRect(246, 344, 240, 12);

const QColor paper(255, 255, 128);
const QColor paperShade(232, 214, 96);
const QColor paperDeep(196, 160, 64);
const QColor paperEdge(150, 108, 40);
const QColor ink(0, 0, 128);
const QColor promptBlue(0, 0, 255);
const QColor titleOrange(255, 128, 64);

QFont font(const QString &family, qreal pixels, bool bold = false, bool italic = false)
{
    QFont f(family);
    f.setPixelSize(qMax(1, qRound(pixels)));
    f.setBold(bold);
    f.setItalic(italic);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

// The largest size of the font whose inked outline fits the box.
QFont fitFont(const QString &text, QFont f, const QRectF &box)
{
    for (int px = 60; px > 6; --px) {
        f.setPixelSize(px);
        const QRectF ink = QFontMetricsF(f).tightBoundingRect(text);
        if (ink.width() <= box.width() + 0.5 && ink.height() <= box.height() + 0.5) {
            break;
        }
    }
    return f;
}

// Draws text so that its inked outline sits in the box: centred across or
// flush left, and centred top to bottom.
void drawInBox(QPainter &p, const QString &text, const QFont &f, const QRectF &box, bool centred)
{
    const QRectF ink = QFontMetricsF(f).tightBoundingRect(text);
    const qreal x = centred ? box.center().x() - ink.width() / 2 - ink.left() : box.left() - ink.left();
    const qreal y = box.center().y() - ink.height() / 2 - ink.top();
    p.setFont(f);
    p.drawText(QPointF(x, y), text);
}

// The sheet's outline: straight top and bottom, gently waving sides, and the
// two corners that are rolled up cut away (the rolls are drawn over them).
QPainterPath sheetPath()
{
    const qreal l = sheetRect.left() + 4, r = sheetRect.right() - 4;
    const qreal t = sheetRect.top() + 1, b = sheetRect.bottom() - 1;
    QPainterPath path(QPointF(l + 12, t));
    path.lineTo(r - 40, t);
    path.lineTo(r - 10, t + 30);
    path.cubicTo(r + 4, t + 110, r - 6, t + 240, r + 2, b - 4);
    path.quadTo(r, b, r - 12, b);
    path.lineTo(l + 40, b);
    path.lineTo(l + 10, b - 30);
    path.cubicTo(l - 4, b - 110, l + 6, t + 140, l - 2, t + 6);
    path.quadTo(l, t, l + 12, t);
    return path;
}

// A roll of paper lying along an edge: a tube from `from` to `to` (its centre
// line), thin where the curl begins and full where the corner is rolled up,
// with the spiral of the rolled sheet showing at the full end.
void drawRoll(QPainter &p, const QPainterPath &sheet, QPointF from, QPointF to, qreal radius, bool endAtRight)
{
    const qreal thin = radius * 0.35;
    const qreal dir = endAtRight ? 1 : -1;

    QPainterPath tube;
    tube.moveTo(from.x(), from.y() - thin);
    tube.cubicTo(QPointF((from.x() * 2 + to.x()) / 3, from.y() - radius * 0.9),
        QPointF((from.x() + to.x() * 2) / 3, to.y() - radius), QPointF(to.x(), to.y() - radius));
    tube.lineTo(to.x(), to.y() + radius);
    tube.cubicTo(QPointF((from.x() + to.x() * 2) / 3, to.y() + radius),
        QPointF((from.x() * 2 + to.x()) / 3, from.y() + radius * 0.9), QPointF(from.x(), from.y() + thin));
    tube.arcTo(QRectF(from.x() - thin * 0.6, from.y() - thin, thin * 1.2, thin * 2), endAtRight ? 270 : -90,
        endAtRight ? -180 : 180);
    tube.closeSubpath();

    // Soft shadow on the sheet below the tube (on the sheet only, never on the field).
    p.save();
    p.setClipPath(sheet);
    p.translate(0, radius * 0.35);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(140, 110, 30, 60));
    p.drawPath(tube);
    p.restore();

    QLinearGradient shade(0, to.y() - radius, 0, to.y() + radius);
    shade.setColorAt(0.0, paperShade);
    shade.setColorAt(0.28, QColor(255, 255, 205));
    shade.setColorAt(0.55, paper);
    shade.setColorAt(1.0, paperDeep);
    p.setBrush(shade);
    p.setPen(QPen(paperEdge, 1.2));
    p.drawPath(tube);

    // The end of the roll: an ellipse with the sheet wound inside it.
    const QRectF end(to.x() - radius * 0.45, to.y() - radius, radius * 0.9, radius * 2);
    QRadialGradient inside(end.center(), radius);
    inside.setColorAt(0.0, paperDeep);
    inside.setColorAt(1.0, paperShade);
    p.setBrush(inside);
    p.drawEllipse(end);

    QPainterPath spiral;
    const int turns = 3;
    const int steps = 90 * turns;
    for (int i = 0; i <= steps; ++i) {
        const qreal a = i * (2 * M_PI * turns) / steps;
        const qreal k = 0.12 + 0.86 * i / steps;
        const QPointF pt(end.center().x() + dir * std::cos(a) * end.width() / 2 * k,
            end.center().y() - std::sin(a) * end.height() / 2 * k);
        if (i == 0) {
            spiral.moveTo(pt);
        } else {
            spiral.lineTo(pt);
        }
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(paperEdge, 1.1));
    p.drawPath(spiral);
}

void drawSheet(QPainter &p)
{
    const QPainterPath sheet = sheetPath();

    // No drop shadow: over the keyed-out field it would only show as a
    // reddish rim around the window.
    p.setBrush(paper);
    p.setPen(QPen(paperEdge, 1.4));
    p.drawPath(sheet);

    // Age: darker towards the edges, the middle left at the paper's own colour.
    p.save();
    p.setClipPath(sheet);
    p.setPen(Qt::NoPen);
    QRadialGradient age(sheetRect.center(), sheetRect.width() * 0.62);
    age.setColorAt(0.0, QColor(255, 255, 128, 0));
    age.setColorAt(0.7, QColor(255, 255, 128, 0));
    age.setColorAt(1.0, QColor(214, 178, 70, 110));
    p.setTransform(QTransform()
                       .translate(sheetRect.center().x(), sheetRect.center().y())
                       .scale(1.0, sheetRect.height() / sheetRect.width())
                       .translate(-sheetRect.center().x(), -sheetRect.center().y()));
    p.setBrush(age);
    p.drawRect(QRectF(0, -400, 712, 1200));
    p.restore();

    // Rolled corners: the upper right curls towards the right edge, the
    // lower left towards the left edge.
    drawRoll(p, sheet, QPointF(518, 14), QPointF(644, 21), 19, true);
    drawRoll(p, sheet, QPointF(250, 372), QPointF(89, 365), 19, false);
}

void drawTitle(QPainter &p, const QString &courseTitle)
{
    if (courseTitle.trimmed().isEmpty()) {
        return;
    }
    // Built as a path and fitted to the title's band: a long title is pressed
    // together to reach across the whole picture, past the sheet on both
    // sides; a short one keeps its letters' shape and stands in the middle.
    const QFont f = font(u"Liberation Sans"_s, 100, true);
    QPainterPath letters;
    letters.addText(0, 0, f, courseTitle.toUpper());
    const QRectF from = letters.boundingRect();
    const qreal outline = 6; // the blue stroke's full width
    const QRectF band = titleRect.adjusted(outline / 2, outline / 2, -outline / 2, -outline / 2);
    const qreal sy = band.height() / from.height();
    const qreal sx = qMin(sy * 1.15, band.width() / from.width());
    const qreal left = band.center().x() - from.width() * sx / 2;
    QTransform fit;
    fit.translate(left, band.top());
    fit.scale(sx, sy);
    fit.translate(-from.left(), -from.top());
    const QPainterPath title = fit.map(letters);

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0, 0, 160), outline, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(title);
    p.setPen(QPen(Qt::white, outline / 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(title);
    QLinearGradient fill(0, titleRect.top(), 0, titleRect.bottom());
    fill.setColorAt(0.0, QColor(255, 168, 110));
    fill.setColorAt(0.45, titleOrange);
    fill.setColorAt(1.0, QColor(230, 100, 40));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(title);
}

void drawTexts(QPainter &p, const SignInArt::Texts &texts)
{
    // The kind of material, blue on a light shadow.
    if (!texts.kind.isEmpty()) {
        const QFont sub
            = fitFont(texts.kind, font(u"Liberation Serif"_s, 30, true, true), subtitleRect.adjusted(0, 0, 0, -2));
        p.setPen(QColor(190, 190, 150));
        drawInBox(p, texts.kind, sub, subtitleRect.translated(2, 2).adjusted(0, 0, 0, -2), true);
        p.setPen(QColor(0, 0, 200));
        drawInBox(p, texts.kind, sub, subtitleRect.adjusted(0, 0, 0, -2), true);
    }

    // A thin rule between the title and the rest.
    p.setPen(QPen(QColor(176, 140, 60), 1));
    p.drawLine(QPointF(190, 151.5), QPointF(522, 151.5));
    p.setBrush(QColor(176, 140, 60));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(356, 151.5), 2.5, 2.5);

    p.setPen(ink);
    if (!texts.audience.isEmpty()) {
        drawInBox(p, texts.audience,
            fitFont(texts.audience, font(u"Liberation Serif"_s, 18, false, true), audienceRect), audienceRect, true);
    }

    p.setPen(promptBlue);
    drawInBox(p, groupPrompt, fitFont(groupPrompt, font(u"Liberation Sans"_s, 18, true), groupPromptRect),
        groupPromptRect, false);
    drawInBox(p, namePrompt, fitFont(namePrompt, font(u"Liberation Sans"_s, 18, true), namePromptRect), namePromptRect,
        false);

    // Credits: up to three lines, a heading among them set apart.
    const QStringList credits = texts.credits.mid(0, 3);
    const qreal line = creditsRect.height() / 3;
    for (qsizetype i = 0; i < credits.size(); ++i) {
        const QRectF box(creditsRect.left(), creditsRect.top() + line * i, creditsRect.width(), line - 1);
        const QString &text = credits.at(i);
        if (i == 0 && text.endsWith(u':')) {
            p.setPen(QColor(120, 60, 0));
            drawInBox(p, text, fitFont(text, font(u"Liberation Serif"_s, 16, true, true), box.adjusted(0, 0, 0, -1)),
                box, false);
        } else {
            p.setPen(ink);
            drawInBox(p, text, fitFont(text, font(u"Liberation Sans"_s, 12), box), box, false);
        }
    }

    if (!texts.place.isEmpty()) {
        p.setPen(QColor(90, 60, 20));
        drawInBox(p, texts.place, fitFont(texts.place, font(u"Liberation Sans"_s, 12), placeRect), placeRect, true);
    }
}

void drawButton(QPainter &p)
{
    const QRectF outer = buttonRect.adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 100, 40, 70));
    p.drawRoundedRect(outer.translated(2, 3), 9, 9);

    QLinearGradient face(0, outer.top(), 0, outer.bottom());
    face.setColorAt(0.0, QColor(250, 250, 250));
    face.setColorAt(0.5, QColor(216, 216, 216));
    face.setColorAt(1.0, QColor(176, 176, 176));
    p.setBrush(face);
    p.setPen(QPen(Qt::black, 1.2));
    p.drawRoundedRect(outer, 9, 9);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(128, 128, 128), 2));
    p.drawRoundedRect(outer.adjusted(3, 3, -3, -3), 7, 7);
    p.setPen(QPen(QColor(255, 255, 255, 200), 1));
    p.drawLine(QPointF(outer.left() + 10, outer.top() + 6.5), QPointF(outer.right() - 10, outer.top() + 6.5));

    const QFont label = font(u"Liberation Sans"_s, 22, true);
    p.setPen(QColor(255, 255, 255, 220));
    drawInBox(p, buttonLabel, label, outer.translated(1, 1), true);
    p.setPen(ink);
    drawInBox(p, buttonLabel, label, outer, true);
}

} // namespace

namespace SignInArt {

QImage render(const Texts &texts)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(keyColour);
    QPainter p(&image);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    drawSheet(p);
    drawTexts(p, texts);
    drawButton(p);
    drawTitle(p, texts.title);
    return image;
}

Texts courseTexts(const QString &courseDir)
{
    Texts texts { materialKind, QDir(courseDir).dirName(), {}, {}, {} };
    const std::optional<CourseSettings::Course> course = CourseSettings(courseDir).course();
    if (!course) {
        return texts;
    }
    if (!course->title.isEmpty()) {
        texts.title = course->title;
    }
    texts.audience = course->subtitle;
    texts.credits = course->creditsLines();
    texts.place = course->place;
    return texts;
}

QImage forCourse(const QString &courseDir)
{
    const std::optional<CourseSettings::Course> course = CourseSettings(courseDir).course();
    if (course && !course->picture.isEmpty()) {
        const QString path = QDir(courseDir).filePath(course->picture);
        QImageReader reader(path);
        reader.setDecideFormatFromContent(true);
        const QByteArray format = reader.format();
        // The size is checked before anything is decoded: a course file is not trusted.
        if ((format == "png" || format == "bmp") && reader.size() == QSize(width, height)) {
            QImage picture = reader.read();
            if (!picture.isNull() && picture.size() == QSize(width, height)) {
                return picture.convertToFormat(QImage::Format_RGB32);
            }
        }
        qWarning("Korvent: the sign-in picture \"%s\" is not a %dx%d PNG or BMP; drawing one instead",
            qUtf8Printable(path), width, height);
    }
    return render(courseTexts(courseDir));
}

QRegion visibleRegion(const QImage &picture)
{
    QImage mask = picture.createMaskFromColor(keyColour, Qt::MaskOutColor);
    // Bits set for the pixels to keep; say outright that set means black
    // (the bitmap's "drawn" colour), as a bare mono image leaves it open.
    mask.setColorTable({ qRgb(255, 255, 255), qRgb(0, 0, 0) });
    return QRegion(QBitmap::fromImage(mask));
}

} // namespace SignInArt
