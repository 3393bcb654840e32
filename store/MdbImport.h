#pragma once

#include <QString>
#include <QVariant>

#include <functional>

// Brings a course made on Windows into Korvent: reads tables urok, jurnal and
// pas of its Jet 4.0 database (db1.mdb, through the mdbtools library) and
// writes them into a new course database of our own.
namespace MdbImport {

// Called now and then while the journal is copied: rows done, rows in all.
// It may throw to abandon the import, which then leaves nothing behind.
using Progress = std::function<void(qint64 done, qint64 total)>;

struct Outcome {
    // The file's password row held the password as typed: the Jet file still
    // gives it away to anyone who can read it.
    bool plainPassword = false;
};

// Imports the three tables of the Jet file mdbPath into a new course database
// at targetPath, which must not exist yet. The Jet library has no bound of its
// own (a damaged catalogue makes it loop and eat memory), so the import runs
// in a child process (see childMain) that is ended when it stops making
// progress or outgrows its memory; the file is then reported as damaged. The database is written to
// targetPath + ".part" and renamed at the end, so a failed or abandoned
// import leaves no file at either name; mdbPath is only read.
//  - urok: every row in the order the file returns them, with the eight text
//    fields; the autonumber key is kept while the keys rise in that order;
//  - jurnal: every row with its key (gaps kept), the date as YYYY-MM-DD, the
//    points, the topic, the name and the group;
//  - pas: the first row, its password stored hashed (PasswordHash).
// Null and the empty text stay apart in every field. Throws AppError naming
// the file and what is missing ("Table 'jurnal' not found",
// "Field 'fio' not found", "Type mismatch for field 'ocenka', expecting:
// Integer actual: WideString") or why it cannot be read.
Outcome importFile(const QString &mdbPath, const QString &targetPath, const Progress &progress = {});

// The same import done in this process.
Outcome importInProcess(const QString &mdbPath, const QString &targetPath, const Progress &progress = {});

// The child's side: "Korvent --import-course MDB TARGET" imports in this
// process, reporting progress and the outcome on standard output.
inline constexpr char ChildCommand[] = "--import-course";
int childMain(const QString &mdbPath, const QString &targetPath);

// The first checks of a Jet file, before the library reads it: the file is
// long enough, its header names a Jet 3 or 4 database and the page count is
// whole. Throws AppError naming the file.
void checkFront(const QByteArray &head, qint64 fileSize, const QString &mdbPath);

// The journal copy in its two halves, for timing each on its own; importFile
// moves every journal row through exactly these two paths.
struct JournalRow {
    // A null QVariant stands for NULL; texts are QStrings, the date an
    // ISO date text, key and points qint64.
    QVariant code, urok, data, ocenka, fio, gruppa;
};

// Reads table jurnal of the Jet file `passes` times over, handing every row to
// sink; returns the number of rows handed over.
qint64 readJournal(const QString &mdbPath, int passes, const std::function<void(const JournalRow &)> &sink);

// Creates a course database at targetPath and writes rowCount journal rows into
// it in one transaction; fill(i, row) gives row i.
void writeJournal(const QString &targetPath, qint64 rowCount, const std::function<void(qint64, JournalRow &)> &fill);

} // namespace MdbImport
