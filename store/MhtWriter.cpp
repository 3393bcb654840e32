/*
 * Builds a multipart/related web archive in memory. setHtml and addPart only store the page and
 * its parts; toBytes assembles the headers, the page, and then each part in order of addition,
 * each behind the boundary. The page is converted to Windows-1251 and quoted-printable, the parts
 * to base64, and both encoders wrap at 76 characters with CR LF.
 */
#include "MhtWriter.h"

#include "Windows1251.h"

using namespace Qt::StringLiterals;

namespace {

// The longest encoded line; a quoted-printable line together with its soft-break "=" stays within
// it.
constexpr qsizetype maxLine = 76;

} // namespace

MhtWriter::MhtWriter(QString boundary)
    : m_boundary(std::move(boundary))
{ }

void MhtWriter::setHtml(const QString &contentLocation, const QString &html)
{
    m_htmlLocation = contentLocation;
    m_html = html;
}

void MhtWriter::addPart(const QString &contentLocation, const QString &contentType, const QByteArray &data)
{
    m_parts.append({ contentLocation, contentType, data });
}

QByteArray MhtWriter::toBytes() const
{
    // The boundary and locations are written as Latin-1 bytes.
    const QByteArray boundary = m_boundary.toLatin1();
    QByteArray out;
    out += "MIME-Version: 1.0\r\n";
    out += "Content-Type: multipart/related; boundary=\"" + boundary + "\"\r\n";
    out += "\r\n";
    out += "This document is a Single File Web Page, also known as a Web Archive file.\r\n"
           "If you are seeing this message, your browser or editor doesn't support Web Archive files.\r\n";
    out += "\r\n";

    out += "--" + boundary + "\r\n";
    out += "Content-Location: " + m_htmlLocation.toLatin1() + "\r\n";
    out += "Content-Transfer-Encoding: quoted-printable\r\n";
    out += "Content-Type: text/html; charset=\"windows-1251\"\r\n";
    out += "\r\n";
    // The HTML's own line breaks become CR LF, which quoted-printable keeps as
    // line breaks; a lone LF would turn into "=0A".
    QString html = m_html;
    // Folding CR LF to LF first keeps existing CR LF pairs from becoming CR CR LF.
    html.replace(u"\r\n"_s, u"\n"_s).replace(u'\n', u"\r\n"_s);
    out += quotedPrintable(Windows1251::encodeHtml(html));
    // Ends the page's last line and leaves a blank line before the next boundary.
    out += "\r\n\r\n";

    for (const Part &part : m_parts) {
        out += "--" + boundary + "\r\n";
        out += "Content-Location: " + part.location.toLatin1() + "\r\n";
        out += "Content-Transfer-Encoding: base64\r\n";
        out += "Content-Type: " + part.contentType.toLatin1() + "\r\n";
        out += "\r\n";
        out += base64Lines(part.data);
        // base64Lines already ends each line with CR LF, so this adds the blank line before the
        // next boundary.
        out += "\r\n";
    }
    // The closing boundary has "--" after it, marking the end of the last part.
    out += "--" + boundary + "--\r\n";
    return out;
}

QByteArray MhtWriter::quotedPrintable(const QByteArray &data)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    QByteArray line;
    // flush ends the current line: with a plain CR LF for the text's own breaks, or with "=" CR
    // LF, a soft break that readers drop when decoding.
    auto flush = [&](bool hard) {
        out += line;
        out += hard ? "\r\n" : "=\r\n";
        line.clear();
    };
    for (qsizetype i = 0; i < data.size(); ++i) {
        const auto c = uchar(data.at(i));
        // A line break of the text stays a line break.
        if (c == '\r' && i + 1 < data.size() && data.at(i + 1) == '\n') {
            // Blanks before a line end would be dropped by readers: encode them.
            if (!line.isEmpty() && (line.back() == ' ' || line.back() == '\t')) {
                const auto blank = uchar(line.back());
                line.chop(1);
                line += '=';
                line += hex[blank >> 4];
                line += hex[blank & 15];
            }
            flush(true);
            ++i;
            continue;
        }
        QByteArray piece;
        // Printable ASCII other than "=", plus blanks, go through literally; every other byte
        // becomes "=" and two upper-case hex digits, e.g. 0xE0 gives "=E0" and "=" gives "=3D".
        if ((c >= 33 && c <= 126 && c != '=') || c == ' ' || c == '\t') {
            piece = QByteArray(1, char(c));
        } else {
            piece = QByteArray { "=" } + hex[c >> 4] + hex[c & 15];
        }
        // Room for the soft break's "=".
        if (line.size() + piece.size() > maxLine - 1) {
            flush(false);
        }
        line += piece;
    }
    if (!line.isEmpty()) {
        out += line;
    }
    return out;
}

QByteArray MhtWriter::base64Lines(const QByteArray &data)
{
    const QByteArray encoded = data.toBase64();
    QByteArray out;
    // Reserves room for the encoded text plus a CR LF per full line, and one more for a partial
    // last line.
    out.reserve(encoded.size() + encoded.size() / maxLine * 2 + 2);
    // Each line holds 76 characters (the last may hold fewer) and ends in CR LF; empty data gives
    // empty output.
    for (qsizetype i = 0; i < encoded.size(); i += maxLine) {
        out += encoded.mid(i, maxLine);
        out += "\r\n";
    }
    return out;
}
