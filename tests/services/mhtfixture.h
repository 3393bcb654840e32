#pragma once

// A lesson saved by an office suite as a single-file web page: the kind of
// archive whose pictures the page view must show. Written by hand here so
// that the tests know every byte of it.

#include <QByteArray>
#include <QString>
#include <QStringEncoder>

namespace MhtFixture {

inline QByteArray quotedPrintable(const QByteArray &bytes)
{
    QByteArray out;
    int column = 0;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (c == '\n') {
            out += "\r\n";
            column = 0;
            continue;
        }
        QByteArray piece;
        if (b == '=' || b >= 127 || (b < 32 && c != '\t'))
            piece = '=' + QByteArray::number(b, 16).toUpper().rightJustified(2, '0');
        else
            piece = QByteArray(1, c);
        if (column + piece.size() > 75) {
            out += "=\r\n";
            column = 0;
        }
        out += piece;
        column += int(piece.size());
    }
    return out;
}

inline QByteArray base64Lines(const QByteArray &bytes)
{
    const QByteArray all = bytes.toBase64();
    QByteArray out;
    for (qsizetype i = 0; i < all.size(); i += 76)
        out += all.mid(i, 76) + "\r\n";
    return out;
}

inline const QByteArray Boundary = "----=_NextPart_01DA1234.5678ABCD";

inline QByteArray part(const QByteArray &headers, const QByteArray &body)
{
    return "\r\n--" + Boundary + "\r\n" + headers + "\r\n" + body;
}

// The lesson page, as the reader should see it (before encoding).
inline QString lessonHtml()
{
    return QStringLiteral(
        "<html xmlns:v=\"urn:schemas-microsoft-com:vml\">\n"
        "<head><meta http-equiv=Content-Type content=\"text/html; charset=windows-1251\">\n"
        "<link rel=File-List href=\"lesson1.files/filelist.xml\"></head>\n"
        "<body><h1 id=top>Закон Ома для участка цепи</h1>\n"
        "<p><img width=64 height=48 src=\"file:///C:/Users/x/AppData/Local/Temp/msohtml1/01/clip_image002.jpg\"></p>\n"
        "<p><img src=\"lesson1.files/image001.png\" alt=\"Схема\"></p>\n"
        "<p><img src='cid:picture3@korvent'></p>\n"
        "<p><img src=beside.png></p>\n"
        "<p><a href=\"#top\">Наверх</a></p>\n"
        "</body></html>\n");
}

// Parts: 0 the page (windows-1251, quoted-printable), 1 a pasted picture
// under the office suite's temporary folder, 2 a picture placed beside the
// document (referenced relatively), 3 a picture known by its Content-ID,
// 4 the office suite's file list. beside.png is not in the archive.
inline QByteArray officeLesson(const QByteArray &jpeg, const QByteArray &png, const QByteArray &cidPicture)
{
    QByteArray data = "MIME-Version: 1.0\r\n"
                      "Content-Type: multipart/related;\r\n"
                      "\tboundary=\""
        + Boundary
        + "\"\r\n"
          "\r\n"
          "This document is a Single File Web Page, also known as a Web Archive file.\r\n";
    data += part("Content-Location: file:///C:/D7A4C5F1/lesson1.htm\r\n"
                 "Content-Transfer-Encoding: quoted-printable\r\n"
                 "Content-Type: text/html; charset=\"windows-1251\"\r\n",
        quotedPrintable(QStringEncoder("windows-1251").encode(lessonHtml())));
    data += part("Content-Location: file:///C:/Users/x/AppData/Local/Temp/msohtml1/01/clip_image002.jpg\r\n"
                 "Content-Transfer-Encoding: base64\r\n"
                 "Content-Type: image/jpeg\r\n",
        base64Lines(jpeg));
    data += part("Content-Location: file:///C:/D7A4C5F1/lesson1.files/image001.png\r\n"
                 "Content-Transfer-Encoding: base64\r\n"
                 "Content-Type: image/png\r\n",
        base64Lines(png));
    data += part("Content-ID: <picture3@korvent>\r\n"
                 "Content-Transfer-Encoding: base64\r\n"
                 "Content-Type: image/png\r\n",
        base64Lines(cidPicture));
    data += part("Content-Location: file:///C:/D7A4C5F1/lesson1.files/filelist.xml\r\n"
                 "Content-Transfer-Encoding: quoted-printable\r\n"
                 "Content-Type: text/xml; charset=\"utf-8\"\r\n",
        quotedPrintable("<xml xmlns:o=\"urn:schemas-microsoft-com:office:office\">\n"
                        " <o:File HRef=\"image001.png\"/>\n"
                        "</xml>\n"));
    data += "\r\n--" + Boundary + "--\r\n";
    return data;
}

} // namespace MhtFixture
