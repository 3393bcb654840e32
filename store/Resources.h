#pragma once

#include <QString>

class Table;

// The course directory: the process's current directory, read once when the
// main window is created; it never changes afterwards.
namespace AppDir {
const QString &path();
void set(const QString &dir);
// AppDir joined with a name: "<AppDir>/<name>" (two separators in a row at the root).
QString file(const QString &name);
} // namespace AppDir

// The kinds of topic resources, each named by its field of table urok.
enum class ResourceKind { Htm, Jpg, Avi, Test, Mid, Wav, Exe };

namespace Resources {

QString fieldName(ResourceKind kind);

// The existence test of the whole program: yes only for an existing file;
// a directory, or a path naming nothing, gives no.
bool fileExists(const QString &path);

// Turns a stored path (relative to the course directory, "\" separated, as
// written on Windows) into a real file path under dir: "\" becomes "/", and
// when that exact path names no file, each component is matched ignoring
// letter case. A program stored as "X.exe" that is not there resolves to a
// native program "X" beside it.
QString resolveStoredPath(const QString &dir, const QString &stored, ResourceKind kind);

// The field is neither null nor the empty text (decides which commands are enabled).
bool isPresent(const Table &urok, ResourceKind kind);
// AppDir + separator + the field's text; call only for a non-null value.
QString resolve(const Table &urok, ResourceKind kind);
// Not null and resolve() names an existing file.
bool isUsable(const Table &urok, ResourceKind kind);

} // namespace Resources
