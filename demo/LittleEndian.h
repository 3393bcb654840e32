#pragma once

#include <QByteArray>
#include <QtEndian>

// Appending the little-endian numbers of RIFF files (AVI, WAV).
namespace LittleEndian {

inline void put32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

inline void put16(QByteArray &out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

} // namespace LittleEndian
