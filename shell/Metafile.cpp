#include "Metafile.h"

#include "AppError.h"
#include "ChildProcess.h"
#include "SystemReason.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPainter>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QSvgRenderer>
#include <QtEndian>

#include <emf2svg.h>
#include <libwmf/api.h>
#include <libwmf/svg.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>

using namespace Qt::StringLiterals;

using Metafile::Drawing;

namespace {

Q_LOGGING_CATEGORY(lcMetafile, "korvent.metafile")

// Drawings are measured as on an ordinary screen. A frame larger than
// MaxSide is scaled down: a damaged header must not ask for gigabytes of pixels.
constexpr double ScreenDpi = 96.0;
constexpr double PointsPerInch = 72.0;
constexpr double HundredthsOfMmPerInch = 2540.0;
constexpr int MaxSide = 4096;

// The converter's child: a normal drawing takes a few milliseconds; a
// damaged one is given up after this, or when it asks for this much memory.
constexpr std::chrono::milliseconds ChildLimit { 8000 };
constexpr qint64 ChildMemory = qint64(1536) << 20;

constexpr quint32 PlaceableKey = 0x9AC6CDD7;
constexpr qsizetype PlaceableHeaderSize = 22;
constexpr qsizetype WmfHeaderSize = 18;
constexpr quint16 WmfEof = 0x0000;
constexpr quint16 WmfSetWindowExt = 0x020C;

constexpr quint32 EmrHeader = 1;
constexpr quint32 EmrEof = 14;
constexpr quint32 EmfSignature = 0x464D4520; // " EMF"
constexpr qsizetype EmfHeaderSize = 88;

enum class Format { Unknown, Wmf, Emf };

[[noreturn]] void fail(const QString &name, const QString &why)
{
    throw AppError(u"%1: %2"_s.arg(name, why));
}

[[noreturn]] void damaged(const QString &name)
{
    fail(name, u"the metafile is damaged"_s);
}

[[noreturn]] void undrawable(const QString &name)
{
    fail(name, u"the metafile cannot be drawn"_s);
}

// Callers check that the bytes are there.
template <typename T> T le(const QByteArray &data, qsizetype offset)
{
    return qFromLittleEndian<T>(data.constData() + offset);
}

Format detect(const QByteArray &data)
{
    if (data.size() >= 44 && le<quint32>(data, 0) == EmrHeader && le<quint32>(data, 40) == EmfSignature) {
        return Format::Emf;
    }
    if (data.size() >= 4 && le<quint32>(data, 0) == PlaceableKey) {
        return Format::Wmf;
    }
    if (data.size() >= WmfHeaderSize) {
        const quint16 type = le<quint16>(data, 0);
        const quint16 version = le<quint16>(data, 4);
        if ((type == 1 || type == 2) && le<quint16>(data, 2) == 9 && (version == 0x0100 || version == 0x0300)) {
            return Format::Wmf;
        }
    }
    return Format::Unknown;
}

// --- WMF through libwmf's SVG device ---

struct WmfRecords {
    QSize windowExtent; // of the first SETWINDOWEXT; empty when there is none
};

// Every record must lie inside the file and the last one must be EOF, so the
// library never reads past a cut-off file.
WmfRecords walkWmf(const QByteArray &data, qsizetype start, const QString &name)
{
    if (data.size() < start + WmfHeaderSize || le<quint16>(data, start + 2) != 9) {
        damaged(name);
    }
    WmfRecords records;
    qsizetype pos = start + WmfHeaderSize;
    while (data.size() - pos >= 6) {
        const quint32 words = le<quint32>(data, pos);
        const quint16 function = le<quint16>(data, pos + 4);
        if (words < 3 || words > quint64(data.size() - pos) / 2) {
            damaged(name);
        }
        if (function == WmfEof) {
            return records;
        }
        if (function == WmfSetWindowExt && words >= 5 && records.windowExtent.isEmpty()) {
            records.windowExtent = QSize(std::abs(le<qint16>(data, pos + 8)), std::abs(le<qint16>(data, pos + 6)));
        }
        pos += qsizetype(words) * 2;
    }
    damaged(name);
}

struct WmfDestroy {
    void operator()(wmfAPI *api) const { wmf_api_destroy(api); }
};

// libwmf's SVG writer copies the metafile's text bytes as they are, without
// escaping markup, gives bitmaps a transform that scales them a second time,
// and uses the xlink prefix without declaring it. Texts in the course's
// drawings are Russian, in the Windows-1251 code page like the rest of it.
QByteArray mendWmfSvg(const QByteArray &svg)
{
    static const QRegularExpression textContent(
        uR"(<text\b[^>]*>(.*?)</text>)"_s, QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression imageTransform(uR"((<image\b[^>]*?)\s+transform="[^"]*")"_s);
    static const QRegularExpression root(uR"(<svg\b)"_s);

    // Latin-1 keeps every byte as one character until the texts are decoded.
    const QString raw = QString::fromLatin1(svg);
    QString text;
    qsizetype done = 0;
    for (auto it = textContent.globalMatch(raw); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        QStringDecoder decode("windows-1251");
        const QString content = decode(match.captured(1).toLatin1());
        text += QStringView(raw).mid(done, match.capturedStart(1) - done) + content.toHtmlEscaped();
        done = match.capturedEnd(1);
    }
    text += QStringView(raw).mid(done);

    text.replace(imageTransform, u"\\1"_s);
    if (!text.contains(u"xmlns=\""_s)) {
        text.replace(root, u"<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\""_s);
    }
    return text.toUtf8();
}

Drawing fromWmf(const QByteArray &data, const QString &name)
{
    const bool placeable = le<quint32>(data, 0) == PlaceableKey;
    const WmfRecords records = walkWmf(data, placeable ? PlaceableHeaderSize : 0, name);

    // A placeable header gives the frame in logical units and their number per
    // inch. The drawing's window is stretched over that frame, as Windows does.
    QSizeF natural;
    QSizeF framePoints;
    if (placeable) {
        const int width = std::abs(le<qint16>(data, 10) - le<qint16>(data, 6));
        const int height = std::abs(le<qint16>(data, 12) - le<qint16>(data, 8));
        const quint16 inch = le<quint16>(data, 14);
        if (width == 0 || height == 0 || inch == 0) {
            damaged(name);
        }
        natural = QSizeF(width, height) * (ScreenDpi / inch);
        const QSize window = records.windowExtent.isEmpty() ? QSize(width, height) : records.windowExtent;
        framePoints = QSizeF(window) * (PointsPerInch / inch);
    }

    wmfAPI_Options options {};
    options.function = wmf_svg_function;
    wmfAPI *created = nullptr;
    const unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
    wmf_error_t error = wmf_api_create(&created, flags, &options);
    const std::unique_ptr<wmfAPI, WmfDestroy> api(created);
    if (error != wmf_E_None || !api) {
        qCWarning(lcMetafile) << "libwmf could not start:" << error;
        undrawable(name);
    }

    QByteArray bytes = data; // libwmf wants a writable buffer
    error = wmf_mem_open(api.get(), reinterpret_cast<unsigned char *>(bytes.data()), long(bytes.size()));
    wmfD_Rect box {};
    if (error == wmf_E_None) {
        error = wmf_scan(api.get(), 0, &box);
    }
    unsigned int width = 0;
    unsigned int height = 0;
    if (error == wmf_E_None) {
        if (placeable) {
            box = wmfD_Rect { { 0, 0 }, { float(framePoints.width()), float(framePoints.height()) } };
            width = unsigned(std::max(1L, std::lround(natural.width())));
            height = unsigned(std::max(1L, std::lround(natural.height())));
        } else {
            // Without a frame the drawn content is the picture.
            error = wmf_display_size(api.get(), &width, &height, ScreenDpi, ScreenDpi);
            natural = QSizeF(width, height);
        }
    }
    QByteArray svg;
    if (error == wmf_E_None) {
        wmf_svg_t *device = WMF_SVG_GetData(api.get());
        device->out = wmf_stream_create(api.get(), nullptr);
        if (!device->out) {
            undrawable(name);
        }
        device->Description = nullptr;
        device->bbox = box;
        device->width = width;
        device->height = height;
        device->flags |= WMF_SVG_INLINE_IMAGES;
        error = wmf_play(api.get(), 0, &box);
        char *text = nullptr;
        unsigned long length = 0;
        // The text stays libwmf's and goes with the session.
        wmf_stream_destroy(api.get(), device->out, &text, &length);
        device->out = nullptr;
        svg = QByteArray(text, qsizetype(length));
    }
    wmf_mem_close(api.get());
    if (error != wmf_E_None) {
        qCWarning(lcMetafile) << name << "libwmf error" << error;
        if (!Metafile::wmfFontsInstalled()) {
            fail(name, u"не установлены шрифты, которыми рисуется текст метафайлов (пакет fonts-urw-base35)"_s);
        }
        if (error == wmf_E_BadFormat || error == wmf_E_EOF) {
            damaged(name);
        }
        undrawable(name);
    }
    return { mendWmfSvg(svg), natural, {} };
}

// --- EMF through libemf2svg ---

void walkEmf(const QByteArray &data, const QString &name)
{
    if (data.size() < EmfHeaderSize || le<quint32>(data, 4) < EmfHeaderSize) {
        damaged(name);
    }
    qsizetype pos = 0;
    while (data.size() - pos >= 8) {
        const quint32 type = le<quint32>(data, pos);
        const quint32 size = le<quint32>(data, pos + 4);
        if (size < 8 || size % 4 != 0 || size > quint64(data.size() - pos)) {
            damaged(name);
        }
        if (type == EmrEof) {
            return;
        }
        pos += size;
    }
    damaged(name);
}

QRect emfRect(const QByteArray &data, qsizetype offset)
{
    return QRect(QPoint(le<qint32>(data, offset), le<qint32>(data, offset + 4)),
        QPoint(le<qint32>(data, offset + 8), le<qint32>(data, offset + 12)));
}

Drawing fromEmf(const QByteArray &data, const QString &name)
{
    walkEmf(data, name);

    // The frame (hundredths of a millimetre) is the picture; the bounds
    // (reference-device pixels) only enclose what is drawn, and the converter
    // places its output at their corner.
    const QRect bounds = emfRect(data, 8);
    const QRect frame = emfRect(data, 24);
    const QSizeF device(le<qint32>(data, 72), le<qint32>(data, 76));
    const QSizeF millimetres(le<qint32>(data, 80), le<qint32>(data, 84));
    const double frameWidth = double(frame.right()) - frame.left();
    const double frameHeight = double(frame.bottom()) - frame.top();

    Drawing drawing;
    if (frameWidth > 0 && frameHeight > 0) {
        drawing.size = QSizeF(frameWidth, frameHeight) * (ScreenDpi / HundredthsOfMmPerInch);
        if (!device.isEmpty() && !millimetres.isEmpty()) {
            const double sx = device.width() / (millimetres.width() * 100);
            const double sy = device.height() / (millimetres.height() * 100);
            const double left = frame.left() * sx;
            const double top = frame.top() * sy;
            drawing.viewBox = QRectF(left - bounds.left(), top - bounds.top(), frameWidth * sx, frameHeight * sy);
        }
    } else if (bounds.isValid()) {
        drawing.size = QSizeF(bounds.size());
    } else {
        damaged(name);
    }

    QByteArray bytes = data; // the converter's signature is not const
    generatorOptions options {};
    options.svgDelimiter = true; // the whole document, not a fragment
    char *out = nullptr;
    size_t length = 0;
    const int converted = emf2svg(bytes.data(), size_t(bytes.size()), &out, &length, &options);
    const std::unique_ptr<char, decltype(&std::free)> text(out, &std::free);
    if (!converted || !text) {
        qCWarning(lcMetafile) << name << "libemf2svg could not convert it";
        undrawable(name);
    }
    drawing.svg = QByteArray(text.get(), qsizetype(length));
    return drawing;
}

} // namespace

// --- painting ---

QImage Metafile::paint(const Drawing &drawing, const QString &name)
{
    const QSizeF natural = drawing.size;
    if (!(natural.width() > 0 && natural.height() > 0) || !std::isfinite(natural.width() + natural.height())) {
        damaged(name);
    }
    QSvgRenderer renderer(drawing.svg);
    if (!renderer.isValid()) {
        qCWarning(lcMetafile) << name << "the converted drawing is not valid SVG";
        undrawable(name);
    }
    if (!drawing.viewBox.isEmpty()) {
        renderer.setViewBox(drawing.viewBox);
    }
    const double scale = std::min(1.0, MaxSide / std::max(natural.width(), natural.height()));
    const QSize size(std::max(1, int(std::lround(natural.width() * scale))),
        std::max(1, int(std::lround(natural.height() * scale))));
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    return image;
}

namespace {

// --- passing a drawing from the child ---

// The child's answer: one line "width height x y w h" (the natural size and
// the view box), then the SVG.
QByteArray writeDrawing(const Drawing &drawing)
{
    const QRectF &box = drawing.viewBox;
    QByteArray head;
    for (const double value :
        { drawing.size.width(), drawing.size.height(), box.x(), box.y(), box.width(), box.height() }) {
        head += QByteArray::number(value, 'g', 17) + ' ';
    }
    head.back() = '\n';
    return head + drawing.svg;
}

bool readDrawing(const QByteArray &answer, Drawing &drawing)
{
    const qsizetype nl = answer.indexOf('\n');
    if (nl < 0) {
        return false;
    }
    const QList<QByteArray> fields = answer.first(nl).split(' ');
    if (fields.size() != 6) {
        return false;
    }
    double values[6] {};
    for (int i = 0; i < 6; ++i) {
        bool ok = false;
        values[i] = fields.at(i).toDouble(&ok);
        if (!ok || !std::isfinite(values[i])) {
            return false;
        }
    }
    drawing.size = QSizeF(values[0], values[1]);
    drawing.viewBox = QRectF(values[2], values[3], values[4], values[5]);
    drawing.svg = answer.sliced(nl + 1);
    return true;
}

} // namespace

namespace Metafile {

bool wmfFontsInstalled()
{
    // Where Debian's libwmf looks for its fonts.
    return QFileInfo(u"/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1"_s).isFile();
}

void checkFront(const QByteArray &data, const QString &name)
{
    switch (detect(data)) {
    case Format::Wmf: {
        const bool placeable = le<quint32>(data, 0) == PlaceableKey;
        walkWmf(data, placeable ? PlaceableHeaderSize : 0, name);
        return;
    }
    case Format::Emf:
        walkEmf(data, name);
        return;
    case Format::Unknown:
        break;
    }
    fail(name, u"the file is not a Windows metafile"_s);
}

Drawing convert(const QByteArray &data, const QString &name)
{
    checkFront(data, name);
    return detect(data) == Format::Wmf ? fromWmf(data, name) : fromEmf(data, name);
}

QImage render(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(name, SystemReason::of(file));
    }
    file.close();
    // The converters have no bound of their own: a damaged file can make them
    // spin or ask for gigabytes, so they run in a child with limits.
    ChildProcess::Limits limits;
    limits.silence = ChildLimit;
    limits.total = ChildLimit;
    limits.memory = ChildMemory;
    const ChildProcess::Result result = ChildProcess::run(
        { QString::fromLatin1(Metafile::ChildCommand), QFileInfo(path).absoluteFilePath() }, limits);
    if (result.status != ChildProcess::Result::Status::Finished) {
        qCWarning(lcMetafile) << name << "the converter was ended:" << int(result.status) << result.errorTail;
        undrawable(name);
    }
    if (result.exitCode == ChildProcess::ReportedFailure) {
        throw AppError(QString::fromUtf8(result.output));
    }
    if (result.exitCode != 0) {
        qCWarning(lcMetafile) << name << "the converter failed:" << result.exitCode << result.errorTail;
        undrawable(name);
    }
    Drawing drawing;
    if (!readDrawing(result.output, drawing)) {
        undrawable(name);
    }
    return Metafile::paint(drawing, name);
}

int childMain(const QString &path)
{
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly)) {
        return 1;
    }
    try {
        const QString name = QFileInfo(path).fileName();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            fail(name, SystemReason::of(file));
        }
        out.write(writeDrawing(convert(file.readAll(), name)));
    } catch (const AppError &e) {
        out.write(e.message().toUtf8());
        return ChildProcess::ReportedFailure;
    }
    return 0;
}

} // namespace Metafile
