/*
 * Turns what the teacher typed or chose in a dialog into the text the course stores: a topic title
 * fit for the tree file, or a file path relative to the course directory.
 */
#include "LessonEditing.h"

#include "AppError.h"
#include "TreeFile.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace LessonEditing {

QString topicTitle(const QString &typed)
{
    QString title = typed;
    // CR LF is replaced before the lone CR and LF so that it gives one blank, not two: "A\r\nB"
    // becomes "A B".
    title.replace(u"\r\n"_s, u" "_s);
    title.replace(u'\r', u' ');
    title.replace(u'\n', u' ');
    // Only leading blanks and tabs are dropped; trailing ones are kept.
    qsizetype start = 0;
    while (start < title.size() && (title.at(start) == u' ' || title.at(start) == u'\t')) {
        ++start;
    }
    title.remove(0, start);
    // The whole title is checked at once; the scan per character runs only when that fails, to
    // name the characters that cannot be stored.
    if (!TreeFile::canEncode(title)) {
        QStringList bad;
        const QList<uint> codePoints = title.toUcs4();
        for (const uint codePoint : codePoints) {
            const char32_t c = char32_t(codePoint);
            const QString one = QString::fromUcs4(&c, 1);
            if (TreeFile::canEncode(one)) {
                continue;
            }
            // Control characters are shown as their code in hex padded to four digits, for example
            // 27 as "U+001b"; others are shown quoted.
            const QString shown
                = codePoint < 0x20 ? u"U+%1"_s.arg(qulonglong(codePoint), 4, 16, QChar(u'0')) : u"«%1»"_s.arg(one);
            // Each character is listed once, however often it occurs.
            if (!bad.contains(shown)) {
                bad.append(shown);
            }
        }
        throw AppError(u"Название раздела нельзя сохранить в файле тем: в нём есть знаки, которых нет в кодировке "
                       "Windows-1251 (%1). Замените или уберите их"_s.arg(bad.join(u", "_s)));
    }
    return title;
}

QString storedPath(const QString &appDir, const QString &chosen)
{
    // Skips the directory and one separator, unless the directory already ends in one. With appDir
    // "C:/course" (9 characters) and chosen "C:/course/t/a.txt", cut is 10 and the result is
    // "t\a.txt".
    const qsizetype cut = appDir.size() + (appDir.endsWith(u'/') || appDir.endsWith(u'\\') ? 0 : 1);
    QString stored = chosen.mid(cut);
    stored.replace(u'/', u'\\');
    return stored;
}

} // namespace LessonEditing
