#pragma once

#include "TestRun.h"

#include <QByteArray>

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
