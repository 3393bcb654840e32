/*
 * Tests Metafile::render on WMF and EMF bytes that the fixture helpers build in memory and write
 * saves into one temporary folder. One data-driven case checks the image size, or only its
 * proportions, and the colours at probe points. Another requires a Cyrillic label in a Windows
 * code page to leave ink. A third feeds broken or missing files and requires an AppError that
 * names the file. The last makes the drawing never end and requires render to give up within ten
 * seconds while Heartbeat keeps ticking.
 */
#include "AppError.h"
#include "Heartbeat.h"
#include "Metafile.h"
#include "shell/MetafileFixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace MetafileFixture;

namespace {

// A pixel position in the rendered image and the colour it must have there.
struct Probe {
    QPoint at;
    QColor colour;
};
using Probes = QList<Probe>;

} // namespace

// Registers the list type so QTest can carry it as a data column.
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
    void endlessDrawingIsEnded();

private:
    QString write(const QString &fileName, const QByteArray &bytes);

    QTemporaryDir m_dir;
};

void TestMetafile::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Checked once before any case, so a machine without the fonts fails here with the package to
    // install rather than later in the text case.
    if (!Metafile::wmfFontsInstalled()) {
        QFAIL("install fonts-urw-base35: libwmf draws metafile text with it");
    }
}

QString TestMetafile::write(const QString &fileName, const QByteArray &bytes)
{
    const QString path = m_dir.filePath(fileName);
    QFile file(path);
    // A short write aborts the run, since a truncated file would be read as one of the broken-file
    // cases and pass or fail for the wrong reason.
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

    // The placeable header's frame, 200 x 100 here, gives the exact image size. In the next row
    // the window, origin 100,50 with extent 800 x 400, is mapped onto that frame at a quarter
    // scale, so its rectangle from 140,90 to 860,410 lands at 10,10 to 190,90: red at 20,20, white
    // at 5,5 and 195,95.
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

    // Without a placeable header there is no frame, so exactSize is false: the 360 x 160 extent
    // only fixes the ratio 2.25. In the row before, the 400 x 200 unit window becomes 200 x 100
    // pixels, half scale, so the probes expect the bitmap's 100,50,200,100 units as green from
    // 50,25 to 150,75.
    QTest::addRow("standard WMF") << u"plain.wmf"_s
                                  << wmf(wmfWindow({ 0, 0 }, { 400, 200 }) + wmfBrush(Red, 0)
                                         + wmfRectangle({ QPoint(20, 20), QPoint(380, 180) }))
                                  << QSize(360, 160) << false << Probes {};

    // In the row after this one the drawn bounds, 50,25 to 150,75, are half the frame each way,
    // and the probes at 20,20 and 180,80 must stay white, so the image keeps the frame's margins
    // instead of being cropped to the content.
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

    // The format must come from the bytes, not the extension: EMF bytes under a .wmf name still
    // draw red at the centre.
    QTest::addRow("EMF content under a .wmf name")
        << u"really-emf.wmf"_s << emfScheme() << QSize(200, 100) << true << Probes { { { 100, 50 }, Red } };

    // The 20000 x 10000 frame comes down to 4096 x 2048, keeping 2:1; the scale 4096 / 20000 =
    // 0.2048 puts the rectangle's 1000..19000 at about 205..3891, so 100 is white, 2048 red and
    // 4000 white.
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
        // Ratios must agree within 0.05; for the standard WMF row 360 / 160 = 2.25, so 2.20 to
        // 2.30 passes. The failure text shows the actual size.
        QVERIFY2(qAbs(double(image.width()) / image.height() - double(size.width()) / size.height()) < 0.05,
            qPrintable(u"%1 x %2"_s.arg(image.width()).arg(image.height())));
        // Only the centre is probed, since pixel positions are unknown when the size is not.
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
    // The label becomes windows-1251 bytes before it goes into the record, so render has to read
    // that code page, and the <, & and > must not break the picture.
    const QByteArray label = QStringEncoder("windows-1251")(u"Схема <R1 & R2>"_s);
    // The text record starts with the string's byte count, then the bytes themselves.
    QByteArray textOut = le(qint16(label.size())) + label;
    // An odd-length string gets one zero byte, so the coordinates after it start on a two-byte
    // boundary.
    if (textOut.size() % 2) {
        textOut += '\0';
    }
    textOut += le(qint16(60), qint16(10)); // y, x
    // CREATEFONTINDIRECT: 40 units high, Russian character set, "Arial".
    const QByteArray font = le(qint16(-40), qint16(0), qint16(0), qint16(0), qint16(400), quint8(0), quint8(0),
                                quint8(0), quint8(204), quint8(0), quint8(0), quint8(0), quint8(0))
        + QByteArray("Arial\0", 6);
    // The font record comes before the text record, so the text at x 10, y 60 is drawn with that
    // 40-unit font in a 400 x 100 frame.
    const QByteArray bytes = wmf(wmfWindow({ 0, 0 }, { 400, 100 }) + wmfRecord(0x02FB, font)
            + wmfRecord(0x012D, le(quint16(0))) + wmfRecord(0x0521, textOut),
        QRect(QPoint(0, 0), QPoint(400, 100)), 96);

    const QImage image = Metafile::render(write(u"label.wmf"_s, bytes));

    QCOMPARE(image.size(), QSize(400, 100));
    // A pixel with grey below 128 counts as ink; more than 100 of them means the label was drawn,
    // not dropped.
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

    // 1000 pseudo-random bytes from a fixed seed, the same on every run, each taken from bits
    // 16..23 of the state.
    QByteArray noise(1000, '\0');
    quint32 state = 12345;
    for (char &byte : noise) {
        state = state * 1103515245 + 12345;
        byte = char(state >> 16);
    }
    QTest::addRow("random bytes") << u"noise.wmf"_s << noise;
    // An empty but non-null array, so write creates a zero-byte file; the null array in the next
    // row means no file is written at all.
    QTest::addRow("empty file") << u"empty.emf"_s << QByteArray("");
    QTest::addRow("missing file") << u"absent.wmf"_s << QByteArray();

    const QByteArray scheme = placeableScheme();
    // Each WMF row cuts or patches one copy of the valid scheme, so every row breaks just one
    // thing.
    QTest::addRow("WMF cut inside the header") << u"cut-header.wmf"_s << scheme.left(30);
    QTest::addRow("WMF cut inside a record") << u"cut-record.wmf"_s << scheme.left(scheme.size() - 10);
    QByteArray zeroRecord = scheme;
    zeroRecord.replace(40, 4, le(quint32(0))); // first record claims no length
    QTest::addRow("WMF record of no length") << u"zero-record.wmf"_s << zeroRecord;
    QByteArray noUnits = scheme;
    noUnits.replace(14, 2, le(quint16(0)));
    QTest::addRow("placeable WMF without units per inch") << u"no-units.wmf"_s << noUnits;

    const QByteArray emfBytes = emfScheme();
    // The EMF rows do the same to emfScheme: cut at 60 or 100 bytes, or the first record after the
    // 88-byte header claims 4000 bytes.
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
    // Null bytes mark the missing-file row: only its path is made and nothing is written.
    const QString path = bytes.isNull() ? m_dir.filePath(fileName) : write(fileName, bytes);

    try {
        Metafile::render(path);
        // Reached only if render returns an image for the broken file.
        QFAIL("the broken file was drawn");
    } catch (const AppError &error) {
        // The message must contain the file name; it is printed when the check fails.
        QVERIFY2(error.message().contains(fileName), qPrintable(error.message()));
    }
}

// A bitmap header that claims to be 2 bytes long sends the converter into an
// endless loop. It runs in a child that is ended; the window's event loop
// goes on meanwhile, and the user gets the usual message.
void TestMetafile::endlessDrawingIsEnded()
{
    QByteArray bitmap = wmfBitmap({ 100, 50, 200, 100 }, Green);
    // STRETCHDIB: six bytes of record header and 22 of parameters before the bitmap header.
    bitmap.replace(28, 4, le(quint32(2)));
    const QString path = write(
        u"endless.wmf"_s, wmf(wmfWindow({ 0, 0 }, { 400, 200 }) + bitmap, QRect(QPoint(0, 0), QPoint(400, 200)), 192));

    // Made before render, so its ticks cover the time render runs; more than 10 shows the event
    // loop was served meanwhile.
    const Heartbeat heartbeat;
    QElapsedTimer clock;
    clock.start();
    QString message;
    try {
        Metafile::render(path);
    } catch (const AppError &error) {
        message = error.message();
    }
    // Ten seconds bounds the whole call, so the endless child must be ended well before that.
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    // The exact text the user sees, with the file name first.
    QCOMPARE(message, u"endless.wmf: the metafile cannot be drawn"_s);
    QVERIFY(heartbeat.ticks() > 10);
}

QTEST_MAIN(TestMetafile)
#include "tst_metafile.moc"
