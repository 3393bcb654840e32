#include "TreeFile.h"

#include "AppError.h"
#include "SystemReason.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

using namespace Qt::StringLiterals;

namespace {

constexpr auto codePage = "windows-1251";

QString displayPath(const QString &path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

[[noreturn]] void cannotCreate(const QString &path, const QString &reason)
{
    throw AppError(u"Cannot create file \"%1\". %2"_s.arg(displayPath(path), reason));
}

bool isBlank(QChar c)
{
    return c == u'\t' || c == u' ';
}

// Appends one line's node where its depth puts it. `path` holds the child
// lists from the top level down to the children of the node added last, so
// its size minus one is that node's level plus one.
void place(QList<TreeNodes *> &path, qsizetype depth, QString text)
{
    const qsizetype level = path.size() - 2; // of the node added last; -1 before the first
    qsizetype newLevel;
    if (level < 0) {
        newLevel = 0; // the first line is top-level however deep it is marked
    } else if (depth > level + 1) {
        throw AppError(u"Invalid level (%1) for item \"%2\""_s.arg(depth).arg(text));
    } else {
        newLevel = depth;
    }
    path.resize(newLevel + 1);
    TreeNodes *siblings = path.last();
    siblings->append(TreeNodeData { std::move(text), {} });
    // Only lists below this one are ever grown before the path is cut back
    // above them, so the pointer stays valid.
    path.append(&siblings->last().children);
}

void appendNodes(QString &out, const TreeNodes &nodes, int level)
{
    for (const TreeNodeData &node : nodes) {
        out += QString(level, u'\t') + node.text + u"\r\n"_s;
        appendNodes(out, node.children, level + 1);
    }
}

bool hasLineBreak(const QString &text)
{
    return text.contains(u'\r') || text.contains(u'\n') || text.contains(QChar(0));
}

// The first node, in file order, whose title fails the test.
const TreeNodeData *findTitle(const TreeNodes &nodes, bool (*fails)(const QString &))
{
    for (const TreeNodeData &node : nodes) {
        if (fails(node.text)) {
            return &node;
        }
        if (const TreeNodeData *found = findTitle(node.children, fails)) {
            return found;
        }
    }
    return nullptr;
}

// The encoder puts '?' for what it cannot store and does not always say so;
// a round trip tells for sure.
bool roundTrips(const QString &text, QByteArray *bytes = nullptr)
{
    QStringEncoder encoder(codePage);
    QStringDecoder decoder(codePage);
    QByteArray encoded = encoder.encode(text);
    if (encoder.hasError() || QString(decoder.decode(encoded)) != text) {
        return false;
    }
    if (bytes) {
        *bytes = std::move(encoded);
    }
    return true;
}

[[noreturn]] void cannotStore(const TreeNodeData &node)
{
    throw AppError(u"The topic \"%1\" cannot be saved: its title holds a line break or characters "
                   "that Windows-1251 has no code for"_s.arg(node.text));
}

} // namespace

TreeFile::TreeFile(QString path)
    : m_path(std::move(path))
{ }

void TreeFile::load(TreeNodes &nodes)
{
    m_loadFailed = true;
    m_changedSinceLoad = false;
    read(m_path, nodes);
    m_loadFailed = false;
}

void TreeFile::save(const TreeNodes &nodes)
{
    if (m_loadFailed) {
        if (!m_changedSinceLoad) {
            return; // the tree is still (part of) the file that failed: keep the file
        }
        if (QFileInfo::exists(m_path)) {
            const QString backup = m_path + u".bak"_s;
            if (QFileInfo::exists(backup) && !QFile::remove(backup)) {
                cannotCreate(backup, SystemReason::of(QFile(backup)));
            }
            QFile old(m_path);
            if (!old.copy(backup)) {
                cannotCreate(backup, SystemReason::of(old));
            }
        }
    }
    write(m_path, nodes);
    m_loadFailed = false;
    m_changedSinceLoad = false;
}

void TreeFile::decode(const QByteArray &bytes, TreeNodes &nodes)
{
    nodes.clear();
    const qsizetype nul = bytes.indexOf('\0');
    QStringDecoder decoder(codePage);
    const QString text = decoder.decode(nul < 0 ? QByteArrayView(bytes) : QByteArrayView(bytes).first(nul));

    QList<TreeNodes *> path { &nodes };
    const qsizetype size = text.size();
    qsizetype pos = 0;
    while (pos < size) {
        qsizetype depth = 0;
        while (pos + depth < size && isBlank(text.at(pos + depth))) {
            ++depth;
        }
        const qsizetype start = pos + depth;
        qsizetype end = start;
        while (end < size && text.at(end) != u'\r' && text.at(end) != u'\n') {
            ++end;
        }
        place(path, depth, text.mid(start, end - start));
        pos = end;
        if (pos < size && text.at(pos) == u'\r') {
            ++pos;
        }
        if (pos < size && text.at(pos) == u'\n') {
            ++pos;
        }
    }
}

QByteArray TreeFile::encode(const TreeNodes &nodes)
{
    if (const TreeNodeData *bad = findTitle(nodes, hasLineBreak)) {
        cannotStore(*bad);
    }
    QString text;
    appendNodes(text, nodes, 0);
    // One round trip of the whole text; only when it fails is the culprit sought.
    QByteArray bytes;
    if (!roundTrips(text, &bytes)) {
        const TreeNodeData *bad = findTitle(nodes, [](const QString &title) { return !TreeFile::canEncode(title); });
        cannotStore(bad ? *bad : TreeNodeData {});
    }
    return bytes;
}

bool TreeFile::canEncode(const QString &text)
{
    return !hasLineBreak(text) && roundTrips(text);
}

void TreeFile::read(const QString &path, TreeNodes &nodes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw AppError(u"Cannot open file \"%1\". %2"_s.arg(displayPath(path), SystemReason::of(file)));
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        throw AppError(u"Cannot read file \"%1\". %2"_s.arg(displayPath(path), SystemReason::of(file)));
    }
    decode(bytes, nodes);
}

void TreeFile::write(const QString &path, const TreeNodes &nodes)
{
    const QByteArray bytes = encode(nodes);

    // A read-only file stays as it is, although the directory would let us
    // rename over it.
    const QFileInfo info(path);
    if (info.exists() && !info.isWritable()) {
        QFile probe(path);
        cannotCreate(
            path, probe.open(QIODevice::WriteOnly | QIODevice::Append) ? u"Access denied"_s : SystemReason::of(probe));
    }

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        cannotCreate(path, SystemReason::of(file));
    }
    // The write is buffered, and commit() does not notice when the final
    // flush falls short (a full disk): flush here and check it ourselves.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString reason = SystemReason::of(file);
        file.cancelWriting();
        cannotCreate(path, reason);
    }
    if (!file.commit()) {
        cannotCreate(path, SystemReason::of(file));
    }
}
