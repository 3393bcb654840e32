#pragma once

#include <QString>

#include <functional>

class Table;

// The journal tab's two purges. Each first asks, naming how many rows will
// go, and then removes them in one transaction: every row of the view, or
// none when anything fails. Declining leaves the table as it was, its filter
// text, filtered flag and current row included.
namespace JournalPurge {

// Answers the question with yes or no.
using Confirm = std::function<bool(const QString &question)>;

// "Удалить 5 записей?", with the noun agreeing with the number.
QString question(qsizetype count, bool withoutPoints);

// The rows with points 0, among the rows meeting the table's present filter
// text when filterOn (the tab's check box) is set, else in the whole journal.
// Afterwards the table holds the purge condition as its filter text with
// filtering off, so that every remaining row is in view. Returns how many
// rows went.
qsizetype withoutPoints(Table &jurnal, bool filterOn, const Confirm &confirm);

// Every row in view; the filter text and flag stay as they are.
qsizetype allInView(Table &jurnal, const Confirm &confirm);

} // namespace JournalPurge
