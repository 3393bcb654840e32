#pragma once

#include <QDate>
#include <QString>

// What the results view narrows the journal to. An empty text or a null date
// does not narrow.
struct ResultsFilter {
    QString group;
    QString student;
    QString topic;
    QDate from;
    QDate to;

    bool operator==(const ResultsFilter &) const = default;
};
