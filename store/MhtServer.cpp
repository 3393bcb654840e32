/*
 * Maps files of a registered directory to URLs of a private scheme and answers requests for them.
 * urlFor records a hashed key for the directory, and serve walks the URL's path through that
 * directory segment by segment. A path that reaches a web archive hands its remaining segments to
 * servePart. servePart takes the parsed archive from a small cache kept by archiveAt, picks the
 * main part or a numbered one, and serves HTML and CSS as UTF-8 text whose references name further
 * URLs of the same archive. Plain files are answered by path only, for the caller to open.
 */
#include "MhtServer.h"

#include "AppError.h"
#include "MhtArchive.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// Archives kept parsed, so that a page's pictures do not each parse it again.
constexpr qsizetype CacheSize = 4;

// Pages and style sheets are served re-encoded, whatever charset they were
// written in; the byte order mark outranks any charset the page declares.
const QByteArray Utf8Bom("\xEF\xBB\xBF");

QByteArray utf8Document(const QString &text)
{
    return Utf8Bom + text.toUtf8();
}

// Helpers that build a Reply: ok carries a type and data, while status carries only an outcome and
// no body.
MhtServer::Reply ok(QByteArray mimeType, QByteArray data)
{
    MhtServer::Reply r;
    r.status = MhtServer::Reply::Status::Ok;
    r.mimeType = std::move(mimeType);
    r.data = std::move(data);
    return r;
}

MhtServer::Reply status(MhtServer::Reply::Status s)
{
    MhtServer::Reply r;
    r.status = s;
    return r;
}

// A failure to read an archive is answered as a successful HTML page, so the view shows the reason
// instead of its own error. The message is escaped before it goes into both the title and the
// body.
MhtServer::Reply errorPage(const QString &message)
{
    const QString html = u"<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title></head>"
                         u"<body><p>%1</p></body></html>"_s.arg(message.toHtmlEscaped());
    return ok("text/html;charset=utf-8", utf8Document(html));
}

bool looksLikeHtml(const QByteArray &data)
{
    // Only the first 1024 bytes are examined, trimmed and lowercased, so leading blanks and letter
    // case do not matter. "<html" may stand anywhere in them; the other marks count only at the
    // start.
    const QByteArray head = data.left(1024).trimmed().toLower();
    return head.startsWith("<!doctype html") || head.contains("<html") || head.startsWith("<head")
        || head.startsWith("<body");
}

// A name for the last path segment of a part's URL, for the sake of anyone
// reading the URL (a saved picture keeps a sensible name too).
QString leafName(const MhtArchive::Part &part, int index)
{
    // Tried in turn: the file name of the location read as a URL, then its last segment after a
    // backslash or slash, then the content ID up to its "@". For example, a content ID "img1@x"
    // with no location gives "img1".
    QString name = QUrl(part.location).fileName();
    if (name.isEmpty()) {
        name = part.location.section(u'\\', -1);
        name = name.section(u'/', -1);
    }
    if (name.isEmpty())
        name = part.contentId.section(u'@', 0, 0);
    // Anything but word characters, dots and dashes becomes "_", so "pic 1.jpg" becomes
    // "pic_1.jpg". A name left empty falls back to "part" followed by the index.
    static const QRegularExpression unsafe(u"[^\\w.-]"_s, QRegularExpression::UseUnicodePropertiesOption);
    name.replace(unsafe, u"_"_s);
    return name.isEmpty() ? u"part%1"_s.arg(index) : name;
}

// The entry of dir with this name; letter case is ignored when no entry
// matches exactly, as the pages were written on a system that ignores it.
QString findEntry(const QString &dir, const QString &name)
{
    const QString exact = dir + u'/' + name;
    if (QFileInfo::exists(exact))
        return exact;
    // With no exact match, the result is the first entry, in listing order, that equals the name
    // apart from case; hidden and system entries count too.
    const QStringList entries
        = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir + u'/' + entry;
    }
    return {};
}

} // namespace

MhtServer::MhtServer() = default;
MhtServer::~MhtServer() = default;

bool MhtServer::isArchiveName(const QString &fileName)
{
    // Only the last suffix counts, in any case: "a.MHT" qualifies, "a.mht.bak" does not.
    const QString suffix = QFileInfo(fileName).suffix();
    return suffix.compare(u"mht"_s, Qt::CaseInsensitive) == 0 || suffix.compare(u"mhtml"_s, Qt::CaseInsensitive) == 0;
}

QUrl MhtServer::urlFor(const QString &filePath, const QString &root)
{
    const QFileInfo file(filePath);
    // The canonical path is used when the directory exists, which resolves links so that serve's
    // containment test compares like with like; otherwise the plain absolute path is used.
    QString dir = file.absoluteDir().canonicalPath();
    if (dir.isEmpty())
        dir = file.absolutePath();
    QString relative = file.fileName();
    const QString canonicalRoot = root.isEmpty() ? QString() : QFileInfo(root).canonicalFilePath();
    // Root replaces the file's directory only when root is given, exists, is not "/", and the file
    // lies in it or below it. For example, /c/u1/l.mht with root /c is registered under /c with
    // path /u1/l.mht.
    if (!canonicalRoot.isEmpty() && canonicalRoot != u"/"_s
        && (dir == canonicalRoot || dir.startsWith(canonicalRoot + u'/'))) {
        relative = QDir(canonicalRoot).relativeFilePath(dir + u'/' + file.fileName());
        dir = canonicalRoot;
    }
    // Letters first: a host of digits alone would read as an IP address.
    const QString key = u"d"_s
        + QString::fromLatin1(QCryptographicHash::hash(dir.toUtf8(), QCryptographicHash::Sha1).toHex().left(24));
    // The key depends on the directory path alone, so registering the same directory again yields
    // the same key and overwrites the same entry.
    m_roots.insert(key, dir);

    QUrl url;
    url.setScheme(QString::fromLatin1(Scheme));
    url.setHost(key);
    url.setPath(u'/' + relative, QUrl::DecodedMode);
    return url;
}

MhtServer::Reply MhtServer::serve(const QUrl &url)
{
    if (url.scheme() != QLatin1StringView(Scheme))
        return status(Reply::Status::NotFound);
    // A host that urlFor never registered maps to an empty root and is answered NotFound.
    const QString root = m_roots.value(url.host());
    if (root.isEmpty())
        return status(Reply::Status::NotFound);
    const QString prefix = root.endsWith(u'/') ? root : root + u'/';

    // Each decoded segment is resolved inside the directory reached so far; empty segments from
    // doubled slashes are skipped.
    const QStringList names = url.path(QUrl::FullyDecoded).split(u'/', Qt::SkipEmptyParts);
    QString current = root;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString &name = names.at(i);
        // Segments that climb up or stay in place, and any with backslashes, are refused before
        // any file system lookup.
        if (name == u"."_s || name == u".."_s || name.contains(u'\\'))
            return status(Reply::Status::Denied);
        const QString entry = findEntry(current, name);
        if (entry.isEmpty())
            return status(Reply::Status::NotFound);
        const QFileInfo info(entry);
        // A link inside the directory must not lead out of it.
        const QString canonical = info.canonicalFilePath();
        // Prefix ends in "/", so a sibling such as /c2 does not pass for root /c.
        if (!canonical.startsWith(prefix))
            return status(Reply::Status::Denied);
        if (info.isDir()) {
            current = canonical;
            continue;
        }
        if (!info.isFile())
            return status(Reply::Status::NotFound);

        // An archive ends the walk. The URL up to and including the archive becomes the URL its
        // parts are named under, and the segments after it select a part.
        if (isArchiveName(info.fileName())) {
            QUrl archiveUrl;
            archiveUrl.setScheme(url.scheme());
            archiveUrl.setHost(url.host());
            archiveUrl.setPath(u'/' + names.mid(0, i + 1).join(u'/'), QUrl::DecodedMode);
            return servePart(canonical, archiveUrl, names.mid(i + 1));
        }
        // A plain file must be the last segment. The reply carries only its canonical path and a
        // type matched from its name and content, leaving the reading to the caller.
        if (i + 1 < names.size())
            return status(Reply::Status::NotFound);
        Reply r;
        r.status = Reply::Status::Ok;
        r.mimeType = QMimeDatabase().mimeTypeForFile(info).name().toLatin1();
        r.filePath = canonical;
        return r;
    }
    // Also reached with an empty path, which names the root itself.
    return status(Reply::Status::NotFound); // a directory
}

MhtServer::Reply MhtServer::servePart(const QString &filePath, const QUrl &archiveUrl, const QStringList &rest)
{
    QString error;
    const std::shared_ptr<const MhtArchive> archive = archiveAt(filePath, error);
    // Without a parsed archive, only the bare archive URL gets an answer: its bytes if they look
    // like HTML, otherwise the error page.
    if (!archive) {
        if (!rest.isEmpty())
            return status(Reply::Status::NotFound);
        // A page saved as plain HTML under an archive's name shows as such.
        QFile file(filePath);
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray data = file.readAll();
            if (looksLikeHtml(data))
                return ok("text/html", data);
        }
        return errorPage(error);
    }

    // With no further segments the main part is served. Otherwise the first segment must be a part
    // index in range, and later segments are ignored, so /3/anything picks part 3.
    int index = archive->mainPart();
    if (!rest.isEmpty()) {
        bool isNumber = false;
        index = rest.first().toInt(&isNumber);
        if (!isNumber || index < 0 || index >= archive->parts().size())
            return status(Reply::Status::NotFound);
    }

    const int main = archive->mainPart();
    // Maps a part index to the URL it is served under: the main part to the archive URL itself,
    // others to the archive path plus index and leaf, e.g. .../lesson.mht/3/a.jpg.
    auto partUrl = [&](int i) {
        if (i == main)
            return archiveUrl.toString(QUrl::FullyEncoded);
        QUrl u = archiveUrl;
        u.setPath(archiveUrl.path(QUrl::FullyDecoded) + u'/' + QString::number(i) + u'/'
                + leafName(archive->parts().at(i), i),
            QUrl::DecodedMode);
        return u.toString(QUrl::FullyEncoded);
    };

    const MhtArchive::Part &part = archive->parts().at(index);
    // Only HTML and CSS go through linkedText with partUrl and are re-encoded as UTF-8 with a BOM;
    // every other part is passed on byte for byte.
    if (part.mimeType == "text/html" || part.mimeType == "text/css")
        return ok(part.mimeType + ";charset=utf-8", utf8Document(archive->linkedText(index, partUrl)));

    QByteArray mimeType = part.mimeType;
    // An absent or generic type is replaced by one guessed from the leaf name and the body.
    if (mimeType.isEmpty() || mimeType == "application/octet-stream") {
        const QMimeType guessed = QMimeDatabase().mimeTypeForFileNameAndData(leafName(part, index), part.body);
        mimeType = guessed.name().toLatin1();
    }
    // The declared charset is appended only for parts that MhtArchive::isTextPart accepts.
    if (!part.charset.isEmpty() && MhtArchive::isTextPart(part))
        mimeType += ";charset=" + part.charset;
    return ok(mimeType, part.body);
}

std::shared_ptr<const MhtArchive> MhtServer::archiveAt(const QString &filePath, QString &error)
{
    const QFileInfo info(filePath);
    // A cached entry counts only while the file's modification time and size are unchanged;
    // otherwise the file is parsed again and the entry replaced.
    const QDateTime modified = info.lastModified();
    auto it = m_cache.find(filePath);
    // A file that cannot be parsed is remembered too: a damaged archive is
    // read once, not at every picture or reload of its page.
    if (it != m_cache.end() && it->modified == modified && it->size == info.size()) {
        // Every hit or insert takes the next counter value, so the smallest value marks the least
        // recently used entry.
        it->used = ++m_useCounter;
        error = it->error;
        return it->archive;
    }

    std::shared_ptr<const MhtArchive> archive;
    try {
        // Only AppError is caught and turned into a message, and the archive stays null in that
        // case.
        archive = std::make_shared<const MhtArchive>(MhtArchive::load(filePath));
    } catch (const AppError &e) {
        error = e.message();
    }

    // When the cache is full and the path is new, the entry with the smallest use value is
    // dropped. A path already cached is simply replaced by insert, so the cache never grows past
    // CacheSize.
    if (m_cache.size() >= CacheSize && !m_cache.contains(filePath)) {
        auto oldest = m_cache.begin();
        for (auto c = m_cache.begin(); c != m_cache.end(); ++c) {
            if (c->used < oldest->used)
                oldest = c;
        }
        m_cache.erase(oldest);
    }
    m_cache.insert(filePath, Cached { modified, info.size(), ++m_useCounter, archive, error });
    return archive;
}
