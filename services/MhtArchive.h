#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

// A web archive (MHT/MHTML): one MIME multipart/related message holding a
// page and the files it uses. Office suites, browsers and mail programs
// write these; each part is addressed by its Content-Location (a file:,
// http: or relative URL) or by its Content-ID (the cid: scheme).
//
// Parsing is forgiving, as the archives teachers have were written by many
// programs: header and transfer-encoding oddities are tolerated and a
// truncated last part is kept as far as it goes. A file that is no MIME
// multipart message at all, or whose parts cannot be found, throws AppError.
class MhtArchive {
public:
    struct Part {
        QByteArray mimeType; // lower case, without parameters, e.g. "text/html"
        QByteArray charset; // the Content-Type's charset parameter, if any
        QString location; // Content-Location as written
        QString contentId; // Content-ID without its angle brackets
        QByteArray body; // decoded from its transfer encoding
    };

    MhtArchive() = default;

    // Throws AppError naming the file when it cannot be read or parsed.
    static MhtArchive load(const QString &filePath);
    // Throws AppError when the data holds no archive.
    static MhtArchive parse(const QByteArray &data);

    const QList<Part> &parts() const { return m_parts; }
    // The page the archive shows: the part named by the "start" parameter,
    // else the first HTML part, else the first part.
    int mainPart() const { return m_main; }

    // The part a reference found inside part `from` names: "cid:" looks up
    // Content-IDs, anything else is resolved against the location of `from`
    // and compared with the parts' locations (file: locations ignoring case
    // and "\" versus "/"). -1 when the archive holds no such part.
    int resolve(int from, const QString &reference) const;

    // The part's text, decoded with its charset (or the charset its HTML
    // declares; failing both, UTF-8 when valid, else windows-1251).
    QString text(int index) const;

    // The text of an HTML or CSS part with every reference to another part
    // of the archive replaced by partUrl(index of that part); a fragment
    // ("#name") is kept. References the archive cannot satisfy stay as
    // written. Other parts' text is returned unchanged.
    QString linkedText(int index, const std::function<QString(int)> &partUrl) const;

    static bool isTextPart(const Part &part);

private:
    int findLocation(const QUrl &url) const;
    int findRawLocation(const QString &location) const;
    int findContentId(const QString &id) const;
    QUrl baseOf(int index) const;
    QUrl absoluteLocation(const Part &part) const;

    QList<Part> m_parts;
    QStringList m_keys; // each part's location as compared (empty: none)
    int m_main = -1;
    QUrl m_base; // Content-Location of the whole message, if any
};
