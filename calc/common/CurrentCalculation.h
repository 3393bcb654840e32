#pragma once

#include <QString>

#include <optional>

enum class Connection { Series, Parallel };

// The current through two resistances under a voltage, read from what the
// user typed and worded for the result area. Everything here is plain
// arithmetic and text, so it is tested without a window.
class CurrentCalculation {
public:
    // A decimal number typed with a comma or a point; surrounding blanks are
    // ignored. Nothing for an empty text, a text that is no number, or one
    // too large to hold.
    static std::optional<double> parseNumber(const QString &text);

    static double current(Connection connection, double voltage, double r1, double r2);

    // "Сила тока: 1,333 А": four significant digits, the unit stepped down to
    // mA and µA below 0.1 A, powers of ten outside 1 µA to a million amperes.
    static QString currentText(double amperes);

    // What the result area shows for the three boxes' texts: the current, or
    // the first thing wrong with the input.
    static QString resultText(const QString &voltage, const QString &r1, const QString &r2, Connection connection);
};
