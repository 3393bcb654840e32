/*
 * Turns a question file in GIFT, Aiken or CSV into single-choice questions and writes them out as
 * a test folder. readFile checks the file's size, decodeText turns its bytes into text,
 * detectFormat picks a parser, and each parser reports faults as AppError messages that begin
 * "строка N". Questions of other kinds are only listed in skipped. After parsing, every picture is
 * checked to lie beside the file. writeFolder then builds numbered pages, an answer key and copied
 * pictures in a hidden temporary folder and renames it into place.
 */
#include "TestImport.h"

#include "AppError.h"
#include "Windows1251.h"
#include "SystemReason.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QUrl>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace TestImport {

namespace {

// A question file is a few hundred kilobytes at most; anything far larger is
// not one, and is not read into memory whole.
constexpr qint64 maxFileSize = 16 * 1024 * 1024;

// Answer letters. The position of a letter in this string is the option's index, so 'C' is index
// 2.
const QString letters = u"ABCDE"_s;

// readFile later joins messages that begin this way to the file name with a comma instead of a
// colon.
[[noreturn]] void lineError(int line, const QString &what)
{
    throw AppError(u"строка %1: %2"_s.arg(line).arg(what));
}

QString tooManyOptions(qsizetype count)
{
    return u"больше пяти вариантов ответа (%1)"_s.arg(count);
}

const QString noRightAnswer = u"у вопроса нет верного ответа"_s;
const QString twoRightAnswers = u"у вопроса больше одного верного ответа"_s;

// Plain text as HTML: markup characters escaped, line breaks kept.
QString plainToHtml(const QString &text)
{
    return text.toHtmlEscaped().replace(u'\n', u"<br>"_s);
}

// The checks run in this order. Six options with none marked right therefore report too many
// options first.
void checkOptions(int line, const QStringList &options, int rightCount)
{
    if (options.isEmpty()) {
        lineError(line, u"у вопроса нет вариантов ответа"_s);
    }
    if (options.size() > MaxOptions) {
        lineError(line, tooManyOptions(options.size()));
    }
    if (rightCount == 0) {
        lineError(line, noRightAnswer);
    }
    if (rightCount > 1) {
        lineError(line, twoRightAnswers);
    }
}

// Text lines with their numbers; CR LF, CR and LF all end a line.
QStringList splitLines(const QString &text)
{
    // CR LF is replaced before lone CR. Otherwise each CR LF would become two breaks and shift
    // every later line number by one. Line numbers are list index + 1.
    QString unified = text;
    unified.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
    return unified.split(u'\n');
}

// ---- GIFT ------------------------------------------------------------------

// Index of the first c at or after from that no backslash escapes, or -1.
qsizetype findUnescaped(const QString &text, QChar c, qsizetype from = 0)
{
    // A backslash skips the character after it. In "a\{b{" the search for '{' returns 4, not 2.
    for (qsizetype i = from; i < text.size(); ++i) {
        if (text.at(i) == u'\\') {
            ++i;
        } else if (text.at(i) == c) {
            return i;
        }
    }
    return -1;
}

qsizetype findUnescaped(const QString &text, QStringView what, qsizetype from = 0)
{
    for (qsizetype i = from; i < text.size(); ++i) {
        if (text.at(i) == u'\\') {
            ++i;
        } else if (QStringView(text).mid(i).startsWith(what)) {
            return i;
        }
    }
    return -1;
}

// A backslash followed by any other character, or standing last in the text, stays in the output
// as it is.
QString unescapeGift(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\\' && i + 1 < text.size()) {
            const QChar next = text.at(i + 1);
            if (next == u'n') {
                out += u'\n';
                ++i;
                continue;
            }
            if (u"~=#{}:\\"_s.contains(next)) {
                out += next;
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

enum class TextFormat { Plain, Html };

// Each instance reads one file. The picture-name maps are shared by all its questions, so names
// stay unique across the whole output folder.
class GiftReader {
public:
    ImportedTest read(const QString &text);

private:
    void readQuestion(int line, const QString &block);
    QString toHtml(const QString &raw, TextFormat format, int line, QList<Picture> &pictures);
    QString sanitize(const QString &html, int line, QList<Picture> &pictures);
    QString pictureName(const QString &source);

    ImportedTest m_test;
    QHash<QString, QString> m_pictureNames;
    QSet<QString> m_usedNames;
};

// Questions are runs of non-blank lines. A comment or category line is skipped without ending the
// run, and blockLine keeps the run's first line number, with 0 meaning no run is open.
ImportedTest GiftReader::read(const QString &text)
{
    const QStringList lines = splitLines(text);
    QString block;
    int blockLine = 0;
    auto flush = [&] {
        if (blockLine != 0) {
            readQuestion(blockLine, block);
        }
        block.clear();
        blockLine = 0;
    };
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString trimmed = lines.at(i).trimmed();
        // Comments and category lines belong to no question.
        if (trimmed.startsWith(u"//"_s) || trimmed.startsWith(u"$CATEGORY:"_s, Qt::CaseInsensitive)) {
            continue;
        }
        if (trimmed.isEmpty()) {
            flush();
            continue;
        }
        if (blockLine == 0) {
            blockLine = int(i + 1);
        } else {
            block += u'\n';
        }
        block += lines.at(i);
    }
    flush();
    return m_test;
}

// Strips an optional ::title:: and format mark, then reads the first unescaped { } pair as the
// answer block. Questions that are not single choice go to skipped rather than failing.
void GiftReader::readQuestion(int line, const QString &block)
{
    QString rest = block.trimmed();
    QString title;
    if (rest.startsWith(u"::"_s)) {
        const qsizetype end = findUnescaped(rest, u"::", 2);
        if (end < 0) {
            lineError(line, u"название вопроса не закрыто знаками «::»"_s);
        }
        title = rest.mid(2, end - 2).trimmed();
        rest = rest.mid(end + 2).trimmed();
    }
    TextFormat format = TextFormat::Plain;
    static const QRegularExpression formatMark(
        u"^\\[(html|moodle|plain|markdown)\\]"_s, QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch m = formatMark.match(rest); m.hasMatch()) {
        // Only [html] changes how text is treated. The moodle, plain and markdown marks are
        // dropped, and their text is escaped as plain.
        if (m.captured(1).compare(u"html"_s, Qt::CaseInsensitive) == 0) {
            format = TextFormat::Html;
        }
        rest = rest.mid(m.capturedLength());
    }

    const qsizetype open = findUnescaped(rest, u'{');
    if (open < 0) {
        m_test.skipped.append({ line, u"описание без ответов"_s });
        return;
    }
    const qsizetype close = findUnescaped(rest, u'}', open + 1);
    if (close < 0) {
        lineError(line, u"блок ответов не закрыт скобкой «}»"_s);
    }
    const QString before = rest.left(open).trimmed();
    const QString after = rest.mid(close + 1).trimmed();
    QString body = rest.mid(open + 1, close - open - 1);
    // Text from "####" on inside the block is cut before the body is examined.
    if (const qsizetype general = findUnescaped(body, u"####"); general >= 0) {
        body.truncate(general);
    }
    body = body.trimmed();

    // Matches bodies such as "T", "false" or "TRUE#well done".
    static const QRegularExpression trueFalse(u"^(T|F|TRUE|FALSE)\\s*(#.*)?$"_s,
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    if (body.isEmpty()) {
        m_test.skipped.append({ line, u"эссе"_s });
        return;
    }
    if (body.startsWith(u'#')) {
        m_test.skipped.append({ line, u"числовой ответ"_s });
        return;
    }
    if (trueFalse.match(body).hasMatch()) {
        m_test.skipped.append({ line, u"верно/неверно"_s });
        return;
    }

    // Each unescaped '=' or '~' starts a new answer. Backslash pairs are copied still escaped, so
    // later searches for '#' and "->" skip them and unescapeGift resolves them. Only whitespace
    // may come before the first mark.
    struct Answer {
        QChar mark;
        QString text;
    };
    QList<Answer> answers;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body.at(i);
        if (c == u'\\') {
            if (answers.isEmpty()) {
                lineError(line, u"в блоке ответов текст перед первым знаком «=» или «~»"_s);
            }
            answers.last().text += c;
            if (i + 1 < body.size()) {
                answers.last().text += body.at(++i);
            }
        } else if (c == u'=' || c == u'~') {
            answers.append({ c, QString() });
        } else if (answers.isEmpty()) {
            if (!c.isSpace()) {
                lineError(line, u"в блоке ответов текст перед первым знаком «=» или «~»"_s);
            }
        } else {
            answers.last().text += c;
        }
    }

    bool anyWrong = false;
    bool partialWeights = false;
    int rightCount = 0;
    QStringList options;
    int right = -1;
    // Matches a leading weight such as "%50%" or "%-33,3%". A comma is read as the decimal point.
    static const QRegularExpression weight(u"^%(-?\\d+(?:[.,]\\d+)?)%"_s);
    for (Answer &a : answers) {
        if (findUnescaped(a.text, u"->") >= 0) {
            m_test.skipped.append({ line, u"на соответствие"_s });
            return;
        }
        if (const qsizetype feedback = findUnescaped(a.text, u'#'); feedback >= 0) {
            a.text.truncate(feedback);
        }
        a.text = a.text.trimmed();
        // A weight overrides the mark: "~%100%x" counts as right and "=%0%x" does not.
        bool isRight = a.mark == u'=';
        if (const QRegularExpressionMatch m = weight.match(a.text); m.hasMatch()) {
            const double w = m.captured(1).replace(u',', u'.').toDouble();
            a.text = a.text.mid(m.capturedLength()).trimmed();
            isRight = w >= 100;
            // Any weight strictly between 0 and 100 makes the question partial-credit multiple
            // choice, which is skipped.
            partialWeights = partialWeights || (w > 0 && w < 100);
        }
        if (a.mark == u'~') {
            anyWrong = true;
        }
        if (isRight) {
            ++rightCount;
            right = int(options.size());
        }
        options.append(a.text);
    }
    if (partialWeights) {
        m_test.skipped.append({ line, u"несколько верных ответов с весами"_s });
        return;
    }
    // A block with only '=' answers lists accepted answers to type, not options to choose from.
    if (!anyWrong) {
        m_test.skipped.append({ line, u"короткий ответ"_s });
        return;
    }
    // Reached only by blocks that passed every skip test above, so only single-choice questions
    // can fail here.
    checkOptions(line, options, rightCount);

    Question q;
    q.line = line;
    // Text on both sides of the block is joined by a gap. "The sky is {=blue ~green} today."
    // becomes "The sky is _____ today."
    QString text = before;
    if (!after.isEmpty()) {
        // A question with the answer inside its sentence: the gap shows where.
        text += u" _____ "_s + after;
    }
    if (text.trimmed().isEmpty()) {
        text = title;
    }
    if (text.trimmed().isEmpty()) {
        lineError(line, u"у вопроса нет текста"_s);
    }
    // Pictures found in the text and in every option collect in the question's one list.
    q.text = toHtml(text, format, line, q.pictures);
    for (const QString &o : std::as_const(options)) {
        if (o.isEmpty()) {
            lineError(line, u"пустой вариант ответа"_s);
        }
        q.options.append(toHtml(o, format, line, q.pictures));
    }
    q.right = right;
    m_test.questions.append(q);
}

// Unescapes first, so HTML questions are sanitized without backslash escapes, and plain ones are
// HTML-escaped.
QString GiftReader::toHtml(const QString &raw, TextFormat format, int line, QList<Picture> &pictures)
{
    const QString text = unescapeGift(raw).trimmed();
    if (format == TextFormat::Html) {
        return sanitize(text, line, pictures);
    }
    return plainToHtml(text);
}

// Course files are untrusted: of a question's markup only text formatting
// and pictures from beside the file survive; scripts, frames, links, styles
// and every attribute are dropped.
QString GiftReader::sanitize(const QString &html, int line, QList<Picture> &pictures)
{
    // Kept tags are written back bare, with no attributes.
    static const QSet<QString> kept = { u"b"_s, u"i"_s, u"u"_s, u"em"_s, u"strong"_s, u"sub"_s, u"sup"_s, u"br"_s,
        u"p"_s, u"div"_s, u"span"_s, u"ul"_s, u"ol"_s, u"li"_s, u"code"_s, u"pre"_s };
    static const QSet<QString> droppedWithContent
        = { u"script"_s, u"style"_s, u"iframe"_s, u"object"_s, u"embed"_s, u"noscript"_s, u"template"_s, u"svg"_s };
    // Group 1 is the closing slash, group 2 the tag name and group 3 the attribute text. A comment
    // matches with an empty group 2.
    static const QRegularExpression tag(
        u"<!--.*?-->|<\\s*(/?)\\s*([A-Za-z][A-Za-z0-9]*)([^>]*)>"_s, QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression src(
        u"\\bsrc\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>]+))"_s, QRegularExpression::CaseInsensitiveOption);

    QString out;
    qsizetype pos = 0;
    auto text = [&](qsizetype from, qsizetype to) {
        // Whatever '<' is left did not open a tag: it is a character of the text.
        out += html.mid(from, to - from).replace(u'<', u"&lt;"_s).replace(u'>', u"&gt;"_s);
    };
    QRegularExpressionMatchIterator it = tag.globalMatch(html);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // globalMatch still returns tags that lie inside content skipped by moving pos forward.
        if (m.capturedStart() < pos) {
            continue; // inside content dropped below
        }
        text(pos, m.capturedStart());
        pos = m.capturedEnd();
        const QString name = m.captured(2).toLower();
        const bool closing = !m.captured(1).isEmpty();
        if (name.isEmpty()) {
            continue; // a comment
        }
        if (droppedWithContent.contains(name)) {
            if (!closing) {
                // An unclosed element drops everything to the end of the text. A stray closing tag
                // is simply dropped.
                const qsizetype end = html.indexOf(u"</"_s + name, pos, Qt::CaseInsensitive);
                const qsizetype gt = end < 0 ? -1 : html.indexOf(u'>', end);
                pos = gt < 0 ? html.size() : gt + 1;
            }
            continue;
        }
        if (name == u"img"_s && !closing) {
            const QRegularExpressionMatch s = src.match(m.captured(3));
            if (!s.hasMatch()) {
                continue;
            }
            // Only one of the three alternatives can match, so joining them yields the single
            // captured value.
            QString ref = s.captured(1) + s.captured(2) + s.captured(3);
            ref.remove(u"@@PLUGINFILE@@/"_s);
            ref = QUrl::fromPercentEncoding(ref.toUtf8()).trimmed();
            const QString clean = QDir::cleanPath(ref);
            // Rejects empty references, colons (drive letters and URL schemes), backslashes,
            // absolute paths and paths that leave the folder. For example, "a/../../x.png" cleans
            // to "../x.png" and is rejected.
            if (ref.isEmpty() || ref.contains(u':') || ref.contains(u'\\') || clean.startsWith(u'/') || clean == u".."_s
                || clean.startsWith(u"../"_s)) {
                lineError(line, u"рисунок «%1» должен лежать в папке файла теста"_s.arg(ref));
            }
            static const QStringList formats = { u"png"_s, u"jpg"_s, u"jpeg"_s, u"gif"_s, u"bmp"_s };
            if (!formats.contains(QFileInfo(clean).suffix().toLower())) {
                lineError(line, u"рисунок «%1» не в формате PNG, JPEG, GIF или BMP"_s.arg(ref));
            }
            // The source is the path relative to the question file. The name is the one the
            // picture gets in the output folder.
            const Picture picture { clean, pictureName(clean) };
            if (!pictures.contains(picture)) {
                pictures.append(picture);
            }
            // The img tag is rewritten with only the output name, so any other attributes never
            // reach the page.
            out += u"<img src=\""_s + picture.name.toHtmlEscaped() + u"\" alt=\"\">"_s;
            continue;
        }
        // Tags outside both sets are removed while the text inside them stays.
        if (kept.contains(name)) {
            out += (closing ? u"</"_s : u"<"_s) + name + u'>';
        }
    }
    // Text after the last tag, or all of it when there are no tags.
    text(pos, html.size());
    return out;
}

// Pictures of several folders land in one: a name already taken by another
// picture gets a number in front.
QString GiftReader::pictureName(const QString &source)
{
    // The same source always gets the same name, so a picture used by several questions is copied
    // once.
    if (const auto it = m_pictureNames.constFind(source); it != m_pictureNames.constEnd()) {
        return *it;
    }
    const QString base = QFileInfo(source).fileName();
    QString name = base;
    // Compared in lower case. After "a/p.png" takes "p.png", "b/P.png" becomes "2_P.png".
    for (int n = 2; m_usedNames.contains(name.toLower()); ++n) {
        name = u"%1_%2"_s.arg(n).arg(base);
    }
    m_usedNames.insert(name.toLower());
    m_pictureNames.insert(source, name);
    return name;
}

} // namespace

ImportedTest parseGift(const QString &text)
{
    return GiftReader().read(text);
}

// An Aiken question is text lines, then options lettered "A)" or "A." in order, then "ANSWER: X".
// start holds the question's first line number for messages.
ImportedTest parseAiken(const QString &text)
{
    // Only capital letters start an option, and whitespace must follow the dot or bracket.
    static const QRegularExpression optionLine(u"^([A-Z])\\s*[.)]\\s+(.*)$"_s);
    static const QRegularExpression answerLine(u"^ANSWER\\s*:\\s*(.*)$"_s, QRegularExpression::CaseInsensitiveOption);
    ImportedTest test;
    const QStringList lines = splitLines(text);

    int start = 0; // line of the question being read, 0 between questions
    QStringList question;
    QStringList options;
    auto reset = [&] {
        start = 0;
        question.clear();
        options.clear();
    };
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int number = int(i + 1);
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty()) {
            if (start != 0 && !options.isEmpty()) {
                lineError(start, u"нет строки «ANSWER:» с верным ответом"_s);
            }
            // Blank lines inside the text before the options only separate paragraphs.
            if (start != 0) {
                // An empty entry joins as a paragraph break, so "a", "", "b" becomes "a<br><br>b".
                // Trailing empty entries are removed before the join.
                question.append(QString());
            }
            continue;
        }
        if (start == 0) {
            start = number;
        }
        if (const QRegularExpressionMatch a = answerLine.match(line); a.hasMatch()) {
            const QString given = a.captured(1).trimmed();
            // An empty answer counts as no right answer.
            checkOptions(start, options, given.isEmpty() ? 0 : 1);
            static const QRegularExpression letter(u"[A-Za-z]"_s);
            // "A, B" holds two letters and is reported as two right answers.
            if (given.count(letter) > 1) {
                lineError(start, twoRightAnswers);
            }
            const int right = letters.indexOf(given.toUpper());
            // A letter beyond the options read, such as "C" after only A and B, is rejected here.
            if (given.size() != 1 || right < 0 || right >= options.size()) {
                lineError(start, u"%1: в строке «ANSWER:» нет буквы одного из вариантов"_s.arg(noRightAnswer));
            }
            Question q;
            q.line = start;
            while (!question.isEmpty() && question.last().isEmpty()) {
                question.removeLast();
            }
            q.text = plainToHtml(question.join(u'\n'));
            for (const QString &o : std::as_const(options)) {
                q.options.append(plainToHtml(o));
            }
            q.right = right;
            test.questions.append(q);
            reset();
            continue;
        }
        // A line like "A. text" before any question text is taken as question text.
        if (const QRegularExpressionMatch o = optionLine.match(line); o.hasMatch() && !question.isEmpty()) {
            // Letters must run A, B, C with none missing: "A)" followed by "C)" fails at C, since
            // index 2 differs from 1 option read.
            const int index = o.captured(1).at(0).unicode() - u'A';
            if (index >= MaxOptions) {
                lineError(start, tooManyOptions(index + 1));
            }
            if (index != options.size()) {
                lineError(number, u"вариант %1 идёт не по порядку букв"_s.arg(o.captured(1)));
            }
            options.append(o.captured(2).trimmed());
            continue;
        }
        // A line after the options that is neither an option nor an answer line is appended to the
        // last option with a space.
        if (!options.isEmpty()) {
            // A long option wrapped onto the next line.
            options.last() += u' ' + line;
            continue;
        }
        question.append(line);
    }
    // A file that ends without an ANSWER line for its last question is an error at that question's
    // first line.
    if (start != 0) {
        lineError(start,
            options.isEmpty() ? u"у вопроса нет вариантов ответа"_s : u"нет строки «ANSWER:» с верным ответом"_s);
    }
    return test;
}

namespace {

// ---- CSV -------------------------------------------------------------------

struct Record {
    int line = 0;
    QStringList cells;
};

// Ties go to ';', including a first line with neither. "q;a,b;c" counts 2 against 1 and picks ';'.
QChar detectSeparator(const QString &text)
{
    // The first line decides: whichever of the two occurs more often outside quotes.
    int semicolons = 0;
    int commas = 0;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == u'"') {
            quoted = !quoted;
        } else if (!quoted && (c == u'\n' || c == u'\r')) {
            break;
        } else if (!quoted && c == u';') {
            ++semicolons;
        } else if (!quoted && c == u',') {
            ++commas;
        }
    }
    return semicolons >= commas ? u';' : u',';
}

// Quoted cells may span lines, and "" inside quotes stands for one quote. Each record keeps the
// line it starts on. Lines holding only whitespace produce no record.
QList<Record> readRecords(const QString &text, QChar separator)
{
    QList<Record> records;
    Record record { 1, { QString() } };
    int line = 1;
    bool quoted = false;
    bool any = false;
    auto endRecord = [&] {
        if (any) {
            records.append(record);
        }
        // line was already advanced, so the next record starts on the following line.
        record = Record { line, { QString() } };
        any = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < text.size() && text.at(i + 1) == u'"') {
                    record.cells.last() += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                if (c == u'\n') {
                    ++line;
                }
                if (c != u'\r') {
                    record.cells.last() += c;
                }
            }
            continue;
        }
        if (c == u'"') {
            quoted = true;
            any = true;
        } else if (c == separator) {
            record.cells.append(QString());
            any = true;
        } else if (c == u'\n' || c == u'\r') {
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') {
                ++i;
            }
            ++line;
            endRecord();
        } else {
            record.cells.last() += c;
            any = any || !c.isSpace();
        }
    }
    // An unclosed quote is reported at the line where its record began.
    if (quoted) {
        lineError(record.line, u"кавычка не закрыта"_s);
    }
    endRecord();
    return records;
}

// The answer column of a heading row holds a word, not letters.
bool isHeading(const Record &record)
{
    // "Answer" counts as a heading, but "ABC" does not: it is three letters, yet all of them lie
    // in A–E.
    static const QRegularExpression word(u"\\p{L}{3,}"_s);
    static const QRegularExpression letters(u"^[A-Ea-e,\\s]*$"_s);
    const QString answer = record.cells.last().trimmed();
    return word.match(answer).hasMatch() && !letters.match(answer).hasMatch();
}

} // namespace

ImportedTest parseCsv(const QString &text)
{
    ImportedTest test;
    QList<Record> records = readRecords(text, detectSeparator(text));
    for (Record &r : records) {
        for (QString &cell : r.cells) {
            cell = cell.trimmed();
        }
    }
    // Rows whose cells are all empty after trimming are dropped before the heading test, so a
    // heading below blank rows is still found.
    records.removeIf([](const Record &r) { return r.cells.join(QString()).isEmpty(); });
    if (!records.isEmpty() && isHeading(records.first())) {
        records.removeFirst();
    }
    for (const Record &r : std::as_const(records)) {
        if (r.cells.size() < 3) {
            lineError(r.line, u"нужны вопрос, варианты ответа и буква верного ответа"_s);
        }
        // Spreadsheets keep the five option columns: empty ones at the end are unused.
        QStringList options = r.cells.mid(1, r.cells.size() - 2);
        while (!options.isEmpty() && options.last().isEmpty()) {
            options.removeLast();
        }
        const QString given = r.cells.last();
        // Cyrillic letters are counted too. A Cyrillic "А" passes as one given answer, then fails
        // the Latin check below with its own message.
        static const QRegularExpression letter(u"[A-Za-zА-Яа-яЁё]"_s);
        const int found = int(given.count(letter));
        checkOptions(r.line, options, found);
        if (r.cells.first().isEmpty()) {
            lineError(r.line, u"у вопроса нет текста"_s);
        }
        for (qsizetype i = 0; i < options.size(); ++i) {
            if (options.at(i).isEmpty()) {
                lineError(r.line, u"пустой вариант %1"_s.arg(letters.at(i)));
            }
        }
        // Case is ignored, so "b" gives index 1.
        const int right = letters.indexOf(given.toUpper());
        if (given.size() != 1 || right < 0) {
            lineError(r.line, u"верный ответ нужно указать латинской буквой A–E, а не «%1»"_s.arg(given));
        }
        if (right >= options.size()) {
            lineError(r.line, u"%1: варианта %2 нет"_s.arg(noRightAnswer, letters.at(right)));
        }
        Question q;
        q.line = r.line;
        q.text = plainToHtml(r.cells.first());
        for (const QString &o : options) {
            q.options.append(plainToHtml(o));
        }
        q.right = right;
        test.questions.append(q);
    }
    return test;
}

// A UTF-16 byte-order mark selects UTF-16. Otherwise control bytes other than tab, CR, FF, VT and
// 0x1A reject the file with their line, and the text is read as UTF-8. Any invalid UTF-8 switches
// the whole file to windows-1251.
QString decodeText(const QByteArray &bytes)
{
    QString text;
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(QStringDecoder::Utf16);
        text = utf16.decode(bytes);
        if (utf16.hasError()) {
            throw AppError(u"файл не является текстом"_s);
        }
    } else {
        int line = 1;
        for (const char b : bytes) {
            const auto c = uchar(b);
            if (c == '\n') {
                ++line;
            } else if (c < 0x20 && c != '\t' && c != '\r' && c != '\f' && c != '\v' && c != 0x1A) {
                throw AppError(u"строка %1: файл не является текстом (в нём есть двоичные данные)"_s.arg(line));
            }
        }
        QStringDecoder utf8(QStringDecoder::Utf8);
        text = utf8.decode(bytes);
        if (utf8.hasError()) {
            text = QStringDecoder("windows-1251").decode(bytes);
        }
    }
    if (text.startsWith(QChar::ByteOrderMark)) {
        text.remove(0, 1);
    }
    // An old editor's end-of-file mark.
    while (text.endsWith(QChar(0x1A))) {
        text.chop(1);
    }
    if (text.trimmed().isEmpty()) {
        throw AppError(u"файл пуст"_s);
    }
    return text;
}

// The suffix decides for .gift and .csv. For anything else a line starting with ANSWER: means
// Aiken, checked before GIFT, so an Aiken file that contains '{' stays Aiken.
Format detectFormat(const QString &fileName, const QString &text)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == u"gift"_s) {
        return Format::Gift;
    }
    if (suffix == u"csv"_s) {
        return Format::Csv;
    }
    static const QRegularExpression answer(
        u"^\\s*ANSWER\\s*:"_s, QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
    if (answer.match(text).hasMatch()) {
        return Format::Aiken;
    }
    if (findUnescaped(text, u'{') >= 0) {
        return Format::Gift;
    }
    throw AppError(u"не удалось узнать формат файла: ожидается GIFT, Aiken или таблица CSV"_s);
}

ImportedTest parse(Format format, const QString &text)
{
    ImportedTest test;
    switch (format) {
    case Format::Gift:
        test = parseGift(text);
        break;
    case Format::Aiken:
        test = parseAiken(text);
        break;
    case Format::Csv:
        test = parseCsv(text);
        break;
    }
    // With no usable question, the message lists every skipped question with its line.
    if (test.questions.isEmpty()) {
        throw AppError(test.skipped.isEmpty()
                ? u"в файле нет ни одного вопроса"_s
                : u"в файле нет вопросов с выбором одного ответа из нескольких; пропущены: %1"_s.arg(
                    skippedReport(test).join(u"; "_s)));
    }
    if (test.questions.size() > MaxQuestions) {
        throw AppError(
            u"в файле %1 вопросов, а тест вмещает не больше %2"_s.arg(test.questions.size()).arg(MaxQuestions));
    }
    return test;
}

// Every AppError raised here or in the steps it calls is thrown again with the file name in front
// and a final period.
ImportedTest readFile(const QString &path)
{
    const QFileInfo info(path);
    const QString shown = info.fileName();
    try {
        if (!info.isFile()) {
            throw AppError(u"файл не найден"_s);
        }
        if (info.size() > maxFileSize) {
            throw AppError(u"файл слишком велик для файла вопросов (%1 МБ)"_s.arg(info.size() / (1024 * 1024)));
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            throw AppError(u"не удаётся открыть: %1"_s.arg(SystemReason::of(file)));
        }
        const QString text = decodeText(file.readAll());
        ImportedTest test = parse(detectFormat(path, text), text);
        const QDir source = info.absoluteDir();
        // The trailing slash stops "/a/b" from matching a picture in "/a/bc".
        const QString sourceRoot = QFileInfo(source.absolutePath()).canonicalFilePath() + u'/';
        for (const Question &q : std::as_const(test.questions)) {
            for (const Picture &p : q.pictures) {
                // Pictures are checked after parsing, because sanitize judges only the reference's
                // text, not the file it leads to.
                const QFileInfo picture(source.filePath(p.source));
                if (!picture.isFile()) {
                    lineError(q.line, u"нет файла рисунка «%1» рядом с файлом теста"_s.arg(p.source));
                }
                // A link may lead out of the folder, where the file's author has no say.
                if (!picture.canonicalFilePath().startsWith(sourceRoot)) {
                    lineError(q.line, u"рисунок «%1» должен лежать в папке файла теста"_s.arg(p.source));
                }
            }
        }
        return test;
    } catch (const AppError &e) {
        const QString separator = e.message().startsWith(u"строка "_s) ? u", "_s : u": "_s;
        throw AppError(u"Файл «%1»"_s.arg(shown) + separator + e.message() + u'.');
    }
}

// Builds one question page. The number and text go into the template, then one list item per
// option with its letter. Line ends become CR LF before encoding to windows-1251.
QByteArray questionPage(const Question &question, int number)
{
    QString html = uR"(<!DOCTYPE html>
<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=windows-1251">
<title>Вопрос %1</title>
<style>
body { font-family: "Liberation Sans", Arial, sans-serif; font-size: 18px; line-height: 1.45; color: #1b1b1b; background: #ffffff; margin: 24px 36px; }
.number { font-size: 14px; color: #6a6a6a; margin-bottom: 8px; }
.question { font-size: 21px; font-weight: bold; margin-bottom: 20px; }
img { max-width: 100%; }
.options { list-style: none; margin: 0; padding: 0; }
.options li { margin: 10px 0; padding: 10px 14px; border: 1px solid #c9d3e2; border-radius: 6px; background: #f4f7fb; }
.letter { display: inline-block; min-width: 32px; font-weight: bold; color: #1f4f9a; }
</style>
</head>
<body>
<div class="number">Вопрос %1</div>
<div class="question">%2</div>
<ul class="options">
)"_s.arg(number)
                       .arg(question.text);
    for (qsizetype i = 0; i < question.options.size(); ++i) {
        html += u"<li><span class=\"letter\">%1)</span> %2</li>\n"_s.arg(letters.at(i), question.options.at(i));
    }
    html += u"</ul>\n</body>\n</html>\n"_s;
    html.replace(u'\n', u"\r\n"_s);
    return Windows1251::encodeHtml(html);
}

// One letter per line, in question order, so line n answers page n.htm.
QByteArray answerKey(const QList<Question> &questions)
{
    QByteArray key;
    for (const Question &q : questions) {
        key += char('A' + q.right);
        key += "\r\n";
    }
    return key;
}

namespace {

// The folder is renamed into place only once every file is written, so the
// files need no one-by-one flush to disk: one for the whole folder follows.
void writeWhole(const QString &path, const QByteArray &data)
{
    // NewOnly fails if the file already exists.
    QFile file(path);
    if (!file.open(QIODevice::NewOnly) || file.write(data) != data.size() || !file.flush()) {
        throw AppError(
            u"Не удаётся записать файл «%1»: %2"_s.arg(QDir::toNativeSeparators(path), SystemReason::of(file)));
    }
}

// Flushes the file system holding the folder to disk: a test that has
// appeared stays there whole even if the power goes.
void flushToDisk(const QString &folder)
{
    // The result of syncfs is ignored, and a folder that cannot be opened is not flushed.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::syncfs(fd);
        ::close(fd);
    }
}

} // namespace

// The target must not exist. Everything is built in a hidden ".name.part-XXXXXX" folder beside it
// and renamed into place last. Any throw before the rename leaves the temporary folder to be
// removed, since auto-removal is switched off only after a successful rename.
void writeFolder(const ImportedTest &test, const QString &sourceDir, const QString &target)
{
    const QFileInfo targetInfo(target);
    const QString shown = QDir::toNativeSeparators(targetInfo.absoluteFilePath());
    if (targetInfo.exists()) {
        throw AppError(u"Папка «%1» уже существует: тест не записан, выберите другое имя."_s.arg(shown));
    }
    const QString parent = targetInfo.absolutePath();
    if (!QDir().mkpath(parent)) {
        throw AppError(u"Не удаётся создать папку «%1»."_s.arg(QDir::toNativeSeparators(parent)));
    }
    // Built in the target's own parent, so the final rename stays inside one folder.
    QTemporaryDir building(parent + u"/."_s + targetInfo.fileName() + u".part-XXXXXX"_s);
    if (!building.isValid()) {
        throw AppError(u"Не удаётся создать папку для теста рядом с «%1»: %2"_s.arg(shown, building.errorString()));
    }
    const QDir dir(building.path());
    writeWhole(dir.filePath(u"otwet.txt"_s), answerKey(test.questions));
    const QDir source(sourceDir);
    QSet<QString> copied;
    for (qsizetype i = 0; i < test.questions.size(); ++i) {
        const Question &q = test.questions.at(i);
        writeWhole(dir.filePath(u"%1.htm"_s.arg(i + 1)), questionPage(q, int(i + 1)));
        for (const Picture &p : q.pictures) {
            // A picture shared by several questions is copied only once.
            if (copied.contains(p.name)) {
                continue;
            }
            if (!QFile::copy(source.filePath(p.source), dir.filePath(p.name))) {
                throw AppError(u"Не удаётся скопировать рисунок «%1»."_s.arg(p.source));
            }
            copied.insert(p.name);
        }
    }
    flushToDisk(building.path());
    if (!QDir().rename(building.path(), targetInfo.absoluteFilePath())) {
        throw AppError(u"Не удаётся создать папку теста «%1»."_s.arg(shown));
    }
    building.setAutoRemove(false);
}

// Characters other than letters, digits, '-' and '_' become spaces and runs of spaces collapse.
// "Unit 1.quiz.gift" gives "Unit 1 quiz", then "Unit 1 quiz 2" if that name is taken.
QString freeFolderFor(const QString &courseDir, const QString &sourceFile)
{
    QString name;
    for (const QChar c : QFileInfo(sourceFile).completeBaseName()) {
        name += c.isLetterOrNumber() || c == u'-' || c == u'_' ? c : u' ';
    }
    name = name.simplified();
    if (name.isEmpty()) {
        name = u"test"_s;
    }
    const QDir dir(courseDir);
    QString folder = name;
    for (int n = 2; QFileInfo::exists(dir.filePath(folder)); ++n) {
        folder = u"%1 %2"_s.arg(name).arg(n);
    }
    return dir.filePath(folder);
}

ImportedTest importFile(const QString &path, const QString &target)
{
    ImportedTest test = readFile(path);
    // Picture sources are resolved against the question file's own folder.
    writeFolder(test, QFileInfo(path).absolutePath(), target);
    return test;
}

// One "строка N: kind" entry per skipped question, in the order they were met.
QStringList skippedReport(const ImportedTest &test)
{
    QStringList lines;
    for (const Skipped &s : test.skipped) {
        lines << u"строка %1: %2"_s.arg(s.line).arg(s.kind);
    }
    return lines;
}

} // namespace TestImport
