#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

// A column of a results table: its title, the kind of its values (which
// decides how exports write them) and its width in characters.
struct ResultColumn {
    enum class Kind { Text, Integer, Real, Date };
    QString title;
    Kind kind = Kind::Text;
    int width = 12;
};

// One row: null (an invalid QVariant), QString, qint64, double or QDate per
// column.
using ResultRow = QVariantList;
using ResultVisitor = std::function<void(const ResultRow &)>;
