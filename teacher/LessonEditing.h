#pragma once

#include <QString>

// Rules of the lesson tab that need no window.
namespace LessonEditing {

// The title a new topic gets, the same for its row and its tree node. Line
// breaks become blanks (each CR LF one blank) and leading blanks and tabs go:
// the tree file marks depth with leading tabs and ends a title at a line
// break, so such a title would come back from the file one level deeper,
// break the load or split in two. Throws AppError naming the characters when
// the title holds any that the tree file's code page cannot store.
QString topicTitle(const QString &typed);

// The text stored for a file chosen in a dialog: the chosen path less the
// course directory and the separator after it. The characters dropped are
// not compared with the directory (a file outside it keeps the rest of its
// path). Directory levels are written with "\" so that the course stays
// readable to the Windows tools teachers use; paths are resolved with either.
QString storedPath(const QString &appDir, const QString &chosen);

} // namespace LessonEditing
