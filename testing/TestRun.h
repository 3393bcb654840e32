#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <functional>
#include <optional>
#include <random>

// 0 no answer, 1 to 5 for the letters A to E.
using AnswerCode = quint8;

inline constexpr int KeyCapacity = 1000;
inline constexpr int SlotCount = 40;

// One question position of a run.
struct TestSlot {
    quint16 Question = 0; // a key may hold up to KeyCapacity questions, more than a byte counts
    AnswerCode Correct = 0;
    AnswerCode Chosen = 0;

    bool operator==(const TestSlot &) const = default;
};

// The answer codes of otwet.txt; entry i (from 1) belongs to line i and to page i.
using AnswerKey = std::array<AnswerCode, KeyCapacity>;

// The multiple-choice test: the answer key of a test folder, the slots drawn
// from it, the student's answers, the counts and the scores.
//
// A run exists only between a start that succeeded and its finish. Outside a
// run nothing is answered or counted, so no state of one run can reach the
// grade of another: a start clears every slot, a run scores only the slots it
// drew, and a finished run gives one result, which is recorded at most once.
class TestRun {
public:
    // Turns a course-relative path as stored in the database ("\" separated)
    // into the path of a real file.
    using PathResolver = std::function<QString(const QString &storedPath)>;

    enum class Phase { Idle, Running, Finished };

    struct SlotPage {
        QString pagePath;
        AnswerCode chosen = 0;
    };

    explicit TestRun(PathResolver resolver);
    TestRun(const TestRun &) = delete;
    TestRun &operator=(const TestRun &) = delete;

    // Begins a start: reseeds the draw from the clock and forgets everything
    // of the previous run, its key, slots, answers, counts and result.
    void ClearRun();
    // Completes the start from the topic's test path (a file inside the test
    // folder). Throws AppError, leaving no run, when the key cannot be read or
    // is not a proper key. The topic is the one the result will be recorded for.
    void LoadRun(const QString &testPath, const QVariant &topic = {});
    // Makes slot k current; nothing outside a run or beyond the drawn slots.
    std::optional<SlotPage> SelectSlot(int k);
    // Records the answer for the slot selected in this run; false when nothing was recorded.
    bool SetAnswer(AnswerCode code);
    // Counts the drawn slots and ends the run; false (and nothing changes) outside a run.
    bool FinishRun();

    int RightCount() const { return m_rightCount; }
    int WrongCount() const { return m_wrongCount; }
    // Rounded to nearest, an exact half to the even neighbour; 0 while nothing is counted.
    int ScorePercent() const;
    int ScoreMark() const;

    Phase phase() const { return m_phase; }
    bool isRunning() const { return m_phase == Phase::Running; }
    // A finished run whose result has not been recorded yet.
    bool hasUnrecordedResult() const { return m_phase == Phase::Finished && !m_resultRecorded; }
    void markResultRecorded() { m_resultRecorded = true; }

    // The topic given to the start of the current or finished run.
    const QVariant &runTopic() const { return m_topic; }
    // The test folder relative to the course directory, "\" separated, with its trailing separator.
    const QString &testFolder() const { return m_testFolder; }
    int keyLines() const { return m_keyLines; }
    // The slots this run draws: min(keyLines, SlotCount); slots beyond are empty and unused.
    int drawnCount() const { return m_drawnCount; }
    int currentSlot() const { return m_currentSlot; }
    const TestSlot &slot(int k) const { return m_slots.at(k - 1); }
    AnswerCode keyEntry(int line) const { return m_key.at(line - 1); }

    static constexpr auto KeyFileName = "otwet.txt";

    // The lines of a key file: Windows-1251 text, a line ends at LF (a CR
    // anywhere is dropped), a final line end adds no line, Ctrl+Z first in a
    // line ends the file and inside a line ends that line's text.
    static QStringList splitKeyLines(const QByteArray &bytes);
    // The latest of the Latin capitals "A" to "E" present in the line, 0 for none.
    static AnswerCode letterCode(QStringView line);

private:
    void resetRun();

    PathResolver m_resolve;
    std::mt19937 m_random;
    Phase m_phase = Phase::Idle;
    bool m_resultRecorded = false;
    QVariant m_topic;
    QString m_testFolder;
    AnswerKey m_key {};
    int m_keyLines = 0;
    int m_drawnCount = 0;
    std::array<TestSlot, SlotCount> m_slots {};
    int m_currentSlot = 0;
    int m_rightCount = 0;
    int m_wrongCount = 0;
};
