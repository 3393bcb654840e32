#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One topic of the tree as the tree file stores it: a title and its subtopics.
struct TreeNodeData {
    QString text;
    QList<TreeNodeData> children;
};
using TreeNodes = QList<TreeNodeData>;

// The course's topic tree file (log.log): Windows-1251 text, one line per
// node in pre-order, the depth given by leading tabs.
//
// The object remembers how the last load went, because a file that failed to
// load must not be silently replaced by the part of it that was read: the
// file is rewritten only once the tree has been changed since, and then the
// old file is kept beside it as "<name>.bak". Every write goes to a temporary
// file that is renamed over the old one, so a crash or a full disk never
// leaves a truncated tree file behind.
class TreeFile {
public:
    explicit TreeFile(QString path);

    const QString &path() const { return m_path; }

    // Reads the file into nodes. When the file cannot be opened, nodes is left
    // as it was; otherwise it is replaced by what was read, which on a bad
    // level is every line before it. Both failures throw AppError.
    void load(TreeNodes &nodes);

    // Tells the file that the tree differs from what load() gave.
    void markChanged() { m_changedSinceLoad = true; }

    bool loadFailed() const { return m_loadFailed; }

    // Writes the tree, minding a failed load (see above). Throws AppError
    // when the file (or the backup) cannot be written; the old file is then
    // left as it was.
    void save(const TreeNodes &nodes);

    // The codec on its own.
    // A NUL byte ends the text: it and everything after it, to the end of
    // the file, are ignored, as a text read up to its terminator would be.
    // Throws AppError on a bad level after nodes received the lines before it.
    static void decode(const QByteArray &bytes, TreeNodes &nodes);
    // Throws AppError when a title cannot be stored (see canEncode).
    static QByteArray encode(const TreeNodes &nodes);

    // True when the title survives a write and a read unchanged in its
    // characters: everything in Windows-1251 and no line break or NUL.
    // (Leading blanks are stored, but are read back as extra depth.)
    static bool canEncode(const QString &text);

    // Plain reading and writing, without the failed-load rule.
    static void read(const QString &path, TreeNodes &nodes);
    static void write(const QString &path, const TreeNodes &nodes);

private:
    QString m_path;
    bool m_loadFailed = false;
    bool m_changedSinceLoad = false;
};
