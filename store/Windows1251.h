#pragma once

#include <QByteArray>
#include <QString>

// The single-byte code page of course files written on Windows.
namespace Windows1251 {

// Encodes an HTML text; characters without a Windows-1251 byte (Ω, ≈, →)
// become numeric character references, which every browser reads back.
QByteArray encodeHtml(const QString &html);

} // namespace Windows1251
