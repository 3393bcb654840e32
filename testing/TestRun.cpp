/*
 * Runs one sitting of a test. LoadRun reads the answer key from the folder of a stored test path
 * and draws up to SlotCount questions at random from it. The caller then pages through the slots
 * with SelectSlot, records letters with SetAnswer, and scores with FinishRun, ScorePercent and
 * ScoreMark. All run state lives in the object: phase, key, slots and counts. Every file path
 * passes through the resolver given at construction, and ClearRun reseeds the generator before
 * resetting.
 */
#include "TestRun.h"

#include "AppError.h"
#include "SystemReason.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <chrono>

using namespace Qt::StringLiterals;

namespace {

constexpr char16_t CtrlZ = u'\x1A';

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The directory part of a stored path, up to and including its last separator.
QString folderOf(const QString &storedPath)
{
    // Either separator may end the folder, so "t\\a/otwet.txt" cuts at the "/" and gives "t\\a/".
    // A path with no separator gives an empty folder, and the key is then looked up by its bare
    // name.
    const auto cut = std::max(storedPath.lastIndexOf(u'\\'), storedPath.lastIndexOf(u'/'));
    return cut < 0 ? QString() : storedPath.left(cut + 1);
}

// numerator / denominator rounded to nearest, an exact half to the even neighbour.
int roundedQuotient(int numerator, int denominator)
{
    // A zero denominator means nothing was scored, so the score is 0.
    if (denominator == 0) {
        return 0;
    }
    const int quotient = numerator / denominator;
    const int twiceRest = 2 * (numerator % denominator);
    // Worked example: 700/8 gives quotient 87 and twiceRest 8, an exact half; 87 is odd, so the
    // result is 88.
    if (twiceRest > denominator || (twiceRest == denominator && quotient % 2 != 0)) {
        return quotient + 1;
    }
    return quotient;
}

} // namespace

TestRun::TestRun(PathResolver resolver)
    : m_resolve(std::move(resolver))
{ }

void TestRun::ClearRun()
{
    // The clock's full resolution, so that two starts in the same second still draw apart.
    m_random.seed(
        static_cast<std::mt19937::result_type>(std::chrono::high_resolution_clock::now().time_since_epoch().count()));
    resetRun();
}

void TestRun::resetRun()
{
    m_phase = Phase::Idle;
    m_resultRecorded = false;
    m_topic = QVariant();
    m_key.fill(0);
    m_keyLines = 0;
    m_drawnCount = 0;
    m_slots.fill(TestSlot {});
    m_currentSlot = 0;
    m_rightCount = 0;
    m_wrongCount = 0;
}

void TestRun::LoadRun(const QString &testPath, const QVariant &topic)
{
    // Whatever happens below, the run before this start is gone.
    resetRun();
    // The folder is kept so that SelectSlot can find each question's page beside the key.
    m_testFolder = folderOf(testPath);

    const QString path = m_resolve(m_testFolder + QLatin1StringView(KeyFileName));
    const QFileInfo info(path);
    if (!info.exists()) {
        throw AppError(u"Не найден файл ответов теста: %1"_s.arg(shown(path)));
    }
    if (!info.isFile()) {
        throw AppError(u"Файл ответов теста %1 не является файлом."_s.arg(shown(path)));
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw AppError(u"Не удалось открыть файл ответов теста %1: %2"_s.arg(shown(path), SystemReason::of(file)));
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        throw AppError(u"Не удалось прочитать файл ответов теста %1: %2"_s.arg(shown(path), SystemReason::of(file)));
    }

    // A key line without an answer would otherwise be scored as a question
    // whose right answer is "none", so the key is refused instead. Blank
    // lines after the last answer are only the file's tail.
    const QStringList lines = splitKeyLines(bytes);
    // Worked example: key lines "A", "", "B", "" give codes 1,0,2,0 and questions 3. The blank
    // second line is then refused, while the trailing blank is accepted.
    std::vector<AnswerCode> codes;
    codes.reserve(lines.size());
    qsizetype questions = 0;
    for (const QString &line : lines) {
        codes.push_back(letterCode(line));
        if (codes.back() != 0) {
            questions = std::ssize(codes);
        }
    }
    if (questions == 0) {
        throw AppError(
            u"В файле ответов теста %1 нет ни одного ответа (латинской буквы A, B, C, D или E)."_s.arg(shown(path)));
    }
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (codes[i] == 0 && (i < questions || !lines[i].trimmed().isEmpty())) {
            throw AppError(u"Файл ответов теста %1, строка %2: нет ответа (латинской буквы A, B, C, D или E)."_s.arg(
                shown(path), QString::number(i + 1)));
        }
    }
    // This comes after the line checks, so a line with no answer is reported before an oversized
    // key.
    if (questions > KeyCapacity) {
        throw AppError(
            u"В файле ответов теста %1 больше %2 вопросов."_s.arg(shown(path), QString::number(KeyCapacity)));
    }

    std::copy_n(codes.begin(), questions, m_key.begin());
    m_keyLines = static_cast<int>(questions);
    // A key shorter than SlotCount leaves the remaining slots undrawn.
    m_drawnCount = std::min(m_keyLines, SlotCount);
    // Each slot draws from the whole key, with replacement.
    std::uniform_int_distribution<int> draw(1, m_keyLines);
    for (int k = 0; k < m_drawnCount; ++k) {
        const int question = draw(m_random);
        // Question numbers start at 1, matching the page names "<n>.htm" and the key index
        // question - 1.
        m_slots[k].Question = static_cast<quint16>(question);
        m_slots[k].Correct = m_key[question - 1];
    }
    m_topic = topic;
    m_phase = Phase::Running;
}

std::optional<TestRun::SlotPage> TestRun::SelectSlot(int k)
{
    // Slots are numbered from 1; m_currentSlot 0 means none is selected.
    if (!isRunning() || k < 1 || k > m_drawnCount) {
        return std::nullopt;
    }
    m_currentSlot = k;
    const TestSlot &s = slot(k);
    // The earlier choice is returned so the page can show it again.
    return SlotPage { m_resolve(m_testFolder + QString::number(s.Question) + u".htm"_s), s.Chosen };
}

bool TestRun::SetAnswer(AnswerCode code)
{
    // Codes 1 to 5 stand for letters A to E, as letterCode produces them.
    if (!isRunning() || m_currentSlot == 0 || code < 1 || code > 5) {
        return false;
    }
    m_slots[m_currentSlot - 1].Chosen = code;
    return true;
}

bool TestRun::FinishRun()
{
    if (!isRunning()) {
        return false;
    }
    m_rightCount = 0;
    m_wrongCount = 0;
    // Every drawn slot counts as either right or wrong, so the two counts together equal
    // m_drawnCount.
    for (int k = 0; k < m_drawnCount; ++k) {
        if (m_slots[k].Chosen == m_slots[k].Correct) {
            ++m_rightCount;
        } else {
            ++m_wrongCount;
        }
    }
    m_phase = Phase::Finished;
    return true;
}

int TestRun::ScorePercent() const
{
    return roundedQuotient(m_rightCount * 100, m_rightCount + m_wrongCount);
}

int TestRun::ScoreMark() const
{
    // Worked example: 7 right of 8 gives 35/8, quotient 4 with twiceRest 6 below 8, so the mark is
    // 4.
    return roundedQuotient(m_rightCount * 5, m_rightCount + m_wrongCount);
}

QStringList TestRun::splitKeyLines(const QByteArray &bytes)
{
    QStringDecoder decode("windows-1251");
    const QString text = decode(bytes);
    QStringList lines;
    QString line;
    bool started = false; // the line has a character of its own
    bool cut = false; // a Ctrl+Z ended this line's text
    for (const QChar c : text) {
        // CR is dropped, so both CR LF and LF end a line.
        if (c == u'\r') {
            continue;
        }
        if (c == u'\n') {
            lines.append(line);
            line.clear();
            started = false;
            cut = false;
        } else if (cut) {
            continue;
        } else if (c == CtrlZ) {
            // A Ctrl+Z at the start of a line ends the whole text. After a line's own characters,
            // it drops only the rest of that line, so "B\x1Axy\nC" gives "B" and "C".
            if (!started) {
                return lines;
            }
            cut = true;
        } else {
            started = true;
            line.append(c);
        }
    }
    // A last line without LF counts only if it has characters of its own.
    if (started) {
        lines.append(line);
    }
    return lines;
}

AnswerCode TestRun::letterCode(QStringView line)
{
    AnswerCode code = 0;
    // The letter latest in A to E order wins, not the first one on the line, so "DA" gives 4.
    // Lowercase letters are not matched.
    for (AnswerCode c = 1; c <= 5; ++c) {
        if (line.contains(QChar(u'A' + c - 1), Qt::CaseSensitive)) {
            code = c;
        }
    }
    return code;
}
