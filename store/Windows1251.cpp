#include "Windows1251.h"

#include <QHash>
#include <QStringDecoder>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The byte of one code point, or nothing when the code page lacks it. The
// table is the code page read backwards: each upper byte decoded once.
std::optional<char> byteOf(char32_t codePoint)
{
    if (codePoint < 0x80) {
        return char(codePoint);
    }
    static const QHash<char32_t, char> table = [] {
        QHash<char32_t, char> bytes;
        QStringDecoder decoder("windows-1251");
        for (int b = 0x80; b <= 0xFF; ++b) {
            const char byte = char(b);
            const QString decoded = decoder.decode(QByteArrayView(&byte, 1));
            // Bytes the code page leaves unassigned decode to U+FFFD.
            if (decoded.size() == 1 && decoded.at(0) != QChar::ReplacementCharacter) {
                bytes.insert(decoded.at(0).unicode(), byte);
            }
        }
        return bytes;
    }();
    const auto it = table.constFind(codePoint);
    if (it == table.constEnd()) {
        return std::nullopt;
    }
    return *it;
}

} // namespace

namespace Windows1251 {

QByteArray encodeHtml(const QString &html)
{
    QByteArray out;
    out.reserve(html.size());
    for (const char32_t codePoint : html.toUcs4()) {
        if (const std::optional<char> byte = byteOf(codePoint)) {
            out.append(*byte);
        } else {
            out.append("&#" + QByteArray::number(quint32(codePoint)) + ';');
        }
    }
    return out;
}

} // namespace Windows1251
