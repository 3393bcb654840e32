/*
 * Keeps the application directory and turns the resource names stored in a lesson row into file
 * paths under it. A stored name may use backslashes, and its letter case may differ from the disk.
 * Resolving therefore tries the exact path, then a case-insensitive walk, and for programs a
 * native file without .exe. isPresent asks only whether a name is stored, while isUsable also
 * needs the resolved file to exist.
 */
#include "Resources.h"

#include "Table.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {
QString g_appDir;
}

namespace AppDir {

const QString &path()
{
    return g_appDir;
}

void set(const QString &dir)
{
    // The platform's form: no trailing separator, except at the root.
    g_appDir = QDir::cleanPath(dir);
}

QString file(const QString &name)
{
    return g_appDir + u'/' + name;
}

} // namespace AppDir

namespace Resources {

QString fieldName(ResourceKind kind)
{
    // Each kind names the table column that stores its file name.
    switch (kind) {
    case ResourceKind::Htm:
        return u"htm"_s;
    case ResourceKind::Jpg:
        return u"jpg"_s;
    case ResourceKind::Avi:
        return u"avi"_s;
    case ResourceKind::Test:
        return u"test"_s;
    case ResourceKind::Mid:
        return u"mid"_s;
    case ResourceKind::Wav:
        return u"wav"_s;
    case ResourceKind::Exe:
        return u"exe"_s;
    }
    return {};
}

bool fileExists(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

namespace {

// Finds dir/relative matching each component ignoring letter case; empty
// when some component has no match.
QString findIgnoringCase(const QString &dir, const QStringList &components)
{
    QString current = dir;
    for (qsizetype i = 0; i < components.size(); ++i) {
        const QString &component = components.at(i);
        const QString exact = current + u'/' + component;
        const bool last = i + 1 == components.size();
        // The exact name is tried first, so a directory is listed only when the case differs; only
        // the last component has to be a file.
        if (last ? QFileInfo(exact).isFile() : QFileInfo(exact).isDir()) {
            current = exact;
            continue;
        }
        const QDir d(current);
        const QStringList entries = d.entryList(
            last ? QDir::Files | QDir::Hidden | QDir::System : QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
        QString found;
        for (const QString &entry : entries) {
            // If several entries differ only in case, the first match in the listing wins.
            if (entry.compare(component, Qt::CaseInsensitive) == 0) {
                found = entry;
                break;
            }
        }
        if (found.isEmpty()) {
            return {};
        }
        current = current + u'/' + found;
    }
    return current;
}

} // namespace

QString resolveStoredPath(const QString &dir, const QString &stored, ResourceKind kind)
{
    QString relative = stored;
    relative.replace(u'\\', u'/');
    const QString plain = dir + u'/' + relative;
    // An empty text names the course directory itself, never a file.
    if (relative.isEmpty() || fileExists(plain)) {
        return plain;
    }
    const QStringList components = relative.split(u'/', Qt::SkipEmptyParts);
    for (const QString &c : components) {
        // A path that climbs with .. is not searched and comes back as given.
        if (c == u".."_s) {
            return plain;
        }
    }
    QString found = findIgnoringCase(dir, components);
    if (found.isEmpty() && kind == ResourceKind::Exe && relative.endsWith(u".exe"_s, Qt::CaseInsensitive)) {
        // Courses made on Windows name their programs "X.exe"; a native
        // program "X" beside it serves instead.
        QStringList native = components;
        native.last().chop(4);
        found = findIgnoringCase(dir, native);
        // The native replacement must be executable: "Run.exe" may become "Run", but a plain data
        // file named Run is rejected.
        if (!found.isEmpty() && !QFileInfo(found).isExecutable()) {
            found.clear();
        }
    }
    // When nothing matches, the plain path is returned; fileExists then rejects it, so callers
    // always receive a path.
    return found.isEmpty() ? plain : found;
}

bool isPresent(const Table &urok, ResourceKind kind)
{
    const QVariant v = urok.value(fieldName(kind));
    if (!v.isValid() || v.isNull()) {
        return false;
    }
    // An empty stored string counts as absent, the same as null.
    return !v.toString().isEmpty();
}

QString resolve(const Table &urok, ResourceKind kind)
{
    return resolveStoredPath(AppDir::path(), urok.value(fieldName(kind)).toString(), kind);
}

bool isUsable(const Table &urok, ResourceKind kind)
{
    const QVariant v = urok.value(fieldName(kind));
    if (!v.isValid() || v.isNull()) {
        return false;
    }
    // Unlike isPresent, this also requires the resolved file to exist on disk.
    return fileExists(resolve(urok, kind));
}

} // namespace Resources
