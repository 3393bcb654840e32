#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QUrl>

#include <memory>

class MhtArchive;

// Serves the course's pages to the page view under a URL scheme of our own:
// plain pages and web archives alike, so that a page sees its own course and
// nothing else (the engine gives pages no file: access at all), and every
// part an archive holds shows, whatever location its writer gave it.
//
// URLs are korvent-mht://<key>/<path>, the key standing for a directory
// that urlFor() registered, the path a file inside it:
//   /lesson.mht          the archive's page, references to its parts rewritten
//   /lesson.mht/3/a.jpg  part 3 of the archive (the last name is cosmetic)
//   /pics/b.png          any other file of the directory, so that what a page
//                        references relatively beside it shows too.
// Nothing outside the registered directory is served: no "..", no link that
// leads out of it.
class MhtServer {
public:
    static constexpr auto Scheme = "korvent-mht";

    struct Reply {
        enum class Status { Ok, NotFound, Denied };
        Status status = Status::NotFound;
        QByteArray mimeType; // may carry a charset parameter
        QByteArray data;
        QString filePath; // set instead of data for a plain file of the directory
    };

    MhtServer();
    ~MhtServer();
    MhtServer(const MhtServer &) = delete;
    MhtServer &operator=(const MhtServer &) = delete;

    static bool isArchiveName(const QString &fileName);

    // The URL the file at this path shows under. Registers root, when the
    // file lies inside it (the course directory), else the file's own
    // directory, as the directory the page may see.
    QUrl urlFor(const QString &filePath, const QString &root = {});

    Reply serve(const QUrl &url);

private:
    struct Cached {
        QDateTime modified;
        qint64 size = 0;
        quint64 used = 0;
        std::shared_ptr<const MhtArchive> archive; // null: the file cannot be parsed
        QString error; // why, when it cannot
    };

    // The parsed archive at this path, or the message why it cannot be shown.
    std::shared_ptr<const MhtArchive> archiveAt(const QString &filePath, QString &error);
    Reply servePart(const QString &filePath, const QUrl &archiveUrl, const QStringList &rest);

    QHash<QString, QString> m_roots; // key → canonical directory
    QHash<QString, Cached> m_cache; // canonical file path → archive
    quint64 m_useCounter = 0;
};
