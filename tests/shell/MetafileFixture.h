#pragma once

// Windows metafiles written byte by byte, as Windows lays them out, so that
// tests and benchmarks know every record of the drawings they render.

#include <QByteArray>
#include <QColor>
#include <QDataStream>
#include <QIODevice>
#include <QPoint>
#include <QSize>
#include <QRect>
#include <QtEndian>

#include <algorithm>

namespace MetafileFixture {

inline const QColor White(Qt::white);
inline const QColor Red(Qt::red);
inline const QColor Blue(Qt::blue);
inline const QColor Green(Qt::green);

// Little-endian fields, laid out as Windows writes them.
template <typename... T> inline QByteArray le(T... values)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    (out << ... << values);
    return bytes;
}

inline quint32 colorRef(const QColor &colour)
{
    return quint32(colour.red()) | quint32(colour.green()) << 8 | quint32(colour.blue()) << 16;
}

inline QByteArray wmfRecord(quint16 function, const QByteArray &params = {})
{
    Q_ASSERT(params.size() % 2 == 0);
    return le(quint32(3 + params.size() / 2), function) + params;
}

inline QByteArray wmfWindow(QPoint origin, QSize extent)
{
    return wmfRecord(0x020B, le(qint16(origin.y()), qint16(origin.x())))
        + wmfRecord(0x020C, le(qint16(extent.height()), qint16(extent.width())));
}

// CREATEBRUSHINDIRECT (solid) and SELECTOBJECT of the new brush.
inline QByteArray wmfBrush(const QColor &colour, quint16 index)
{
    return wmfRecord(0x02FC, le(quint16(0), colorRef(colour), quint16(0))) + wmfRecord(0x012D, le(index));
}

// RECTANGLE and ELLIPSE keep the corners in reverse order.
inline QByteArray wmfShape(quint16 function, QRect r)
{
    return wmfRecord(function, le(qint16(r.bottom()), qint16(r.right()), qint16(r.top()), qint16(r.left())));
}

inline QByteArray wmfRectangle(QRect r)
{
    return wmfShape(0x041B, r);
}

inline QByteArray wmfEllipse(QRect r)
{
    return wmfShape(0x0418, r);
}

// STRETCHDIB of a 2 x 2 bitmap of one colour onto the target rectangle.
inline QByteArray wmfBitmap(QRect target, const QColor &colour)
{
    const QByteArray pixel = le(quint8(colour.blue()), quint8(colour.green()), quint8(colour.red()));
    const QByteArray row = pixel + pixel + QByteArray(2, '\0'); // rows are padded to four bytes
    const QByteArray dib = le(quint32(40), qint32(2), qint32(2), quint16(1), quint16(24), quint32(0),
                               quint32(2 * row.size()), qint32(0), qint32(0), quint32(0), quint32(0))
        + row + row;
    return wmfRecord(0x0F43,
        le(quint32(0x00CC0020), quint16(0), qint16(2), qint16(2), qint16(0), qint16(0), qint16(target.height()),
            qint16(target.width()), qint16(target.top()), qint16(target.left()))
            + dib);
}

// A standard metafile; with a frame (logical units) it gets the placeable header in front.
inline QByteArray wmf(const QByteArray &records, QRect frame = {}, quint16 unitsPerInch = 0)
{
    const QByteArray body = records + wmfRecord(0x0000);
    quint32 largest = 0; // in words, as the header tells it
    for (qsizetype pos = 0; pos < body.size();) {
        const quint32 words = qFromLittleEndian<quint32>(body.constData() + pos);
        largest = std::max(largest, words);
        pos += 2 * words;
    }
    const QByteArray header
        = le(quint16(1), quint16(9), quint16(0x0300), quint32((18 + body.size()) / 2), quint16(4), largest, quint16(0));
    if (frame.isNull()) {
        return header + body;
    }
    QByteArray placeable = le(quint32(0x9AC6CDD7), quint16(0), qint16(frame.left()), qint16(frame.top()),
        qint16(frame.right()), qint16(frame.bottom()), unitsPerInch, quint32(0));
    quint16 checksum = 0;
    for (qsizetype i = 0; i < placeable.size(); i += 2) {
        checksum ^= qFromLittleEndian<quint16>(placeable.constData() + i);
    }
    return placeable + le(checksum) + header + body;
}

// 200 x 100 pixels at 192 units per inch: a red rectangle 10 pixels inside the
// edges and a blue ellipse in its lower right part.
inline QByteArray placeableScheme()
{
    return wmf(wmfWindow({ 0, 0 }, { 400, 200 }) + wmfBrush(Red, 0) + wmfRectangle({ QPoint(20, 20), QPoint(380, 180) })
            + wmfBrush(Blue, 1) + wmfEllipse({ QPoint(240, 120), QPoint(360, 160) }),
        QRect(QPoint(0, 0), QPoint(400, 200)), 192);
}

// --- EMF ---

inline QByteArray emfRecord(quint32 type, const QByteArray &params = {})
{
    return le(type, quint32(8 + params.size())) + params;
}

inline QByteArray emfCorners(QRect r)
{
    return le(qint32(r.left()), qint32(r.top()), qint32(r.right()), qint32(r.bottom()));
}

inline QByteArray emfFilledRectangle(QRect r, const QColor &colour)
{
    return emfRecord(39, le(quint32(1), quint32(0), colorRef(colour), quint32(0))) // CREATEBRUSHINDIRECT
        + emfRecord(37, le(quint32(1))) // SELECTOBJECT
        + emfRecord(43, emfCorners(r)); // RECTANGLE
}

// Bounds in pixels, frame in hundredths of a millimetre, both with inclusive
// corners; the reference device has 96 pixels per inch.
inline QByteArray emf(QRect bounds, QRect frame, const QByteArray &records, quint32 recordCount)
{
    const QByteArray body = records + emfRecord(14, le(quint32(0), quint32(16), quint32(20)));
    const QByteArray header = emfRecord(1,
        emfCorners(bounds) + emfCorners(frame)
            + le(quint32(0x464D4520), quint32(0x10000), quint32(88 + body.size()), recordCount + 2, quint16(2),
                quint16(0), quint32(0), quint32(0), quint32(0), qint32(1920), qint32(960), qint32(508), qint32(254)));
    Q_ASSERT(header.size() == 88);
    return header + body;
}

// 200 x 100 pixels (5292 hundredths of a millimetre at 96 pixels per inch).
inline const QRect EmfFrame(QPoint(0, 0), QPoint(5292, 2646));

inline QByteArray emfScheme()
{
    return emf(QRect(QPoint(0, 0), QPoint(199, 99)), EmfFrame,
        emfFilledRectangle({ QPoint(10, 10), QPoint(190, 90) }, Red), 3);
}

} // namespace MetafileFixture
