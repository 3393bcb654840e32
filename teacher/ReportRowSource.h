#pragma once

#include <QString>
#include <QVariant>

// The rows a report walks, in the manner of a table cursor: go to the first
// row, read fields of the current row, move on until the end.
class ReportRowSource {
public:
    virtual ~ReportRowSource() = default;

    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;
    // Null (an invalid QVariant), text, integer or date.
    virtual QVariant value(const QString &field) const = 0;
};
