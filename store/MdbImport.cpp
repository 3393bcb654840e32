/*
 * Imports a Jet course database (urok, jurnal, pas) into a new SQLite course file. importFile
 * checks the file header, then runs the import in a child process with silence, memory and output
 * limits. It reads progress and plain-password reports from lines the child prints with
 * ReportPrefix. The child's childMain calls importInProcess, which reads the Jet tables through
 * mdbtools via JetFile and JetTable. It writes through CourseWriter into a ".part" file inside one
 * transaction and renames that file to the target only after commit. readJournal and writeJournal
 * drive the same reader and writer over the journal alone.
 */
#include "MdbImport.h"

#include "AppError.h"
#include "ChildProcess.h"
#include "CourseDatabase.h"
#include "PasswordHash.h"
#include "Sqlite.h"
#include "SystemReason.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringDecoder>
#include <QtEndian>

#include <mdbtools.h>

#include <array>
#include <atomic>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The row table of a data page keeps two flag bits above each row's offset.
constexpr int RowOffsetMask = 0x1fff;
// Journal rows between two progress reports.
constexpr qint64 ProgressStep = 4096;

// The import child: ended when it has reported no progress for this long, or
// when it outgrows this much memory (a whole journal is never held at once).
constexpr std::chrono::milliseconds ChildSilence { 8000 };
// 2 << 30 bytes, 2 GiB.
constexpr qint64 ChildMemory = qint64(2) << 30;
// 16 << 20 bytes, 16 MiB of child output.
constexpr qint64 ChildOutput = qint64(16) << 20;
// Lines of the child's standard output meant for the parent start with this.
const QByteArray ReportPrefix = "korvent-import";
// What the front checks read of a file: the header up to the version byte.
constexpr qsizetype JetHeaderSize = 0x15;

// Same order as the INSERT's columns after id, so fields[i] binds to position i + 2.
const std::array<QString, 8> LessonFields
    = { u"urok"_s, u"htm"_s, u"jpg"_s, u"avi"_s, u"test"_s, u"mid"_s, u"wav"_s, u"exe"_s };

QString displayPath(const QString &path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

[[noreturn]] void failRead(const QString &mdbPath, const QString &why)
{
    throw AppError(u"Не удаётся импортировать базу данных курса \"%1\": %2"_s.arg(displayPath(mdbPath), why));
}

[[noreturn]] void failDamaged(const QString &mdbPath)
{
    failRead(mdbPath, u"файл повреждён или не является базой данных Jet"_s);
}

// What a column must hold to be imported as a field of ours.
enum class Kind { Any, Text, Integer, Date };

// Any accepts every column type. Integer accepts byte, int and long int, so an autonumber (a long
// int) passes the Integer check on код.
bool fits(Kind kind, int columnType)
{
    switch (kind) {
    case Kind::Any:
        return true;
    case Kind::Text:
        return columnType == MDB_TEXT || columnType == MDB_MEMO;
    case Kind::Integer:
        return columnType == MDB_BYTE || columnType == MDB_INT || columnType == MDB_LONGINT;
    case Kind::Date:
        return columnType == MDB_DATETIME;
    }
    return false;
}

// Column types under the names the course's own program used for them in
// its type mismatch messages, which teachers may have met before.
QString typeName(const MdbColumn *column)
{
    switch (column->col_type) {
    case MDB_BOOL:
        return u"Boolean"_s;
    case MDB_BYTE:
        return u"Byte"_s;
    case MDB_INT:
        return u"Smallint"_s;
    case MDB_LONGINT:
        return column->is_long_auto ? u"AutoInc"_s : u"Integer"_s;
    case MDB_MONEY:
        return u"Currency"_s;
    case MDB_FLOAT:
        return u"Single"_s;
    case MDB_DOUBLE:
        return u"Float"_s;
    case MDB_DATETIME:
        return u"DateTime"_s;
    case MDB_BINARY:
        return u"VarBytes"_s;
    case MDB_TEXT:
        return u"WideString"_s;
    case MDB_OLE:
        return u"Blob"_s;
    case MDB_MEMO:
        return u"WideMemo"_s;
    case MDB_REPID:
        return u"Guid"_s;
    case MDB_NUMERIC:
        return u"BCD"_s;
    default:
        return u"Unknown"_s;
    }
}

// Deleters that let unique_ptr close the handle and free the table definition.
struct CloseMdb {
    void operator()(MdbHandle *mdb) const { mdb_close(mdb); }
};

struct FreeTable {
    void operator()(MdbTableDef *table) const { mdb_free_tabledef(table); }
};

// An open Jet file, read only.
class JetFile {
    Q_DISABLE_COPY_MOVE(JetFile)

public:
    explicit JetFile(const QString &path)
        : m_path(path)
    {
        if (!QFileInfo(path).isFile()) {
            failRead(path, u"файл не найден"_s);
        }
        // The path goes through QFile::encodeName so names in the local file-name encoding reach
        // the library intact.
        m_mdb.reset(mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS));
        if (!m_mdb || !mdb_read_catalog(m_mdb.get(), MDB_TABLE)) {
            failDamaged(path);
        }
        // Journal dates carry no time of day; keep them as ISO dates.
        mdb_set_date_fmt(m_mdb.get(), "%Y-%m-%d");
        mdb_set_shortdate_fmt(m_mdb.get(), "%Y-%m-%d");
        // The library hands texts over in the charset its environment asks
        // for, UTF-8 unless told otherwise.
        const char *charset = mdb_target_charset(m_mdb.get());
        // A decoder is made only when the charset is neither spelling of UTF-8; otherwise decode()
        // uses fromUtf8.
        if (charset && qstricmp(charset, "UTF-8") != 0 && qstricmp(charset, "UTF8") != 0) {
            m_decoder.emplace(charset);
            if (!m_decoder->isValid()) {
                failRead(path, u"неизвестная кодировка текста %1"_s.arg(QString::fromLatin1(charset)));
            }
        }
    }

    const QString &path() const { return m_path; }
    MdbHandle *handle() const { return m_mdb.get(); }

    // Jet compares object names without regard to letter case.
    MdbCatalogEntry *table(const QString &name) const
    {
        // Only user tables are searched; no match throws, so callers never get a null entry.
        for (guint i = 0; i < m_mdb->num_catalog; ++i) {
            auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(m_mdb->catalog, i));
            if (entry->object_type == MDB_TABLE && mdb_is_user_table(entry)
                && QString::fromUtf8(entry->object_name).compare(name, Qt::CaseInsensitive) == 0) {
                return entry;
            }
        }
        failRead(m_path, u"Table '%1' not found"_s.arg(name));
    }

    QString decode(const char *text, int length) const
    {
        QString result = m_decoder ? m_decoder->decode(QByteArrayView(text, length)) : QString::fromUtf8(text, length);
        // An empty text must stay apart from null all the way to the database.
        if (result.isNull()) {
            result = u""_s;
        }
        return result;
    }

private:
    QString m_path;
    std::unique_ptr<MdbHandle, CloseMdb> m_mdb;
    mutable std::optional<QStringDecoder> m_decoder;
};

// One table of a Jet file, read row by row through bound columns.
class JetTable {
    Q_DISABLE_COPY_MOVE(JetTable)

public:
    // No column is bound yet: buffers stay empty until bind(). Null flags start at 1, and m_fields
    // holds at least MDB_MAX_COLS entries for mdb_crack_row to fill.
    JetTable(const JetFile &file, const QString &name)
        : m_file(file)
        , m_name(name)
    {
        m_table.reset(mdb_read_table(file.table(name)));
        if (!m_table || !mdb_read_columns(m_table.get())) {
            failDamaged(file.path());
        }
        const guint columns = m_table->num_cols;
        m_buffers.resize(columns);
        m_lengths.assign(columns, 0);
        m_null.assign(columns, 1);
        m_fields.resize(std::max<guint>(columns, MDB_MAX_COLS));
        mdb_rewind_table(m_table.get());
    }

    // Binds the named column and gives its index; throws when the table lacks
    // it or it holds another kind of value than `kind`.
    int bind(const QString &name, Kind kind = Kind::Any, const QString &expected = {})
    {
        // The first column whose name matches without regard to case is taken; expected is only
        // used in the mismatch message.
        for (guint i = 0; i < m_table->num_cols; ++i) {
            const auto *column = static_cast<const MdbColumn *>(g_ptr_array_index(m_table->columns, i));
            if (QString::fromUtf8(column->name).compare(name, Qt::CaseInsensitive) != 0) {
                continue;
            }
            if (!fits(kind, column->col_type)) {
                failRead(m_file.path(),
                    u"Type mismatch for field '%1', expecting: %2 actual: %3"_s.arg(name, expected, typeName(column)));
            }
            bindIndex(static_cast<int>(i));
            return static_cast<int>(i);
        }
        failRead(m_file.path(), u"Field '%1' not found"_s.arg(name));
    }

    // The table's autonumber column, bound, or -1 when it has none.
    int bindAutonumber()
    {
        // The first column flagged as autonumber is taken.
        for (guint i = 0; i < m_table->num_cols; ++i) {
            const auto *column = static_cast<const MdbColumn *>(g_ptr_array_index(m_table->columns, i));
            if (column->is_long_auto) {
                bindIndex(static_cast<int>(i));
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    qint64 rowCount() const { return m_table->num_rows; }

    // m_read goes back to 0 so the row-count check in next() holds for each pass.
    void rewind()
    {
        mdb_rewind_table(m_table.get());
        m_read = 0;
    }

    bool next()
    {
        if (!mdb_fetch_row(m_table.get())) {
            // The library ends the scan quietly at a page it cannot read;
            // the table's own row count shows whether rows went missing.
            if (m_read < rowCount()) {
                failRead(m_file.path(),
                    u"таблица '%1' повреждена: прочитано строк %2 из %3"_s.arg(m_name).arg(m_read).arg(rowCount()));
            }
            return false;
        }
        ++m_read;
        // A bound column reads the same empty text for null and for the
        // empty text: the row's own null flags tell them apart.
        MdbHandle *mdb = m_file.handle();
        int start = 0;
        size_t size = 0;
        // The row just fetched is cur_row - 1; a cur_row below 1 or a row the library cannot
        // locate counts as damage.
        if (m_table->cur_row < 1 || mdb_find_row(mdb, static_cast<int>(m_table->cur_row) - 1, &start, &size) != 0) {
            failDamaged(m_file.path());
        }
        const int fields = mdb_crack_row(m_table.get(), start & RowOffsetMask, size, m_fields.data());
        if (fields < 0) {
            failDamaged(m_file.path());
        }
        // Flags go to the columns the row names; a column number outside the table is skipped.
        for (int i = 0; i < fields; ++i) {
            const auto column = static_cast<size_t>(m_fields[i].colnum);
            if (column < m_null.size()) {
                m_null[column] = m_fields[i].is_null;
            }
        }
        return true;
    }

    QVariant text(int column) const
    {
        if (m_null[column]) {
            return {};
        }
        return m_file.decode(m_buffers[column].get(), m_lengths[column]);
    }

    // Bound columns arrive as text, so numbers are parsed; text that is not a number means damage.
    QVariant integer(int column) const
    {
        if (m_null[column]) {
            return {};
        }
        bool ok = false;
        const qint64 value = QByteArrayView(m_buffers[column].get(), m_lengths[column]).toLongLong(&ok);
        if (!ok) {
            failDamaged(m_file.path());
        }
        return value;
    }

private:
    // Binding twice is a no-op. The buffer has the library's bind_size, and mdb_bind_column counts
    // columns from 1, hence column + 1.
    void bindIndex(int column)
    {
        if (m_buffers[column]) {
            return;
        }
        m_buffers[column] = std::make_unique<char[]>(m_file.handle()->bind_size);
        if (!mdb_bind_column(m_table.get(), column + 1, m_buffers[column].get(), &m_lengths[column])) {
            failDamaged(m_file.path());
        }
    }

    const JetFile &m_file;
    QString m_name;
    std::unique_ptr<MdbTableDef, FreeTable> m_table;
    std::vector<std::unique_ptr<char[]>> m_buffers;
    std::vector<int> m_lengths;
    std::vector<unsigned char> m_null;
    std::vector<MdbField> m_fields;
    qint64 m_read = 0;
};

// Table jurnal of a Jet file, its six fields checked as the course's program
// declared them.
class JournalReader {
public:
    // All six columns are bound, with their types checked, when the reader is built, so a wrong
    // journal fails before any row is read.
    explicit JournalReader(JetTable &table)
        : m_table(table)
        , m_code(table.bind(u"код"_s, Kind::Integer, u"AutoInc"_s))
        , m_urok(table.bind(u"urok"_s, Kind::Text, u"WideString"_s))
        , m_data(table.bind(u"data"_s, Kind::Date, u"DateTime"_s))
        , m_ocenka(table.bind(u"ocenka"_s, Kind::Integer, u"Integer"_s))
        , m_fio(table.bind(u"fio"_s, Kind::Text, u"WideString"_s))
        , m_gruppa(table.bind(u"gruppa"_s, Kind::Text, u"WideString"_s))
    { }

    // A null field comes back as an invalid QVariant.
    bool next(MdbImport::JournalRow &row)
    {
        if (!m_table.next()) {
            return false;
        }
        row.code = m_table.integer(m_code);
        row.urok = m_table.text(m_urok);
        row.data = m_table.text(m_data);
        row.ocenka = m_table.integer(m_ocenka);
        row.fio = m_table.text(m_fio);
        row.gruppa = m_table.text(m_gruppa);
        return true;
    }

private:
    JetTable &m_table;
    int m_code, m_urok, m_data, m_ocenka, m_fio, m_gruppa;
};

// A new course database being filled inside one transaction.
class CourseWriter {
    Q_DISABLE_COPY_MOVE(CourseWriter)

public:
    // The counter gives every writer its own Qt connection name, so writers can coexist.
    explicit CourseWriter(const QString &path)
        : m_path(path)
        , m_connection(u"korvent-import-%1"_s.arg(++s_connections))
    {
        m_db = QSqlDatabase::addDatabase(u"QSQLITE"_s, m_connection);
        m_db.setDatabaseName(path);
        if (!m_db.open()) {
            fail(SystemReason::explain(m_db.lastError().text()));
        }
        QSqlQuery pragma(m_db);
        // No rollback journal: a file that is not finished is deleted whole.
        if (!pragma.exec(u"PRAGMA journal_mode=OFF"_s)) {
            fail(SystemReason::explain(pragma.lastError().text()));
        }
        // The schema is created before the transaction starts. The statements are prepared inside
        // guarded, so SQLite errors become write errors naming this file.
        CourseDatabase::createSchema(m_db);
        guarded([&] {
            sqlite3 *db = Sqlite::handle(m_db);
            m_transaction.emplace(db);
            m_lesson.emplace(db,
                u"INSERT INTO urok (id, urok, htm, jpg, avi, test, mid, wav, exe) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"_s);
            m_journal.emplace(
                db, u"INSERT INTO jurnal (\"код\", urok, data, ocenka, fio, gruppa) VALUES (?, ?, ?, ?, ?, ?)"_s);
            m_password.emplace(db, u"INSERT INTO pas (pas) VALUES (?)"_s);
        });
    }

    // Statements go before the transaction, and the transaction before the close; the connection
    // is removed only after m_db drops its handle.
    ~CourseWriter()
    {
        m_lesson.reset();
        m_journal.reset();
        m_password.reset();
        m_transaction.reset();
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connection);
    }

    // Position 1 is id, positions 2 to 9 are the eight lesson fields in LessonFields order.
    void addLesson(const QVariant &id, const std::array<QVariant, 8> &fields)
    {
        guarded([&] {
            m_lesson->bind(1, id);
            for (size_t i = 0; i < fields.size(); ++i) {
                m_lesson->bind(static_cast<int>(i) + 2, fields[i]);
            }
            m_lesson->run();
        });
    }

    void addJournal(const MdbImport::JournalRow &row)
    {
        guarded([&] {
            m_journal->bind(1, row.code);
            m_journal->bind(2, row.urok);
            m_journal->bind(3, row.data);
            m_journal->bind(4, row.ocenka);
            m_journal->bind(5, row.fio);
            m_journal->bind(6, row.gruppa);
            m_journal->run();
        });
    }

    void addPassword(const QVariant &hash)
    {
        guarded([&] {
            m_password->bind(1, hash);
            m_password->run();
        });
    }

    void commit()
    {
        guarded([&] { m_transaction->commit(); });
    }

private:
    [[noreturn]] void fail(const QString &reason) const
    {
        throw AppError(u"Не удаётся записать базу данных курса \"%1\": %2"_s.arg(displayPath(m_path), reason));
    }

    // The database's complaint, told as a failure to write this file.
    template <typename Work> void guarded(Work &&work) const
    {
        try {
            work();
        } catch (const AppError &e) {
            fail(e.message());
        }
    }

    static inline std::atomic<int> s_connections = 0;

    QString m_path;
    QString m_connection;
    QSqlDatabase m_db;
    std::optional<Sqlite::Transaction> m_transaction;
    std::optional<Sqlite::Statement> m_lesson;
    std::optional<Sqlite::Statement> m_journal;
    std::optional<Sqlite::Statement> m_password;
};

struct Lesson {
    QVariant id;
    std::array<QVariant, 8> fields;
};

} // namespace

namespace MdbImport {

// Refuses an existing target. It opens and binds all three tables before writing, holds the topics
// in memory and streams the journal, and commits before the rename.
Outcome importInProcess(const QString &mdbPath, const QString &targetPath, const Progress &progress)
{
    if (QFileInfo::exists(targetPath)) {
        throw AppError(u"База данных курса \"%1\" уже есть: импорт не заменяет её"_s.arg(displayPath(targetPath)));
    }

    // Everything that can be wrong with the file shows before anything is written.
    const JetFile file(mdbPath);
    JetTable lessonTable(file, u"urok"_s);
    JetTable journalTable(file, u"jurnal"_s);
    JetTable passwordTable(file, u"pas"_s);
    std::array<int, 8> lessonColumns {};
    for (size_t i = 0; i < LessonFields.size(); ++i) {
        lessonColumns[i] = lessonTable.bind(LessonFields[i]);
    }
    const int lessonKey = lessonTable.bindAutonumber();
    JournalReader journal(journalTable);
    const int passwordColumn = passwordTable.bind(u"pas"_s);

    // Topics keep the file's order. Their keys come along only while they rise
    // in that order, since our table returns its rows in key order.
    std::vector<Lesson> lessons;
    // Keys are kept only if every one is non-null and strictly rising. Ids 1, 3, 7 are kept; with
    // 1, 5, 4 all are dropped and the new table numbers the rows.
    bool keysRise = lessonKey >= 0;
    while (lessonTable.next()) {
        Lesson lesson;
        if (lessonKey >= 0) {
            lesson.id = lessonTable.integer(lessonKey);
            keysRise = keysRise && !lesson.id.isNull()
                && (lessons.empty() || lessons.back().id.toLongLong() < lesson.id.toLongLong());
        }
        for (size_t i = 0; i < lessonColumns.size(); ++i) {
            lesson.fields[i] = lessonTable.text(lessonColumns[i]);
        }
        lessons.push_back(std::move(lesson));
    }
    // The program only ever reads the first password row.
    QVariant passwordHash;
    Outcome outcome;
    // Only the first row is read. A null password leaves the hash null. An empty one is hashed,
    // but it is not reported as plain, nor is a text that is already a hash.
    const bool hasPassword = passwordTable.next();
    if (hasPassword) {
        const QVariant password = passwordTable.text(passwordColumn);
        if (!password.isNull()) {
            passwordHash = PasswordHash::hash(password.toString());
            outcome.plainPassword = !password.toString().isEmpty() && !PasswordHash::isHash(password.toString());
        }
    }

    const QString partPath = targetPath + u".part"_s;
    // Left over by an import that was killed.
    QFile::remove(partPath);
    try {
        CourseWriter writer(partPath);
        for (const Lesson &lesson : lessons) {
            writer.addLesson(keysRise ? lesson.id : QVariant(), lesson.fields);
        }
        // total is the table's own row count. Progress goes out at 0, then every 4096 rows, then
        // once at the end as done of max(done, total): 10000 rows report 0, 4096, 8192, then 10000
        // of 10000.
        const qint64 total = journalTable.rowCount();
        qint64 done = 0;
        if (progress) {
            progress(done, total);
        }
        JournalRow row;
        while (journal.next(row)) {
            writer.addJournal(row);
            if (++done % ProgressStep == 0 && progress) {
                progress(done, total);
            }
        }
        if (progress) {
            progress(done, std::max(done, total));
        }
        if (hasPassword) {
            writer.addPassword(passwordHash);
        }
        writer.commit();
    } catch (...) {
        QFile::remove(partPath);
        throw;
    }
    // QFile::rename does not overwrite, so a target that appeared meanwhile fails the rename and
    // the .part file goes.
    if (!QFile::rename(partPath, targetPath)) {
        QFile::remove(partPath);
        throw AppError(u"Не удаётся записать базу данных курса \"%1\""_s.arg(displayPath(targetPath)));
    }
    return outcome;
}

// The same existence check and a header check run in the parent, so a missing or foreign file
// fails without starting a child.
Outcome importFile(const QString &mdbPath, const QString &targetPath, const Progress &progress)
{
    if (QFileInfo::exists(targetPath)) {
        throw AppError(u"База данных курса \"%1\" уже есть: импорт не заменяет её"_s.arg(displayPath(targetPath)));
    }
    {
        QFile file(mdbPath);
        if (!file.open(QIODevice::ReadOnly)) {
            failRead(mdbPath, u"файл не найден"_s);
        }
        checkFront(file.read(JetHeaderSize), file.size(), mdbPath);
    }

    ChildProcess::Limits limits;
    limits.silence = ChildSilence;
    limits.memory = ChildMemory;
    limits.maxOutput = ChildOutput;
    Outcome outcome;
    std::exception_ptr abandoned;
    // Report lines read as prefix, kind, then numbers, e.g. "korvent-import progress 4096 10000".
    // A progress callback that throws stores the exception and returns false to stop reading.
    const ChildProcess::Result result
        = ChildProcess::run({ QString::fromLatin1(MdbImport::ChildCommand), QFileInfo(mdbPath).absoluteFilePath(),
                                QFileInfo(targetPath).absoluteFilePath() },
            limits, ReportPrefix, [&](const QByteArray &line) {
                const QList<QByteArray> words = line.split(' ');
                if (words.value(1) == "plain-password") {
                    outcome.plainPassword = true;
                } else if (words.value(1) == "progress" && progress) {
                    try {
                        progress(words.value(2).toLongLong(), words.value(3).toLongLong());
                    } catch (...) {
                        abandoned = std::current_exception();
                        return false;
                    }
                }
                return true;
            });
    // Whatever a child that did not finish left behind goes.
    auto clean = [&] {
        QFile::remove(targetPath + u".part"_s);
        if (result.status != ChildProcess::Result::Status::Finished || result.exitCode != 0) {
            QFile::remove(targetPath);
        }
    };
    // The target is removed here even after a clean exit, because clean() alone keeps a finished
    // target.
    if (abandoned) {
        clean();
        QFile::remove(targetPath);
        std::rethrow_exception(abandoned);
    }
    if (result.status != ChildProcess::Result::Status::Finished) {
        clean();
        qWarning("import of %s ended: %s", qPrintable(mdbPath), qPrintable(result.errorTail));
        failDamaged(mdbPath);
    }
    // The child has written its AppError message to stdout, and it is shown as is.
    if (result.exitCode == ChildProcess::ReportedFailure) {
        clean();
        throw AppError(QString::fromUtf8(result.output).trimmed());
    }
    // Exit 0 with no target file is treated as an interrupted import too.
    if (result.exitCode != 0 || !QFileInfo(targetPath).isFile()) {
        clean();
        failRead(mdbPath, result.errorTail.isEmpty() ? u"импорт прерван"_s : result.errorTail);
    }
    return outcome;
}

// Unbuffered, so every report line reaches the parent as it is written. Exit 1 if stdout cannot be
// opened; ReportedFailure with the message on an AppError.
int childMain(const QString &mdbPath, const QString &targetPath)
{
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return 1;
    }
    try {
        const Outcome outcome = importInProcess(mdbPath, targetPath, [&](qint64 done, qint64 total) {
            out.write(ReportPrefix + " progress " + QByteArray::number(done) + ' ' + QByteArray::number(total) + '\n');
        });
        if (outcome.plainPassword) {
            out.write(ReportPrefix + " plain-password\n");
        }
    } catch (const AppError &e) {
        out.write(e.message().toUtf8());
        return ChildProcess::ReportedFailure;
    }
    return 0;
}

// Requires at least 0x15 bytes, the first 32-bit little-endian word equal to 0x100, and one of the
// two 16-byte signatures at offset 4.
void checkFront(const QByteArray &head, qint64 fileSize, const QString &mdbPath)
{
    // "Standard Jet DB" (Jet 3 and 4) or "Standard ACE DB", then the version.
    if (head.size() < JetHeaderSize || qFromLittleEndian<quint32>(head.constData()) != 0x100
        || (head.mid(4, 16) != QByteArrayView("Standard Jet DB\0", 16)
            && head.mid(4, 16) != QByteArrayView("Standard ACE DB\0", 16))) {
        failDamaged(mdbPath);
    }
    const int version = static_cast<unsigned char>(head.at(0x14));
    // Version 0 means 2048-byte pages, later versions 4096. The file must hold at least two whole
    // pages: version 1 at 8192 bytes passes, at 6000 bytes it fails.
    const qint64 pageSize = version == 0 ? 2048 : 4096;
    if (version > 5 || fileSize < 2 * pageSize || fileSize % pageSize != 0) {
        failDamaged(mdbPath);
    }
}

// Reads the journal passes times over, rewinding before each; the count covers every pass, so 3
// passes over 100 rows give 300.
qint64 readJournal(const QString &mdbPath, int passes, const std::function<void(const JournalRow &)> &sink)
{
    const JetFile file(mdbPath);
    JetTable table(file, u"jurnal"_s);
    JournalReader journal(table);
    qint64 count = 0;
    JournalRow row;
    for (int pass = 0; pass < passes; ++pass) {
        table.rewind();
        while (journal.next(row)) {
            sink(row);
            ++count;
        }
    }
    return count;
}

// One row object is reused, so any field that fill leaves unset keeps the previous row's value.
void writeJournal(const QString &targetPath, qint64 rowCount, const std::function<void(qint64, JournalRow &)> &fill)
{
    CourseWriter writer(targetPath);
    JournalRow row;
    for (qint64 i = 0; i < rowCount; ++i) {
        fill(i, row);
        writer.addJournal(row);
    }
    writer.commit();
}

} // namespace MdbImport
