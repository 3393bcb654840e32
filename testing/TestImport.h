#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Builds a test folder (the answer key otwet.txt and one page per question)
// from the question files teachers already have: GIFT and Aiken text and a
// spreadsheet table saved as CSV. Only multiple-choice questions with one
// right answer and at most five options fit a test; GIFT questions of other
// kinds are skipped and listed. Any other fault refuses the whole file with a
// message naming its line (AppError).
namespace TestImport {

inline constexpr int MaxOptions = 5;
// The answer key holds this many lines at most.
inline constexpr int MaxQuestions = 1000;

enum class Format { Gift, Aiken, Csv };

// A picture a question shows: the file beside the source file and the name
// of its copy beside the pages.
struct Picture {
    QString source; // relative to the source file's folder, "/" separated
    QString name;
    bool operator==(const Picture &) const = default;
};

struct Question {
    int line = 0; // where the question begins in its file, from 1
    QString text; // HTML: plain text arrives escaped
    QStringList options; // HTML, at most MaxOptions
    int right = 0; // index into options
    QList<Picture> pictures;
};

struct Skipped {
    int line = 0;
    QString kind; // in Russian, e.g. "верно/неверно"
};

struct ImportedTest {
    QList<Question> questions;
    QList<Skipped> skipped;
};

// Text files may be UTF-8 (with or without a byte-order mark) or
// Windows-1251; bytes that are not UTF-8 are taken as Windows-1251. Throws
// when the bytes are not text at all or the file holds nothing.
QString decodeText(const QByteArray &bytes);

ImportedTest parseGift(const QString &text);
ImportedTest parseAiken(const QString &text);
ImportedTest parseCsv(const QString &text);

// By the file's extension (.gift, .csv), otherwise by its content.
Format detectFormat(const QString &fileName, const QString &text);
ImportedTest parse(Format format, const QString &text);

// Reads and parses a whole file; throws AppError naming the line of the
// first fault.
ImportedTest readFile(const QString &path);

// The page of one question: its text and lettered options, Windows-1251.
QByteArray questionPage(const Question &question, int number);
// The answer key: one Latin letter a line, CR LF after each.
QByteArray answerKey(const QList<Question> &questions);

// Writes the test folder `target`, which must not exist yet: built in a
// temporary folder beside it and renamed at the end, so either the whole
// test appears or nothing does. Pictures are copied from sourceDir.
void writeFolder(const ImportedTest &test, const QString &sourceDir, const QString &target);

// A folder in courseDir for the test from sourceFile that does not exist
// yet: the file's name, made safe for a folder, with a number when taken.
QString freeFolderFor(const QString &courseDir, const QString &sourceFile);

// readFile and writeFolder in one step.
ImportedTest importFile(const QString &path, const QString &target);

// "строка 12: верно/неверно" lines for a report.
QStringList skippedReport(const ImportedTest &test);

} // namespace TestImport
