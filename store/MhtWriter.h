#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Writes a web archive (MIME multipart/related) the way office suites save
// "single file web pages": the HTML part first, in Windows-1251 and
// quoted-printable, then every picture in base64, each part named by a
// file:/// Content-Location that the HTML refers to.
class MhtWriter {
public:
    // boundary: unique text that separates the parts; it must not occur in them.
    explicit MhtWriter(QString boundary);

    void setHtml(const QString &contentLocation, const QString &html);
    void addPart(const QString &contentLocation, const QString &contentType, const QByteArray &data);

    QByteArray toBytes() const;

    // The two transfer encodings, CR LF line ends, lines of at most 76 characters.
    static QByteArray quotedPrintable(const QByteArray &data);
    static QByteArray base64Lines(const QByteArray &data);

private:
    struct Part {
        QString location;
        QString contentType;
        QByteArray data;
    };

    QString m_boundary;
    QString m_htmlLocation;
    QString m_html;
    QList<Part> m_parts;
};
