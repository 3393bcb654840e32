#pragma once

#include "AnswerRecord.h"
#include "JournalDatabase.h"
#include "ResultColumns.h"

#include <QDate>
#include <QSqlDatabase>
#include <QStringList>

// A small class over three topics. Иванов's last test (by date, then by
// order of writing) is the 70 of 5 March, though a 40 of February was
// written after it; Петров's 0 % result has answers, so it is a test and not
// a visit; Кузнецов is in another group; nobody opened "Конденсаторы".
inline const QString ResultsFixtureTopics
    = QStringLiteral("INSERT INTO urok (urok) VALUES ('Закон Ома'), ('Мощность'), ('Конденсаторы')");
inline const QString ResultsFixtureRows
    = QStringLiteral("INSERT INTO jurnal (urok, data, ocenka, fio, gruppa) VALUES "
                     "('Закон Ома', '2026-03-01', 0, 'Иванов', 'ЭМ-11')," // 1
                     "('Закон Ома', '2026-03-05', 92, 'Иванов', 'ЭМ-11')," // 2
                     "('Закон Ома', '2026-03-05', 70, 'Иванов', 'ЭМ-11')," // 3
                     "('Мощность', '2026-03-05', 0, 'Иванов', 'ЭМ-11')," // 4
                     "('Закон Ома', '2026-03-02', 0, 'Петров', 'ЭМ-11')," // 5
                     "('Закон Ома', '2026-03-02', 0, 'Петров', 'ЭМ-11')," // 6: a 0 % test
                     "('Мощность', '2026-03-03', 0, 'Сидорова', 'ЭМ-11')," // 7
                     "('Мощность', '2026-03-04', 50, 'Кузнецов', 'ЭМ-12')," // 8
                     "('Закон Ома', '2026-02-20', 40, 'Иванов', 'ЭМ-11')" // 9
    );

// Answers of row 6 (every slot wrong), so that it counts as a test.
inline void addZeroResultAnswers(QSqlDatabase &db)
{
    QList<AnswerRecord::Answer> answers;
    for (int slot = 1; slot <= 40; ++slot) {
        answers.append({ slot, slot, 1, 2 });
    }
    AnswerRecord::write(db, 6, QStringLiteral("tests\\om\\"), answers);
}

// A row as "value | value | ...": texts as they are, dates ISO, reals with
// one decimal, null as "-".
inline QString dumpRow(const ResultRow &row)
{
    QStringList cells;
    for (const QVariant &v : row) {
        if (!v.isValid() || v.isNull()) {
            cells << QStringLiteral("-");
        } else if (v.typeId() == QMetaType::QDate) {
            cells << v.toDate().toString(Qt::ISODate);
        } else if (v.typeId() == QMetaType::Double) {
            cells << QString::number(v.toDouble(), 'f', 1);
        } else {
            cells << v.toString();
        }
    }
    return cells.join(QStringLiteral(" | "));
}
