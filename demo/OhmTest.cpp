/*
 * Builds the test's 40 questions and renders them. questions() takes the eight conceptual items
 * from ideas and the 32 calculations from numericTasks; each calculation's right answer is
 * computed from its numbers, and its wrong answers come from typical slips via distractors.
 * arrange puts the right option at a slot fixed by the question's 1-based number, and answerKey
 * reads those slots back as letters, so the key and the pages come from the same Question list.
 * num and withUnit format every number the same way in questions, options and duplicate checks.
 */
#include "OhmTest.h"

#include "Windows1251.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Numbers as a Russian textbook writes them: a decimal comma, no trailing
// zeros, thousands set apart in large numbers.
QString num(double v)
{
    // Rounds to three decimals, then strips trailing zeros and a bare point: 4.5 becomes "4.500",
    // then "4,5"; 0.3333 becomes "0,333".
    QString s = QString::number(std::round(v * 1000) / 1000, 'f', 3);
    while (s.endsWith(u'0')) {
        s.chop(1);
    }
    if (s.endsWith(u'.')) {
        s.chop(1);
    }
    s.replace(u'.', u',');
    // Thousands apart from 10 000 on: "132 000".
    const qsizetype comma = s.indexOf(u',');
    const qsizetype whole = comma < 0 ? s.size() : comma;
    // Grouping starts only above four digits, so 1500 stays whole, while 132000 gets a no-break
    // space at index 3, giving "132 000". Inserting from the right keeps earlier positions valid:
    // 1234567 becomes "1234 567", then "1 234 567".
    if (whole > 4) {
        for (qsizetype i = whole - 3; i > 0; i -= 3) {
            s.insert(i, u'\u00A0');
        }
    }
    return s;
}

QString withUnit(double v, const QString &unit)
{
    // The no-break space keeps the number and its unit on one line.
    return num(v) + u'\u00A0' + unit;
}

// Puts the right answer at a place that depends on the question's number,
// so the letters of the key are spread over A to E.
OhmTest::Question arrange(int number, const QString &text, const QString &right, const QStringList &wrong)
{
    // Question 1 gets places[1] = 0, so A; question 2 gets 3, so D; the pattern repeats every ten
    // questions.
    static constexpr int places[] = { 2, 0, 3, 1, 4, 1, 3, 0, 4, 2 };
    OhmTest::Question q;
    q.text = text;
    q.correct = places[number % 10];
    q.options = wrong.mid(0, 4);
    // Every place is 0 to 4, so with four wrong answers the right one can go at any of them,
    // giving five options.
    q.options.insert(q.correct, right);
    return q;
}

// Wrong answers for a computed value: the usual slips first, then
// multiples, keeping only values that differ from the answer and from each other.
QStringList distractors(double right, const QList<double> &slips, const QString &unit)
{
    QStringList out;
    const QString rightText = withUnit(right, unit);
    // Slips come first, so the most plausible mistakes fill the four places before the generic
    // multiples are used.
    QList<double> candidates = slips;
    candidates << right * 2 << right / 2 << right * 10 << right / 10 << right + 1 << right * 3;
    for (const double c : candidates) {
        const QString text = withUnit(c, unit);
        // Comparison is on the formatted text, so values that print alike count as duplicates, and
        // non-positive values are dropped. For 3 Ω and 9 Ω in series at 6 V the answer is 0,5 А;
        // the slips 2,667, 2 and 2 yield only two options, so 1 А and 0,25 А are taken from the
        // multiples.
        if (c > 0 && text != rightText && !out.contains(text)) {
            out << text;
        }
        if (out.size() == 4) {
            break;
        }
    }
    return out;
}

// One calculation task: its question text, the computed right value, values that typical mistakes
// would give, and the unit appended to every option.
struct Numeric {
    QString text;
    double right;
    QList<double> slips;
    QString unit;
};

QList<Numeric> numericTasks()
{
    QList<Numeric> tasks;
    const QString ohm = u"Ом"_s;
    const QString amp = u"А"_s;
    const QString volt = u"В"_s;

    // I = U / R
    const QList<QPair<double, double>> ur { { 12, 4 }, { 220, 44 }, { 4.5, 9 }, { 36, 12 } };
    for (const auto &[u, r] : ur) {
        // For 12 V and 4 Ω the answer is 3 А, and the slips are 48, 0,333 and 16.
        tasks.append({ u"Напряжение на концах проводника %1, его сопротивление %2. "
                       "Какова сила тока в проводнике?"_s.arg(withUnit(u, volt), withUnit(r, ohm)),
            u / r, { u * r, r / u, u + r }, amp });
    }
    // U = I · R
    const QList<QPair<double, double>> ir { { 2, 5 }, { 0.5, 40 }, { 1.5, 8 }, { 0.2, 30 } };
    for (const auto &[i, r] : ir) {
        tasks.append({ u"Сила тока в резисторе сопротивлением %1 равна %2. "
                       "Каково напряжение на резисторе?"_s.arg(withUnit(r, ohm), withUnit(i, amp)),
            i * r, { r / i, i / r, i + r }, volt });
    }
    // R = U / I
    const QList<QPair<double, double>> ui { { 6, 0.3 }, { 24, 2 }, { 9, 0.45 }, { 220, 0.5 } };
    for (const auto &[u, i] : ui) {
        tasks.append({ u"При напряжении %1 сила тока в проводнике %2. "
                       "Каково сопротивление проводника?"_s.arg(withUnit(u, volt), withUnit(i, amp)),
            u / i, { u * i, i / u, u - i }, ohm });
    }
    // Series: R = R1 + R2, I = U / R
    const QList<std::tuple<double, double, double>> series { { 4, 8, 24 }, { 10, 20, 60 }, { 3, 9, 6 }, { 15, 5, 40 } };
    for (const auto &[r1, r2, u] : series) {
        tasks.append({ u"Резисторы сопротивлением %1 и %2 соединены последовательно и подключены "
                       "к источнику напряжением %3. Какова сила тока в цепи?"_s.arg(
                           withUnit(r1, ohm), withUnit(r2, ohm), withUnit(u, volt)),
            u / (r1 + r2), { u / r1 + u / r2, u / r1, (r1 + r2) / u }, amp });
    }
    // Parallel: R = R1 R2 / (R1 + R2)
    const QList<QPair<double, double>> parallel { { 6, 3 }, { 10, 10 }, { 12, 4 }, { 20, 30 } };
    for (const auto &[r1, r2] : parallel) {
        tasks.append({ u"Два резистора сопротивлением %1 и %2 соединены параллельно. "
                       "Каково их общее сопротивление?"_s.arg(withUnit(r1, ohm), withUnit(r2, ohm)),
            r1 * r2 / (r1 + r2), { r1 + r2, (r1 + r2) / 2, r1 * r2 }, ohm });
    }
    // P = U · I
    const QList<QPair<double, double>> power { { 220, 0.5 }, { 12, 2 }, { 4.5, 0.2 }, { 127, 1 } };
    for (const auto &[u, i] : power) {
        tasks.append({ u"Лампа включена в сеть напряжением %1, сила тока в ней %2. "
                       "Какова мощность тока в лампе?"_s.arg(withUnit(u, volt), withUnit(i, amp)),
            u * i, { u / i, i / u, u + i }, u"Вт"_s });
    }
    // q = I · t
    const QList<QPair<double, double>> charge { { 2, 10 }, { 0.5, 60 }, { 3, 120 }, { 0.2, 300 } };
    for (const auto &[i, t] : charge) {
        tasks.append({ u"Сила тока в цепи %1. Какой заряд проходит через поперечное сечение проводника "
                       "за %2?"_s.arg(withUnit(i, amp), withUnit(t, u"с"_s)),
            i * t, { t / i, i / t, i + t }, u"Кл"_s });
    }
    // A = U · I · t, t in minutes: the slip is forgetting to turn them into seconds.
    const QList<std::tuple<double, double, double>> work { { 220, 2, 5 }, { 12, 0.5, 10 }, { 6, 1.5, 2 },
        { 127, 0.4, 1 } };
    for (const auto &[u, i, minutes] : work) {
        // 220 V, 2 A and 5 min give 132000 J, printed "132 000 Дж"; the first slip, 2200, is the
        // same product without the factor 60.
        tasks.append(
            { u"Какую работу совершает электрический ток за %1 в проводнике, если напряжение "
              "на нём %2, а сила тока %3?"_s.arg(withUnit(minutes, u"мин"_s), withUnit(u, volt), withUnit(i, amp)),
                u * i * minutes * 60, { u * i * minutes, u * i, u * minutes * 60 }, u"Дж"_s });
    }
    return tasks;
}

// A conceptual question with its answer and four wrong answers written out as text.
struct Idea {
    QString text;
    QString right;
    QStringList wrong;
};

QList<Idea> ideas()
{
    return {
        { u"Что называют электрическим током?"_s, u"упорядоченное (направленное) движение заряженных частиц"_s,
            { u"беспорядочное движение молекул вещества"_s, u"движение нейтральных атомов в проводнике"_s,
                u"притяжение наэлектризованных тел"_s, u"колебания ионов кристаллической решётки"_s } },
        { u"В каких единицах измеряют силу тока?"_s, u"в амперах"_s,
            { u"в вольтах"_s, u"в омах"_s, u"в ваттах"_s, u"в кулонах"_s } },
        { u"Как включают амперметр в электрическую цепь?"_s,
            u"последовательно с тем прибором, силу тока в котором измеряют"_s,
            { u"параллельно прибору, силу тока в котором измеряют"_s, u"непосредственно к полюсам источника тока"_s,
                u"параллельно источнику тока"_s, u"как угодно, способ включения не важен"_s } },
        { u"Как включают вольтметр в электрическую цепь?"_s,
            u"параллельно тому участку цепи, напряжение на котором измеряют"_s,
            { u"последовательно с участком цепи"_s, u"только между ключом и источником тока"_s,
                u"последовательно с амперметром"_s, u"как угодно, способ включения не важен"_s } },
        { u"Какая формула выражает закон Ома для участка цепи?"_s, u"I = U / R"_s,
            { u"I = U · R"_s, u"I = R / U"_s, u"U = I / R"_s, u"R = U · I"_s } },
        { u"Как изменится сила тока на участке цепи, если напряжение на нём увеличить в 2 раза, "
          "а сопротивление оставить прежним?"_s,
            u"увеличится в 2 раза"_s,
            { u"уменьшится в 2 раза"_s, u"не изменится"_s, u"увеличится в 4 раза"_s, u"уменьшится в 4 раза"_s } },
        { u"Как изменится сила тока на участке цепи, если его сопротивление увеличить в 3 раза, "
          "а напряжение оставить прежним?"_s,
            u"уменьшится в 3 раза"_s,
            { u"увеличится в 3 раза"_s, u"не изменится"_s, u"уменьшится в 9 раз"_s, u"увеличится в 9 раз"_s } },
        { u"Что принято за направление электрического тока во внешней цепи?"_s,
            u"направление от положительного полюса источника к отрицательному"_s,
            { u"направление движения электронов"_s, u"направление от отрицательного полюса к положительному"_s,
                u"направление, в котором движутся нейтральные атомы"_s, u"у тока нет направления"_s } },
    };
}

} // namespace

namespace OhmTest {

QList<Question> questions()
{
    QList<Question> out;
    for (const Idea &idea : ideas()) {
        // The number passed is the position from 1 in list order, so the ideas take numbers 1 to 8
        // and the calculations 9 to 40.
        out.append(arrange(int(out.size()) + 1, idea.text, idea.right, idea.wrong));
    }
    for (const Numeric &task : numericTasks()) {
        out.append(arrange(int(out.size()) + 1, task.text, withUnit(task.right, task.unit),
            distractors(task.right, task.slips, task.unit)));
    }
    return out;
}

QByteArray answerKey(const QList<Question> &questions)
{
    QByteArray key;
    for (qsizetype i = 0; i < questions.size(); ++i) {
        // Each line is the 1-based position and the letter of correct, such as "1 A" for the first
        // question; only ASCII characters are written.
        key += QByteArray::number(i + 1) + ' ' + char('A' + questions.at(i).correct) + "\r\n";
    }
    return key;
}

QByteArray page(int number, const Question &question)
{
    // The declared charset windows-1251 matches the encoding done by Windows1251::encodeHtml at
    // the end; the question text is HTML and is inserted unchanged.
    QString html = u"<!DOCTYPE html>\r\n<html lang=\"ru\">\r\n<head>\r\n"
                   "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">\r\n"
                   "<title>Вопрос %1</title>\r\n"
                   "<style>\r\n"
                   "body { font-family: 'Liberation Sans', Arial, sans-serif; font-size: 18px; "
                   "background: #fffef0; color: #1a1a40; margin: 24px 40px; }\r\n"
                   "h2 { color: #000080; border-bottom: 3px solid #ff8040; padding-bottom: 6px; }\r\n"
                   "p.q { font-size: 20px; line-height: 1.5; }\r\n"
                   "table { border-collapse: collapse; margin-top: 12px; }\r\n"
                   "td { padding: 8px 12px; border-bottom: 1px solid #e0d8b0; }\r\n"
                   "td.l { font-weight: bold; color: #000080; width: 2em; }\r\n"
                   "</style>\r\n</head>\r\n<body>\r\n"
                   "<h2>Вопрос %1</h2>\r\n<p class=\"q\">%2</p>\r\n<table>\r\n"_s.arg(number)
                       .arg(question.text);
    // Letters run from A by index, so five options give A) to E), as the closing hint names.
    for (qsizetype i = 0; i < question.options.size(); ++i) {
        html += u"<tr><td class=\"l\">%1)</td><td>%2</td></tr>\r\n"_s.arg(
            QChar(char16_t(u'A' + i)), question.options.at(i));
    }
    html
        += u"</table>\r\n<p><i>Ответ выберите кнопкой A), B), C), D) или E) вверху окна.</i></p>\r\n</body>\r\n</html>\r\n"_s;
    return Windows1251::encodeHtml(html);
}

} // namespace OhmTest
