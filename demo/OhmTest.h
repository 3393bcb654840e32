#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The questions of the course's test on current, voltage, resistance and
// Ohm's law: a few questions on the ideas and, for the calculations, several
// numeric variants of each task, each with its answer worked out here so the
// key always matches the pages.
namespace OhmTest {

struct Question {
    QString text; // HTML
    QStringList options; // five answers, shown as A) to E)
    int correct = 0; // index into options, 0 for A
};

QList<Question> questions();

// The answer key: one line per question, "<number> <letter>", CR LF, in
// Windows-1251.
QByteArray answerKey(const QList<Question> &questions);

// The page of one question, a complete HTML document in Windows-1251.
QByteArray page(int number, const Question &question);

} // namespace OhmTest
