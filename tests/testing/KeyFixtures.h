#pragma once

#include "TestRun.h"

#include <QByteArray>
#include <QString>

// A key of n lines cycling through the five letters, so that right answers differ between slots.
inline QByteArray cyclingKey(int n)
{
    QByteArray key;
    for (int i = 0; i < n; ++i) {
        key += char('A' + i % 5);
        key += "\r\n";
    }
    return key;
}

inline AnswerCode wrongFor(AnswerCode correct)
{
    return AnswerCode(correct % 5 + 1);
}

// Question files as teachers bring them: question i reads "Вопрос номер i"
// and its right answer is option rightOption(i) (0 for A).
inline int giftRightOption(int question)
{
    return question % 4;
}

inline int aikenRightOption(int question)
{
    return question % 3;
}

inline QByteArray giftOf(int n)
{
    QString text;
    for (int i = 1; i <= n; ++i) {
        text += QStringLiteral("::В%1:: Вопрос номер %1 {\n").arg(i);
        for (int o = 0; o < 4; ++o) {
            text += (o == giftRightOption(i) ? QStringLiteral("  =") : QStringLiteral("  ~"))
                + QStringLiteral("ответ %1\n").arg(o + 1);
        }
        text += QStringLiteral("}\n\n");
    }
    return text.toUtf8();
}

inline QByteArray aikenOf(int n)
{
    QString text;
    for (int i = 1; i <= n; ++i) {
        text += QStringLiteral("Вопрос номер %1\nA. один\nB. два\nC. три\nANSWER: %2\n\n")
                    .arg(i)
                    .arg(QChar(u'A' + aikenRightOption(i)));
    }
    return text.toUtf8();
}
