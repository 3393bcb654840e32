/*
 * Parses a MIME web archive held in memory into a flat list of decoded parts and finds which part
 * a reference in another part names. load reads the file and prefixes parse's errors with its
 * path. parse skips leading blank lines and reads the top header block; collectParts then walks
 * nested multipart bodies and decodes each leaf body. After that, parse computes one comparison
 * key per part from its absolute location and picks the main part: the one named by the start
 * parameter, else the first text/html part, else part 0. resolve maps a reference to a part index,
 * and linkedText uses it to rewrite references in HTML or CSS text to URLs supplied by the caller.
 */
#include "MhtArchive.h"

#include "AppError.h"
#include "SystemReason.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// Relative locations (an archive with no absolute Content-Location at all)
// are resolved against this stand-in so that they compare like URLs.
const QUrl RelativeRoot(u"x-mht-root:///"_s);

// One header field; the value is trimmed, and folded continuation lines are joined to it with
// single spaces.
struct Header {
    QByteArray name; // lower case
    QByteArray value;
};

struct HeaderBlock {
    QList<Header> fields;
    // Offset into the whole data where the body following these headers begins.
    qsizetype bodyStart = 0;

    // Returns the first field with this name, or an empty array if there is none; the name must be
    // passed in lower case to match.
    QByteArray value(const QByteArray &name) const
    {
        for (const Header &h : fields) {
            if (h.name == name)
                return h.value;
        }
        return {};
    }
};

// The type is lower case and parameter names are lower case; parameter values lose their quotes
// but keep their case, so a boundary compares exactly.
struct ContentType {
    QByteArray mimeType;
    QHash<QByteArray, QByteArray> params;
};

// One line of data starting at pos: [pos, contentEnd) without the line
// break, next = start of the following line.
struct Line {
    qsizetype contentEnd;
    qsizetype next;
};

// Example: data "ab\r\ncd", pos 0, end 6 gives contentEnd 2 and next 4. A last line with no
// newline gives {end, end}, so the loops that call this stop.
Line lineAt(const QByteArray &data, qsizetype pos, qsizetype end)
{
    // Never looks past end: nested parts would otherwise rescan the rest of
    // the file for every line.
    const void *found = pos < end ? std::memchr(data.constData() + pos, '\n', size_t(end - pos)) : nullptr;
    if (!found)
        return { end, end };
    const qsizetype nl = static_cast<const char *>(found) - data.constData();
    qsizetype contentEnd = nl;
    if (contentEnd > pos && data.at(contentEnd - 1) == '\r')
        --contentEnd;
    return { contentEnd, nl + 1 };
}

// Characters of a MIME token; a field name containing anything else, such as a space, means the
// line is not a header.
bool isTokenChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
        || QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

// "Name: value" with a proper field name; anything else ends (or rules out) a header block.
bool splitHeaderLine(QByteArrayView line, Header &out)
{
    // A colon at index 0 would give an empty name, so ":x" is not a header line.
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0)
        return false;
    for (qsizetype i = 0; i < colon; ++i) {
        if (!isTokenChar(line.at(i)))
            return false;
    }
    out.name = line.first(colon).toByteArray().toLower();
    out.value = line.sliced(colon + 1).trimmed().toByteArray();
    return true;
}

// Reads the header lines at [pos, end) up to the blank line that ends them.
// A block that does not start with a header line has no headers: the body
// starts right at pos.
HeaderBlock readHeaders(const QByteArray &data, qsizetype pos, qsizetype end)
{
    HeaderBlock block;
    block.bodyStart = pos;
    while (pos < end) {
        const Line line = lineAt(data, pos, end);
        const QByteArrayView text(data.constData() + pos, line.contentEnd - pos);
        // A blank or whitespace-only line ends the block, and the body starts on the line after
        // it.
        if (text.trimmed().isEmpty()) {
            block.bodyStart = line.next;
            return block;
        }
        // A line starting with a blank continues the previous field. Before any field, such a line
        // reaches splitHeaderLine instead, which rejects it because a blank is not a token
        // character.
        if ((text.front() == ' ' || text.front() == '\t') && !block.fields.isEmpty()) {
            block.fields.last().value += ' ' + text.trimmed().toByteArray();
        } else {
            Header h;
            if (!splitHeaderLine(text, h)) {
                // Content without a header block: keep what was read as
                // headers only if there was some.
                if (block.fields.isEmpty())
                    block.bodyStart = pos;
                return block;
            }
            block.fields.append(std::move(h));
        }
        pos = line.next;
    }
    // The data ran out before a blank line, so the headers are kept and the body is empty.
    block.bodyStart = end;
    return block;
}

ContentType parseContentType(const QByteArray &value)
{
    // Items are cut at semicolons outside quotes; slices, not copies, as a
    // damaged header may run for megabytes.
    QList<QByteArrayView> items;
    const QByteArrayView all(value);
    const char *const begin = all.data();
    const char *const end = begin + all.size();
    const char *start = begin;
    bool quoted = false;
    // Quotes switch the splitting off. For example, `multipart/related; boundary="a;b"` gives the
    // items "multipart/related" and ` boundary="a;b"`.
    for (const char *p = begin; p != end; ++p) {
        if (*p == '"') {
            quoted = !quoted;
        } else if (*p == ';' && !quoted) {
            items.append(QByteArrayView(start, p));
            start = p + 1;
        }
    }
    items.append(QByteArrayView(start, end));

    ContentType ct;
    // items holds at least the final slice appended above, so takeFirst has an item to take.
    ct.mimeType = items.takeFirst().trimmed().toByteArray().toLower();
    for (const QByteArrayView item : std::as_const(items)) {
        // Items without '=' are skipped; a repeated name replaces the earlier value, so the last
        // one wins.
        const qsizetype eq = item.indexOf('=');
        if (eq < 0)
            continue;
        QByteArrayView v = item.sliced(eq + 1).trimmed();
        if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"'))
            v = v.sliced(1, v.size() - 2);
        ct.params.insert(item.first(eq).trimmed().toByteArray().toLower(), v.toByteArray());
    }
    return ct;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

QByteArray decodeQuotedPrintable(QByteArrayView in)
{
    QByteArray out;
    out.reserve(in.size());
    const qsizetype n = in.size();
    // "=3D" gives hi 3 and lo 13, which is byte 61, and i then steps past both hex digits.
    for (qsizetype i = 0; i < n; ++i) {
        const char c = in.at(i);
        if (c != '=') {
            out += c;
            continue;
        }
        // Soft line break: "=" then optional blanks then the line break.
        qsizetype j = i + 1;
        // Blanks between "=" and the line break are allowed, so "=  \r\n" is also a soft break and
        // produces no output.
        while (j < n && (in.at(j) == ' ' || in.at(j) == '\t'))
            ++j;
        if (j < n && in.at(j) == '\r')
            ++j;
        if (j < n && in.at(j) == '\n') {
            i = j;
            continue;
        }
        // This also drops an "=" followed only by blanks at the end of the input.
        if (j >= n) // "=" at the very end of a truncated part
            break;
        const int hi = i + 1 < n ? hexValue(in.at(i + 1)) : -1;
        const int lo = i + 2 < n ? hexValue(in.at(i + 2)) : -1;
        if (hi >= 0 && lo >= 0) {
            out += char(hi * 16 + lo);
            i += 2;
        } else {
            out += c; // a stray "=" is kept as written
        }
    }
    return out;
}

QString decodeHeaderText(const QByteArray &value)
{
    // Stateless strict UTF-8 first; any invalid sequence sends the whole value to windows-1251, or
    // to Latin-1 if that codec is unavailable.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(value);
    if (!utf8.hasError())
        return text;
    QStringDecoder cp1251("windows-1251");
    return cp1251.isValid() ? cp1251.decode(value) : QString::fromLatin1(value);
}

// Turns a location or reference as written into a URL: "\" separators and
// bare Windows paths ("C:\dir\file") as office suites sometimes write them.
QUrl toUrl(QString text)
{
    text = text.trimmed();
    static const QRegularExpression drivePath(u"^[A-Za-z]:[\\\\/]"_s);
    const bool isFile = text.startsWith(u"file:"_s, Qt::CaseInsensitive);
    // Backslashes become slashes only for file: URLs, drive paths and text with no colon (relative
    // paths); other schemes keep them.
    if (isFile || drivePath.match(text).hasMatch() || !text.contains(u':'))
        text.replace(u'\\', u'/');
    if (drivePath.match(text).hasMatch())
        text.prepend(u"file:///"_s);
    return QUrl(text, QUrl::TolerantMode);
}

// How two locations compare: file-system locations (Windows paths) ignore
// letter case; the fragment never counts.
QString locationKey(const QUrl &url)
{
    const QUrl clean = url.adjusted(QUrl::NormalizePathSegments);
    const QString scheme = clean.scheme();
    QString key = scheme + u"://"_s + clean.host(QUrl::FullyDecoded);
    if (clean.port() >= 0)
        key += u':' + QString::number(clean.port());
    key += clean.path(QUrl::FullyDecoded);
    if (clean.hasQuery())
        key += u'?' + clean.query(QUrl::FullyDecoded);
    if (scheme == u"file"_s || scheme == RelativeRoot.scheme())
        key = key.toLower();
    return key;
}

// Half-open byte offsets into the whole archive data.
struct Range {
    qsizetype begin;
    qsizetype end;
};

// The parts of a multipart body at [begin, end) delimited by "--boundary"
// lines. A missing closing delimiter keeps the last part up to the end.
// A delimiter only counts at the start of a line, so the body is walked line
// by line and each line compared once: the time stays linear in the size,
// however the lines and boundaries are made.
QList<Range> splitMultipart(const QByteArray &data, qsizetype begin, qsizetype end, const QByteArray &boundary)
{
    // Text before the first delimiter has no partStart, so a preamble never becomes a part.
    const QByteArray delimiter = "--" + boundary;
    QList<Range> parts;
    qsizetype partStart = -1;
    for (qsizetype pos = begin; pos < end;) {
        const Line line = lineAt(data, pos, end);
        const QByteArrayView text(data.constData() + pos, line.contentEnd - pos);
        if (!text.startsWith(delimiter)) {
            pos = line.next;
            continue;
        }
        const QByteArrayView rest = text.sliced(delimiter.size());
        const bool closing = rest.startsWith("--");
        // "--boundaryX" is some other delimiter and is treated as content; only trailing
        // whitespace may follow a real delimiter.
        if (!closing && !rest.trimmed().isEmpty()) {
            pos = line.next;
            continue;
        }
        if (partStart >= 0) {
            // The line break before the delimiter belongs to it.
            qsizetype partEnd = pos;
            if (partEnd > partStart && data.at(partEnd - 1) == '\n')
                --partEnd;
            if (partEnd > partStart && data.at(partEnd - 1) == '\r')
                --partEnd;
            // Two adjacent delimiters give an empty part rather than a negative range.
            parts.append({ partStart, std::max(partStart, partEnd) });
        }
        // Anything after the closing delimiter is ignored.
        if (closing)
            return parts;
        partStart = line.next;
        pos = line.next;
    }
    if (partStart >= 0 && partStart < end)
        parts.append({ partStart, end });
    return parts;
}

QByteArray decodeBody(const QByteArray &data, qsizetype begin, qsizetype end, const QByteArray &encoding)
{
    const QByteArrayView raw(data.constData() + begin, end - begin);
    const QByteArray enc = encoding.trimmed().toLower();
    // The encoding name is compared case-insensitively; 7bit, 8bit, binary, a missing name and any
    // unknown name all keep the raw bytes.
    if (enc == "base64")
        return QByteArray::fromBase64(raw.toByteArray()); // skips line breaks and stray characters
    if (enc == "quoted-printable")
        return decodeQuotedPrintable(raw);
    return raw.toByteArray();
}

void collectParts(
    const QByteArray &data, Range range, const HeaderBlock &headers, QList<MhtArchive::Part> &out, int depth)
{
    const ContentType ct = parseContentType(headers.value("content-type"));
    const QByteArray boundary = ct.params.value("boundary");
    // A multipart type with no boundary, or one nested eight levels deep, is kept as a single leaf
    // part with its raw body.
    if (ct.mimeType.startsWith("multipart/") && !boundary.isEmpty() && depth < 8) {
        for (const Range &r : splitMultipart(data, range.begin, range.end, boundary)) {
            const HeaderBlock inner = readHeaders(data, r.begin, r.end);
            // Each subpart has its own headers, and its body range starts after them.
            collectParts(data, { inner.bodyStart, r.end }, inner, out, depth + 1);
        }
        return;
    }
    MhtArchive::Part part;
    // A part with no Content-Type is taken as text/plain.
    part.mimeType = ct.mimeType.isEmpty() ? QByteArray("text/plain") : ct.mimeType;
    part.charset = ct.params.value("charset").trimmed().toLower();
    part.location = decodeHeaderText(headers.value("content-location"));
    QByteArray id = headers.value("content-id").trimmed();
    // Content-IDs are written in angle brackets; they are stored without them so cid: references
    // match.
    if (id.startsWith('<') && id.endsWith('>'))
        id = id.mid(1, id.size() - 2);
    part.contentId = decodeHeaderText(id);
    part.body = decodeBody(data, range.begin, range.end, headers.value("content-transfer-encoding"));
    out.append(std::move(part));
}

QByteArray declaredHtmlCharset(const QByteArray &body)
{
    static const QRegularExpression meta(
        u"<meta[^>]*charset\\s*=\\s*[\"']?\\s*([A-Za-z0-9_.:-]+)"_s, QRegularExpression::CaseInsensitiveOption);
    // Only the first 8192 bytes are searched, read as Latin-1 so each byte maps to one character.
    // The pattern covers both <meta charset=...> and a content value of "text/html; charset=...".
    const QRegularExpressionMatch m = meta.match(QString::fromLatin1(body.left(8192)));
    return m.hasMatch() ? m.captured(1).toLatin1().toLower() : QByteArray();
}

QString decodeHtmlEntities(QString value)
{
    // Only these four entities are decoded; others, such as &lt;, stay as written.
    if (!value.contains(u'&'))
        return value;
    value.replace(u"&amp;"_s, u"&"_s, Qt::CaseInsensitive);
    value.replace(u"&quot;"_s, u"\""_s, Qt::CaseInsensitive);
    value.replace(u"&#39;"_s, u"'"_s);
    value.replace(u"&apos;"_s, u"'"_s, Qt::CaseInsensitive);
    return value;
}

// A span [start, start + length) of the source text and the text that takes its place.
struct Replacement {
    qsizetype start;
    qsizetype length;
    QString text;
};

} // namespace

MhtArchive MhtArchive::load(const QString &filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(u"Cannot read the web archive \"%1\": %2"_s.arg(
            QDir::toNativeSeparators(filePath), SystemReason::of(file)));
    const QByteArray data = file.readAll();
    try {
        // Errors from parse carry no file name; they are rethrown with the native path in front.
        return parse(data);
    } catch (const AppError &e) {
        throw AppError(
            u"The web archive \"%1\" cannot be shown: %2"_s.arg(QDir::toNativeSeparators(filePath), e.message()));
    }
}

MhtArchive MhtArchive::parse(const QByteArray &data)
{
    // Some writers put blank lines before the headers.
    qsizetype start = 0;
    while (start < data.size() && (data.at(start) == '\r' || data.at(start) == '\n'))
        ++start;
    const HeaderBlock top = readHeaders(data, start, data.size());
    const QByteArray contentType = top.value("content-type");
    // Without a Content-Type the data is not treated as MIME.
    if (contentType.isEmpty())
        throw AppError(u"it is not a MIME message (no Content-Type header)"_s);
    const ContentType ct = parseContentType(contentType);
    // This is rejected here, whereas collectParts would keep such a body as one leaf part.
    if (ct.mimeType.startsWith("multipart/") && ct.params.value("boundary").isEmpty())
        throw AppError(u"the multipart message names no boundary"_s);

    MhtArchive archive;
    collectParts(data, { top.bodyStart, data.size() }, top, archive.m_parts, 0);
    // For example, a boundary that never starts a line leaves no parts. A single-part message
    // gives exactly one part.
    if (archive.m_parts.isEmpty())
        throw AppError(u"no part was found (the boundary \"%1\" never occurs)"_s.arg(
            QString::fromLatin1(ct.params.value("boundary"))));

    // The top Content-Location is the base for part locations that are relative.
    const QString base = decodeHeaderText(top.value("content-location"));
    if (!base.isEmpty())
        archive.m_base = toUrl(base);

    // m_keys runs parallel to m_parts. Parts without a location get an empty key, and a key from
    // locationKey always contains "://", so findLocation never matches those parts.
    for (const Part &p : std::as_const(archive.m_parts)) {
        archive.m_keys.append(p.location.isEmpty() ? QString() : locationKey(archive.absoluteLocation(p)));
    }

    // The start parameter names the main part by its Content-ID.
    QByteArray startId = ct.params.value("start").trimmed();
    if (startId.startsWith('<') && startId.endsWith('>'))
        startId = startId.mid(1, startId.size() - 2);
    if (!startId.isEmpty())
        archive.m_main = archive.findContentId(QString::fromLatin1(startId));
    // The loop stops at the first text/html part because m_main is then no longer negative.
    for (int i = 0; archive.m_main < 0 && i < archive.m_parts.size(); ++i) {
        if (archive.m_parts.at(i).mimeType == "text/html")
            archive.m_main = i;
    }
    if (archive.m_main < 0)
        archive.m_main = 0;
    return archive;
}

QUrl MhtArchive::absoluteLocation(const Part &part) const
{
    const QUrl base = m_base.isValid() && !m_base.isRelative() ? m_base : RelativeRoot;
    return base.resolved(toUrl(part.location));
}

QUrl MhtArchive::baseOf(int index) const
{
    const Part &own = m_parts.at(index);
    if (!own.location.isEmpty())
        return absoluteLocation(own);
    if (m_main >= 0 && m_main != index && !m_parts.at(m_main).location.isEmpty())
        return absoluteLocation(m_parts.at(m_main));
    return m_base.isValid() && !m_base.isRelative() ? m_base : RelativeRoot;
}

int MhtArchive::findLocation(const QUrl &url) const
{
    if (!url.isValid())
        return -1;
    const QString key = locationKey(url);
    // Exact key match; when two parts share a location, the first one is found.
    return int(m_keys.indexOf(key));
}

int MhtArchive::findRawLocation(const QString &location) const
{
    // Fallback comparison of locations as written: slashes unified, case ignored. It covers text
    // that does not come out as the same URL after parsing.
    QString wanted = location.trimmed();
    wanted.replace(u'\\', u'/');
    for (int i = 0; i < m_parts.size(); ++i) {
        QString have = m_parts.at(i).location.trimmed();
        have.replace(u'\\', u'/');
        if (!have.isEmpty() && have.compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int MhtArchive::findContentId(const QString &id) const
{
    // The empty id returns -1, so parts without a Content-ID, whose id is empty, are never
    // matched.
    if (id.isEmpty())
        return -1;
    for (int i = 0; i < m_parts.size(); ++i) {
        if (m_parts.at(i).contentId.compare(id, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int MhtArchive::resolve(int from, const QString &reference) const
{
    if (from < 0 || from >= m_parts.size())
        return -1;
    QString ref = reference.trimmed();
    // The fragment is dropped for the lookup; linkedText puts it back on the rewritten URL.
    const qsizetype hash = ref.indexOf(u'#');
    if (hash >= 0)
        ref.truncate(hash);
    if (ref.isEmpty())
        return -1;
    // For example, "cid:%3Cimg@x%3E" becomes "img@x" after percent-decoding and bracket removal.
    if (ref.startsWith(u"cid:"_s, Qt::CaseInsensitive)) {
        QString id = QUrl::fromPercentEncoding(ref.mid(4).toUtf8());
        if (id.startsWith(u'<') && id.endsWith(u'>'))
            id = id.mid(1, id.size() - 2);
        return findContentId(id);
    }

    // Three tries in order: the URL resolved against the part's base, then the raw text, then the
    // raw text percent-decoded, so "my%20pic.png" can match the location "my pic.png".
    int found = findLocation(baseOf(from).resolved(toUrl(ref)));
    if (found < 0)
        found = findRawLocation(ref);
    if (found < 0 && ref.contains(u'%'))
        found = findRawLocation(QUrl::fromPercentEncoding(ref.toUtf8()));
    return found;
}

bool MhtArchive::isTextPart(const Part &part)
{
    // Text, XML and JavaScript types count as text.
    return part.mimeType.startsWith("text/") || part.mimeType.endsWith("+xml") || part.mimeType.endsWith("/xml")
        || part.mimeType == "application/javascript" || part.mimeType == "application/x-javascript";
}

QString MhtArchive::text(int index) const
{
    const Part &part = m_parts.at(index);
    // Charset order: the part header, then for HTML the meta tag, then a byte order mark, then
    // strict UTF-8, then windows-1251.
    QByteArray charset = part.charset;
    if (charset.isEmpty() && part.mimeType == "text/html")
        charset = declaredHtmlCharset(part.body);
    if (charset.isEmpty()) {
        if (const auto bom = QStringConverter::encodingForData(part.body))
            return QStringDecoder(*bom).decode(part.body);
        QStringDecoder utf8(QStringDecoder::Utf8);
        QString text = utf8.decode(part.body);
        if (!utf8.hasError())
            return text;
        charset = "windows-1251";
    }
    // An unknown charset name falls back to windows-1251, and to Latin-1 if that codec is
    // unavailable too.
    QStringDecoder decoder(charset.constData());
    if (!decoder.isValid())
        decoder = QStringDecoder("windows-1251");
    if (!decoder.isValid())
        return QString::fromLatin1(part.body);
    return decoder.decode(part.body);
}

QString MhtArchive::linkedText(int index, const std::function<QString(int)> &partUrl) const
{
    const Part &part = m_parts.at(index);
    const bool html = part.mimeType == "text/html";
    const bool css = part.mimeType == "text/css";
    const QString source = text(index);
    // Only HTML and CSS are rewritten; other parts come back decoded but unchanged.
    if (!html && !css)
        return source;

    QList<Replacement> replacements;
    QHash<QString, int> resolved;
    // Adds a replacement for one reference at [start, start + length) when it names a part.
    auto link = [&](qsizetype start, qsizetype length) {
        // An empty value, such as url(""), names nothing and is skipped.
        if (start < 0 || length <= 0)
            return;
        QString ref = source.mid(start, length);
        if (html)
            ref = decodeHtmlEntities(ref);
        ref = ref.trimmed();
        // Style attributes quote their url() with entities: url(&quot;a.png&quot;).
        if (ref.size() >= 2 && (ref.front() == u'"' || ref.front() == u'\'') && ref.back() == ref.front())
            ref = ref.sliced(1, ref.size() - 2).trimmed();
        // A pure fragment points within the page itself and is left alone.
        if (ref.startsWith(u'#'))
            return;
        // Pages name the same few parts over and over.
        auto known = resolved.constFind(ref);
        // The cache is keyed by the cleaned reference and also stores misses (-1).
        if (known == resolved.constEnd())
            known = resolved.insert(ref, resolve(index, ref));
        const int target = *known;
        if (target < 0)
            return;
        // Example: "a.htm#x" that resolves to part 3 becomes partUrl(3) followed by "#x".
        const qsizetype hash = ref.indexOf(u'#');
        replacements.append({ start, length, partUrl(target) + (hash >= 0 ? ref.mid(hash) : QString()) });
    };
    auto scan = [&](const QRegularExpression &re, auto &&onMatch) {
        for (auto it = re.globalMatch(source); it.hasNext();)
            onMatch(it.next());
    };
    // The value group that matched among 2..4 (double-quoted, single-quoted, bare).
    auto linkValue = [&](const QRegularExpressionMatch &m) {
        for (int g = 2; g <= 4; ++g) {
            if (m.capturedStart(g) >= 0) {
                link(m.capturedStart(g), m.capturedLength(g));
                return;
            }
        }
    };

    // The CSS patterns also run on HTML, so both <style> blocks and style attributes are covered.
    static const QRegularExpression cssUrl(
        u"url\\(\\s*(\"([^\"]*)\"|'([^']*)'|([^)\\s\"']+))\\s*\\)"_s, QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression cssImport(
        u"@import\\s+(\"([^\"]*)\"|'([^']*)')"_s, QRegularExpression::CaseInsensitiveOption);
    scan(cssUrl, linkValue);
    scan(cssImport, linkValue);

    if (html) {
        static const QRegularExpression attribute(
            u"\\b(?:src|href|background|poster|data|lowsrc|dynsrc|longdesc)\\s*=\\s*(\"([^\"]*)\"|'([^']*)'|([^\\s\"'>]+))"_s,
            QRegularExpression::CaseInsensitiveOption);
        scan(attribute, linkValue);

        // srcset lists "url width" candidates separated by commas.
        static const QRegularExpression srcset(
            u"\\bsrcset\\s*=\\s*(\"([^\"]*)\"|'([^']*)')"_s, QRegularExpression::CaseInsensitiveOption);
        // Each URL is the first non-blank run after the start or a comma. For example, "a.png 1x,
        // b.png 2x" yields a.png and b.png; the capture offset is added to the list's start to get
        // its position in source.
        static const QRegularExpression candidate(u"(?:^|,)\\s*([^\\s,]+)"_s);
        scan(srcset, [&](const QRegularExpressionMatch &m) {
            const int g = m.capturedStart(2) >= 0 ? 2 : 3;
            const QString list = m.captured(g);
            for (auto it = candidate.globalMatch(list); it.hasNext();) {
                const QRegularExpressionMatch c = it.next();
                link(m.capturedStart(g) + c.capturedStart(1), c.capturedLength(1));
            }
        });
    }

    if (replacements.isEmpty())
        return source;
    // The scans add matches out of order, so they are sorted by position before splicing.
    std::sort(replacements.begin(), replacements.end(),
        [](const Replacement &a, const Replacement &b) { return a.start < b.start; });
    QString out;
    out.reserve(source.size() + replacements.size() * 40);
    qsizetype pos = 0;
    for (const Replacement &r : std::as_const(replacements)) {
        if (r.start < pos)
            continue; // overlapping matches: the first one wins
        out += QStringView(source).sliced(pos, r.start - pos);
        out += r.text;
        pos = r.start + r.length;
    }
    out += QStringView(source).sliced(pos);
    return out;
}
