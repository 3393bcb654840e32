/*
 * Asks before removing journal rows and removes them through Table. question() builds the Russian
 * prompt, making the noun agree with the count. withoutPoints narrows the table to rows with no
 * points, counts them, asks, and removes them; a refusal or an exception puts back the snapshot
 * taken by ViewState. allInView counts and removes whatever the table shows now.
 */
#include "JournalPurge.h"

#include "JournalFilter.h"
#include "Table.h"

using namespace Qt::StringLiterals;

namespace {

// A snapshot of the table's filter text, filtered flag and current row, taken before the view is
// changed.
struct ViewState {
    QString filter;
    bool filtered = false;
    int currentRow = -1;

    static ViewState of(const Table &table) { return { table.filter(), table.filtered(), table.currentRow() }; }

    void restore(Table &table) const
    {
        // Filtering is switched off before the text is put back, so the saved text becomes active
        // only when the saved flag is applied again.
        table.setFiltered(false);
        table.setFilter(filter);
        table.setFiltered(filtered);
        if (currentRow >= 0) {
            table.moveTo(currentRow);
        }
    }
};

} // namespace

namespace JournalPurge {

QString question(qsizetype count, bool withoutPoints)
{
    // Examples: 21 gives "запись", 11 and 0 give "записей", 3 and 24 give "записи", and 13 gives
    // "записей".
    const qsizetype lastTwo = count % 100;
    const qsizetype last = count % 10;
    QString noun;
    if (last == 1 && lastTwo != 11) {
        noun = u"запись"_s;
    } else if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14)) {
        noun = u"записи"_s;
    } else {
        noun = u"записей"_s;
    }
    return withoutPoints ? u"Удалить %1 %2 без оценок?"_s.arg(count).arg(noun)
                         : u"Удалить %1 %2?"_s.arg(count).arg(noun);
}

qsizetype withoutPoints(Table &jurnal, bool filterOn, const Confirm &confirm)
{
    const ViewState before = ViewState::of(jurnal);
    qsizetype removed = 0;
    try {
        jurnal.setFilterClauses(JournalFilter::purgeClauses(filterOn, jurnal.filterClauses()));
        jurnal.setFiltered(true);
        // Writes a pending change before anything is counted.
        jurnal.first();
        const qsizetype count = jurnal.rowCount();
        // When nothing matches, no question is asked and the purge goes straight on.
        if (count > 0 && !confirm(question(count, true))) {
            before.restore(jurnal);
            return 0;
        }
        removed = jurnal.removeAllInView();
    } catch (...) {
        try {
            before.restore(jurnal);
        } catch (...) {
            // The first failure is the one to report.
        }
        throw;
    }
    // On success the purge condition stays as the filter text while filtering goes off, so the
    // rows that remain are shown.
    jurnal.setFiltered(false);
    return removed;
}

qsizetype allInView(Table &jurnal, const Confirm &confirm)
{
    // first() below moves the cursor, so the row is remembered here and put back if the user
    // declines.
    const int rowBefore = jurnal.currentRow();
    jurnal.first();
    const qsizetype count = jurnal.rowCount();
    if (count == 0) {
        return 0;
    }
    if (!confirm(question(count, false))) {
        if (rowBefore >= 0) {
            jurnal.moveTo(rowBefore);
        }
        return 0;
    }
    return jurnal.removeAllInView();
}

} // namespace JournalPurge
