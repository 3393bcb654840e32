#include "AppError.h"
#include "Metafile.h"

#include <QDataStream>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

struct Probe {
    QPoint at;
    QColor colour;
};
using Probes = QList<Probe>;

const QColor White(Qt::white);
const QColor Red(Qt::red);
const QColor Blue(Qt::blue);
const QColor Green(Qt::green);

// Little-endian fields, laid out as Windows writes them.
template <typename... T> QByteArray le(T... values)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    (out << ... << values);
    return bytes;
}

quint32 colorRef(const QColor &colour)
{
    return quint32(colour.red()) | quint32(colour.green()) << 8 | quint32(colour.blue()) << 16;
}

// --- WMF ---

QByteArray wmfRecord(quint16 function, const QByteArray &params = {})
{
    Q_ASSERT(params.size() % 2 == 0);
    return le(quint32(3 + params.size() / 2), function) + params;
}

QByteArray wmfWindow(QPoint origin, QSize extent)
{
    return wmfRecord(0x020B, le(qint16(origin.y()), qint16(origin.x())))
        + wmfRecord(0x020C, le(qint16(extent.height()), qint16(extent.width())));
}

// CREATEBRUSHINDIRECT (solid) and SELECTOBJECT of the new brush.
QByteArray wmfBrush(const QColor &colour, quint16 index)
{
    return wmfRecord(0x02FC, le(quint16(0), colorRef(colour), quint16(0))) + wmfRecord(0x012D, le(index));
}

// RECTANGLE and ELLIPSE keep the corners in reverse order.
QByteArray wmfShape(quint16 function, QRect r)
{
    return wmfRecord(function, le(qint16(r.bottom()), qint16(r.right()), qint16(r.top()), qint16(r.left())));
}

QByteArray wmfRectangle(QRect r)
{
    return wmfShape(0x041B, r);
}

QByteArray wmfEllipse(QRect r)
{
    return wmfShape(0x0418, r);
}

// STRETCHDIB of a 2 x 2 bitmap of one colour onto the target rectangle.
QByteArray wmfBitmap(QRect target, const QColor &colour)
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
QByteArray wmf(const QByteArray &records, QRect frame = {}, quint16 unitsPerInch = 0)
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
QByteArray placeableScheme()
{
    return wmf(wmfWindow({ 0, 0 }, { 400, 200 }) + wmfBrush(Red, 0) + wmfRectangle({ QPoint(20, 20), QPoint(380, 180) })
            + wmfBrush(Blue, 1) + wmfEllipse({ QPoint(240, 120), QPoint(360, 160) }),
        QRect(QPoint(0, 0), QPoint(400, 200)), 192);
}

// --- EMF ---

QByteArray emfRecord(quint32 type, const QByteArray &params = {})
{
    return le(type, quint32(8 + params.size())) + params;
}

QByteArray emfCorners(QRect r)
{
    return le(qint32(r.left()), qint32(r.top()), qint32(r.right()), qint32(r.bottom()));
}

QByteArray emfFilledRectangle(QRect r, const QColor &colour)
{
    return emfRecord(39, le(quint32(1), quint32(0), colorRef(colour), quint32(0))) // CREATEBRUSHINDIRECT
        + emfRecord(37, le(quint32(1))) // SELECTOBJECT
        + emfRecord(43, emfCorners(r)); // RECTANGLE
}

// Bounds in pixels, frame in hundredths of a millimetre, both with inclusive
// corners; the reference device has 96 pixels per inch.
QByteArray emf(QRect bounds, QRect frame, const QByteArray &records, quint32 recordCount)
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
const QRect EmfFrame(QPoint(0, 0), QPoint(5292, 2646));

QByteArray emfScheme()
{
    return emf(QRect(QPoint(0, 0), QPoint(199, 99)), EmfFrame,
        emfFilledRectangle({ QPoint(10, 10), QPoint(190, 90) }, Red), 3);
}

} // namespace

Q_DECLARE_METATYPE(Probes)

class TestMetafile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void rendersTheFrameAtItsSize_data();
    void rendersTheFrameAtItsSize();
    void wmfTextInCourseCodePage();
    void brokenFileThrowsNamingIt_data();
    void brokenFileThrowsNamingIt();

private:
    QString write(const QString &fileName, const QByteArray &bytes);

    QTemporaryDir m_dir;
};

void TestMetafile::initTestCase()
{
    QVERIFY(m_dir.isValid());
    if (!Metafile::wmfFontsInstalled()) {
        QFAIL("install fonts-urw-base35: libwmf draws metafile text with it");
    }
}

QString TestMetafile::write(const QString &fileName, const QByteArray &bytes)
{
    const QString path = m_dir.filePath(fileName);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        qFatal("cannot write %s", qPrintable(path));
    }
    return path;
}

void TestMetafile::rendersTheFrameAtItsSize_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("exactSize"); // otherwise only the proportions are known
    QTest::addColumn<Probes>("probes");

    QTest::addRow("placeable WMF: rectangle and ellipse")
        << u"scheme.wmf"_s << placeableScheme() << QSize(200, 100) << true
        << Probes { { { 5, 5 }, White }, { { 40, 30 }, Red }, { { 150, 70 }, Blue }, { { 195, 95 }, White } };

    // The window is stretched over the frame, whatever its units.
    QTest::addRow("placeable WMF: window twice the frame")
        << u"stretched.WMF"_s
        << wmf(wmfWindow({ 100, 50 }, { 800, 400 }) + wmfBrush(Red, 0)
                   + wmfRectangle({ QPoint(140, 90), QPoint(860, 410) }),
               QRect(QPoint(0, 0), QPoint(200, 100)), 96)
        << QSize(200, 100) << true << Probes { { { 5, 5 }, White }, { { 20, 20 }, Red }, { { 195, 95 }, White } };

    // No frame: the drawing's extent, 360 x 160 units, is the picture.
    // libwmf's SVG scales bitmaps twice unless mended.
    QTest::addRow("placeable WMF: bitmap")
        << u"photo.wmf"_s
        << wmf(wmfWindow({ 0, 0 }, { 400, 200 }) + wmfBitmap({ 100, 50, 200, 100 }, Green),
               QRect(QPoint(0, 0), QPoint(400, 200)), 192)
        << QSize(200, 100) << true
        << Probes { { { 40, 20 }, White }, { { 60, 30 }, Green }, { { 140, 70 }, Green }, { { 160, 80 }, White } };

    QTest::addRow("standard WMF") << u"plain.wmf"_s
                                  << wmf(wmfWindow({ 0, 0 }, { 400, 200 }) + wmfBrush(Red, 0)
                                         + wmfRectangle({ QPoint(20, 20), QPoint(380, 180) }))
                                  << QSize(360, 160) << false << Probes {};

    QTest::addRow("EMF: filled rectangle")
        << u"scheme.emf"_s << emfScheme() << QSize(200, 100) << true
        << Probes { { { 5, 5 }, White }, { { 100, 50 }, Red }, { { 195, 95 }, White } };

    // The content's bounds are smaller than the frame: the margins stay.
    QTest::addRow("EMF: frame larger than the drawn part")
        << u"margins.emf"_s
        << emf(QRect(QPoint(50, 25), QPoint(150, 75)), EmfFrame,
               emfFilledRectangle({ QPoint(50, 25), QPoint(150, 75) }, Red), 3)
        << QSize(200, 100) << true
        << Probes { { { 20, 20 }, White }, { { 60, 30 }, Red }, { { 140, 70 }, Red }, { { 180, 80 }, White } };

    QTest::addRow("EMF content under a .wmf name")
        << u"really-emf.wmf"_s << emfScheme() << QSize(200, 100) << true << Probes { { { 100, 50 }, Red } };

    QTest::addRow("huge frame is scaled down")
        << u"huge.wmf"_s
        << wmf(wmfWindow({ 0, 0 }, { 20000, 10000 }) + wmfBrush(Red, 0)
                   + wmfRectangle({ QPoint(1000, 1000), QPoint(19000, 9000) }),
               QRect(QPoint(0, 0), QPoint(20000, 10000)), 96)
        << QSize(4096, 2048) << true
        << Probes { { { 100, 100 }, White }, { { 2048, 1024 }, Red }, { { 4000, 2000 }, White } };
}

void TestMetafile::rendersTheFrameAtItsSize()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    QFETCH(bool, exactSize);
    QFETCH(Probes, probes);

    const QImage image = Metafile::render(write(fileName, bytes));

    if (exactSize) {
        QCOMPARE(image.size(), size);
    } else {
        QVERIFY2(qAbs(double(image.width()) / image.height() - double(size.width()) / size.height()) < 0.05,
            qPrintable(u"%1 x %2"_s.arg(image.width()).arg(image.height())));
        QCOMPARE(image.pixelColor(image.width() / 2, image.height() / 2), Red);
    }
    for (const Probe &probe : probes) {
        QCOMPARE(image.pixelColor(probe.at), probe.colour);
    }
}

// Office drawings carry Russian labels in the Windows code page; markup
// characters in a label must not spoil the picture.
void TestMetafile::wmfTextInCourseCodePage()
{
    const QByteArray label = QStringEncoder("windows-1251")(u"Схема <R1 & R2>"_s);
    QByteArray textOut = le(qint16(label.size())) + label;
    if (textOut.size() % 2) {
        textOut += '\0';
    }
    textOut += le(qint16(60), qint16(10)); // y, x
    // CREATEFONTINDIRECT: 40 units high, Russian character set, "Arial".
    const QByteArray font = le(qint16(-40), qint16(0), qint16(0), qint16(0), qint16(400), quint8(0), quint8(0),
                                quint8(0), quint8(204), quint8(0), quint8(0), quint8(0), quint8(0))
        + QByteArray("Arial\0", 6);
    const QByteArray bytes = wmf(wmfWindow({ 0, 0 }, { 400, 100 }) + wmfRecord(0x02FB, font)
            + wmfRecord(0x012D, le(quint16(0))) + wmfRecord(0x0521, textOut),
        QRect(QPoint(0, 0), QPoint(400, 100)), 96);

    const QImage image = Metafile::render(write(u"label.wmf"_s, bytes));

    QCOMPARE(image.size(), QSize(400, 100));
    int inked = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            inked += qGray(image.pixel(x, y)) < 128;
        }
    }
    QVERIFY2(inked > 100, qPrintable(QString::number(inked)));
}

void TestMetafile::brokenFileThrowsNamingIt_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("bytes"); // null: the file is not there

    QByteArray noise(1000, '\0');
    quint32 state = 12345;
    for (char &byte : noise) {
        state = state * 1103515245 + 12345;
        byte = char(state >> 16);
    }
    QTest::addRow("random bytes") << u"noise.wmf"_s << noise;
    QTest::addRow("empty file") << u"empty.emf"_s << QByteArray("");
    QTest::addRow("missing file") << u"absent.wmf"_s << QByteArray();

    const QByteArray scheme = placeableScheme();
    QTest::addRow("WMF cut inside the header") << u"cut-header.wmf"_s << scheme.left(30);
    QTest::addRow("WMF cut inside a record") << u"cut-record.wmf"_s << scheme.left(scheme.size() - 10);
    QByteArray zeroRecord = scheme;
    zeroRecord.replace(40, 4, le(quint32(0))); // first record claims no length
    QTest::addRow("WMF record of no length") << u"zero-record.wmf"_s << zeroRecord;
    QByteArray noUnits = scheme;
    noUnits.replace(14, 2, le(quint16(0)));
    QTest::addRow("placeable WMF without units per inch") << u"no-units.wmf"_s << noUnits;

    const QByteArray emfBytes = emfScheme();
    QTest::addRow("EMF cut inside the header") << u"cut-header.emf"_s << emfBytes.left(60);
    QTest::addRow("EMF cut after the header") << u"cut-body.emf"_s << emfBytes.left(100);
    QByteArray overlong = emfBytes;
    overlong.replace(88 + 4, 4, le(quint32(4000))); // first record after the header
    QTest::addRow("EMF record running past the end") << u"overlong.emf"_s << overlong;
}

void TestMetafile::brokenFileThrowsNamingIt()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, bytes);
    const QString path = bytes.isNull() ? m_dir.filePath(fileName) : write(fileName, bytes);

    try {
        Metafile::render(path);
        QFAIL("the broken file was drawn");
    } catch (const AppError &error) {
        QVERIFY2(error.message().contains(fileName), qPrintable(error.message()));
    }
}

QTEST_MAIN(TestMetafile)
#include "tst_metafile.moc"
