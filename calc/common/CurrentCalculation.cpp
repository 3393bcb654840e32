#include "CurrentCalculation.h"

#include <QLocale>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// One input box as the messages name it.
struct Quantity {
    QString missing; // nothing typed
    QString notNumber; // typed, but not a number
    QString notPositive; // only resistances have to be above zero
};

const Quantity &voltageQuantity()
{
    static const Quantity q { u"Введите напряжение"_s, u"Напряжение должно быть числом"_s, QString() };
    return q;
}

const Quantity &resistanceQuantity(int index)
{
    static const Quantity r1 { u"Введите сопротивление R1"_s, u"Сопротивление R1 должно быть числом"_s,
        u"Сопротивление R1 должно быть больше нуля"_s };
    static const Quantity r2 { u"Введите сопротивление R2"_s, u"Сопротивление R2 должно быть числом"_s,
        u"Сопротивление R2 должно быть больше нуля"_s };
    return index == 1 ? r1 : r2;
}

QString superscript(int exponent)
{
    static const char16_t digits[] = u"⁰¹²³⁴⁵⁶⁷⁸⁹";
    QString text;
    if (exponent < 0) {
        text += u'⁻';
    }
    for (const QChar c : QString::number(std::abs(exponent))) {
        text += QChar(digits[c.digitValue()]);
    }
    return text;
}

// "1,250" -> "1,25", "3,000" -> "3".
QString withoutTrailingZeros(QString number)
{
    if (!number.contains(u',')) {
        return number;
    }
    while (number.endsWith(u'0')) {
        number.chop(1);
    }
    if (number.endsWith(u',')) {
        number.chop(1);
    }
    return number;
}

} // namespace

std::optional<double> CurrentCalculation::parseNumber(const QString &text)
{
    QString number = text.trimmed();
    if (number.isEmpty()) {
        return std::nullopt;
    }
    // Either separator is read as the decimal one, so a second separator
    // (as in "1,000.5") makes the text ambiguous and it is refused.
    number.replace(u',', u'.');
    if (number.count(u'.') > 1) {
        return std::nullopt;
    }
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = c.toDouble(number, &ok);
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

double CurrentCalculation::current(Connection connection, double voltage, double r1, double r2)
{
    if (connection == Connection::Series) {
        return voltage / (r1 + r2);
    }
    // U·(R1 + R2)/(R1·R2) written as the sum of the branch currents: the same
    // value, without the product of the resistances overflowing or vanishing.
    return voltage / r1 + voltage / r2;
}

QString CurrentCalculation::currentText(double amperes)
{
    if (amperes == 0.0) {
        return u"Сила тока: 0 А"_s;
    }
    // Round once to four significant digits and work on the digits from
    // there, so that 0.99996 A becomes "1 А" and not "1000 мА".
    const QString scientific = QString::number(std::abs(amperes), 'e', 3); // "d.ddde±XX"
    const QString digits = scientific.left(1) + scientific.mid(2, 3);
    const int exponent = scientific.mid(6).toInt();
    const QString sign = amperes < 0 ? u"-"_s : QString();

    // Amperes from 0.1 A up, as a lesson states them ("0,5 А"); smaller
    // currents in mA and µA so that the four digits stay visible.
    struct Unit {
        int lowestExponent;
        int shift;
        QString name;
    };
    static const Unit units[] = { { -1, 0, u"А"_s }, { -3, 3, u"мА"_s }, { -6, 6, u"мкА"_s } };
    for (const Unit &unit : units) {
        if (exponent < unit.lowestExponent) {
            continue;
        }
        const int shown = exponent + unit.shift; // power of ten of the leading digit in this unit
        if (shown > 5) {
            break; // a million amperes or more: too many digits to read, use a power of ten
        }
        QString number;
        if (shown < 0) {
            number = u"0,"_s + digits;
        } else if (shown + 1 >= digits.size()) {
            number = digits + QString(shown + 1 - digits.size(), u'0');
        } else {
            number = digits.left(shown + 1) + u',' + digits.mid(shown + 1);
        }
        return u"Сила тока: "_s + sign + withoutTrailingZeros(number) + u' ' + unit.name;
    }
    const QString mantissa = withoutTrailingZeros(digits.left(1) + u',' + digits.mid(1));
    return u"Сила тока: "_s + sign + mantissa + u"·10"_s + superscript(exponent) + u" А"_s;
}

QString CurrentCalculation::resultText(
    const QString &voltageText, const QString &r1Text, const QString &r2Text, Connection connection)
{
    const auto voltage = parseNumber(voltageText);
    if (!voltage) {
        return voltageText.trimmed().isEmpty() ? voltageQuantity().missing : voltageQuantity().notNumber;
    }
    double resistances[2] = {};
    const QString *texts[2] = { &r1Text, &r2Text };
    for (int i = 0; i < 2; ++i) {
        const Quantity &quantity = resistanceQuantity(i + 1);
        const auto value = parseNumber(*texts[i]);
        if (!value) {
            return texts[i]->trimmed().isEmpty() ? quantity.missing : quantity.notNumber;
        }
        if (*value <= 0.0) {
            return quantity.notPositive;
        }
        resistances[i] = *value;
    }
    const double amperes = current(connection, *voltage, resistances[0], resistances[1]);
    if (!std::isfinite(amperes)) {
        return u"Сила тока слишком велика: проверьте введённые числа"_s;
    }
    return currentText(amperes);
}
