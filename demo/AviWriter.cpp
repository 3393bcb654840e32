#include "AviWriter.h"

#include "AppError.h"
#include "LittleEndian.h"

#include <QBuffer>

using namespace Qt::StringLiterals;
using LittleEndian::put16;
using LittleEndian::put32;

namespace {

// The AVI file is a tree of RIFF chunks; sizes are little-endian and a
// chunk's data is padded to an even length.
QByteArray chunk(const char *fourcc, const QByteArray &data)
{
    QByteArray out(fourcc, 4);
    put32(out, quint32(data.size()));
    out += data;
    if (data.size() % 2 != 0) {
        out += '\0';
    }
    return out;
}

QByteArray list(const char *type, const QByteArray &content)
{
    return chunk("LIST", QByteArray(type, 4) + content);
}

constexpr quint32 hasIndex = 0x10; // AVIF_HASINDEX
constexpr quint32 keyFrame = 0x10; // AVIIF_KEYFRAME

} // namespace

AviWriter::AviWriter(QSize frameSize, int framesPerSecond)
    : m_size(frameSize)
    , m_fps(framesPerSecond)
{ }

void AviWriter::addFrame(const QImage &frame)
{
    QImage picture
        = frame.size() == m_size ? frame : frame.scaled(m_size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    picture = picture.convertToFormat(QImage::Format_RGB32);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "JPG", 85)) {
        throw AppError(u"Не удаётся сжать кадр видео в JPEG"_s);
    }
    m_frames.append(jpeg);
}

QByteArray AviWriter::toBytes() const
{
    const auto frames = quint32(m_frames.size());
    quint32 largest = 0;
    qint64 total = 0;
    for (const QByteArray &f : m_frames) {
        largest = qMax(largest, quint32(f.size()));
        total += f.size();
    }
    const quint32 seconds = qMax<quint32>(1, frames / quint32(m_fps));
    const auto width = quint32(m_size.width());
    const auto height = quint32(m_size.height());

    QByteArray avih;
    put32(avih, 1000000 / quint32(m_fps)); // microseconds per frame
    put32(avih, quint32(total / seconds)); // max bytes per second
    put32(avih, 0); // padding granularity
    put32(avih, hasIndex);
    put32(avih, frames);
    put32(avih, 0); // initial frames
    put32(avih, 1); // streams
    put32(avih, largest); // suggested buffer size
    put32(avih, width);
    put32(avih, height);
    for (int i = 0; i < 4; ++i) {
        put32(avih, 0);
    }

    QByteArray strh("vidsMJPG", 8);
    put32(strh, 0); // flags
    put16(strh, 0); // priority
    put16(strh, 0); // language
    put32(strh, 0); // initial frames
    put32(strh, 1); // scale
    put32(strh, quint32(m_fps)); // rate: rate / scale = frames per second
    put32(strh, 0); // start
    put32(strh, frames); // length in frames
    put32(strh, largest);
    put32(strh, quint32(-1)); // quality: the default
    put32(strh, 0); // sample size: frames vary in size
    put16(strh, 0);
    put16(strh, 0);
    put16(strh, quint16(width));
    put16(strh, quint16(height));

    QByteArray strf; // BITMAPINFOHEADER
    put32(strf, 40);
    put32(strf, width);
    put32(strf, height);
    put16(strf, 1); // planes
    put16(strf, 24); // bits per pixel once decoded
    strf += "MJPG";
    put32(strf, width * height * 3);
    put32(strf, 0);
    put32(strf, 0);
    put32(strf, 0);
    put32(strf, 0);

    const QByteArray hdrl = list("hdrl", chunk("avih", avih) + list("strl", chunk("strh", strh) + chunk("strf", strf)));

    QByteArray movi;
    QByteArray idx1;
    for (const QByteArray &f : m_frames) {
        // Offsets count from the "movi" type code.
        idx1 += "00dc";
        put32(idx1, keyFrame);
        put32(idx1, quint32(4 + movi.size()));
        put32(idx1, quint32(f.size()));
        movi += chunk("00dc", f);
    }

    QByteArray riff("AVI ", 4);
    riff += hdrl;
    riff += list("movi", movi);
    riff += chunk("idx1", idx1);
    return chunk("RIFF", riff);
}
