// Reading question files and writing the test folder they become.
// Run: ./bench_testimport [questions]
#include "BenchTiming.h"
#include "TestImport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

QTextStream out(stdout);

// Questions of typical length with five options and feedback each.
QByteArray giftFile(int questions)
{
    // Each question is written as "::В<i>::" and a text, then five options inside braces, one
    // marked "=" and the rest "~", each followed by "#" and a feedback text.
    QString text;
    for (int i = 1; i <= questions; ++i) {
        text += u"::В%1:: Какое из утверждений о линзах и зеркалах в вопросе %1 верно? {\n"_s.arg(i);
        for (int o = 0; o < 5; ++o) {
            // The option at index i % 5 is the marked one, so question 1 has its second option
            // marked and question 5 its first.
            text += (o == i % 5 ? u"  ="_s : u"  ~"_s)
                + u"утверждение %1 о фокусном расстоянии#пояснение\n"_s.arg(o + 1);
        }
        text += u"}\n\n"_s;
    }
    return text.toUtf8();
}

QByteArray csvFile(int questions)
{
    // The header row is semicolon-separated with CRLF line ends: a question column, five option
    // columns A to E and an answer column.
    QString text = u"Вопрос;A;B;C;D;E;Ответ\r\n"_s;
    for (int i = 1; i <= questions; ++i) {
        // The question text is quoted because it contains a semicolon; the answer letter is 'A' +
        // i % 5, so question 1 gets B and question 5 gets A.
        text += u"\"Вопрос %1; о силе тока\";один;два;три;четыре;пять;%2\r\n"_s.arg(i).arg(QChar(u'A' + i % 5));
    }
    return text.toUtf8();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A count that does not parse gives 0 through toInt.
    const int questions = argc > 1 ? QByteArray(argv[1]).toInt() : 1000;
    QTemporaryDir dir;
    int n = 0;
    // Both formats go through the same steps: write the generated bytes to the temporary folder,
    // time reading them back, then time writing the imported test as a folder.
    for (const auto &[name, bytes] :
        { std::pair { u"q.gift"_s, giftFile(questions) }, std::pair { u"q.csv"_s, csvFile(questions) } }) {
        QFile file(dir.filePath(name));
        // A short write counts as a failure, so a file on disk never holds only part of the
        // questions.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            qFatal("cannot write the question file");
        }
        // Closing flushes the bytes before readFile opens the file again by name.
        file.close();
        const double read = timeIt([&] { TestImport::readFile(file.fileName()); });
        // The timed call discards its result, so the file is read once more here to get the test
        // that the folder-writing timing needs.
        const TestImport::ImportedTest test = TestImport::readFile(file.fileName());
        const double write
            = timeIt([&] { TestImport::writeFolder(test, dir.path(), dir.filePath(u"out%1"_s.arg(++n))); });
        // Sizes are printed in whole kilobytes; the integer division drops the remainder.
        out << name << u": "_s << questions << u" questions, "_s << bytes.size() / 1024 << u" KB; read "_s << read
            << u" ms, folder written "_s << write << u" ms (best of 5)\n"_s;
    }
    return 0;
}
