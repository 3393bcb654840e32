/*
 * Implements TableWriter's two formats behind TableWriter::create, which picks one by the path's
 * extension. CsvWriter formats each field by its column's kind into a byte buffer, writes the
 * buffer to a QSaveFile in blocks and commits it at finish. XlsxWriter streams cells through
 * libxlsxwriter into a hidden temporary workbook beside the target, starts a new sheet whenever
 * one fills, and renames the workbook over the target at finish. Every failure in either writer is
 * thrown as AppError, with a message built by cannotWrite from the path and a reason.
 */
#include "TableExport.h"

#include "AppError.h"
#include "SystemReason.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QTemporaryFile>

#include <xlsxwriter.h>

using namespace Qt::StringLiterals;
using Kind = ResultColumn::Kind;

namespace {

// Builds the message for every write failure below, with the path shown in the platform's own
// separators.
QString cannotWrite(const QString &path, const QString &reason)
{
    return u"Не удаётся записать файл \"%1\": %2"_s.arg(QDir::toNativeSeparators(path), reason);
}

// Rows are formatted into m_buffer and written in blocks. QSaveFile writes to a temporary file and
// replaces the target only on commit, so a writer destroyed before finish leaves any old file as
// it was.
class CsvWriter final : public TableWriter {
public:
    CsvWriter(const QString &path, const QList<ResultColumn> &columns)
        : m_file(path)
        , m_columns(columns)
        , m_locale(QLocale::Russian, QLocale::Russia)
    {
        if (!m_file.open(QIODevice::WriteOnly)) {
            throw AppError(cannotWrite(path, SystemReason::of(m_file)));
        }
        // The byte order mark is put into the buffer before the header row, so it lands once, at
        // the very start of the file.
        m_buffer.append("\xEF\xBB\xBF");
        ResultRow header;
        for (const ResultColumn &c : columns) {
            header << c.title;
        }
        // Titles are formatted as text whatever their column's kind, so a title such as "=Total"
        // gets the same formula guard as a name.
        writeFields(header, true);
    }

    void writeRow(const ResultRow &row) override
    {
        writeFields(row, false);
        // The buffer is flushed once it passes 1 << 16 = 65,536 bytes, so memory stays at about
        // one block plus one row however many rows come.
        if (m_buffer.size() > 1 << 16) {
            flush();
        }
    }

    void finish() override
    {
        // Bytes still buffered go out before commit, and only commit puts the finished file in
        // place of the target.
        flush();
        if (!m_file.commit()) {
            throw AppError(cannotWrite(m_file.fileName(), SystemReason::of(m_file)));
        }
    }

private:
    void writeFields(const ResultRow &row, bool header)
    {
        // Fields are joined with ';' and each row ends in CRLF; field i of a data row is formatted
        // by the kind of column i.
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (i > 0) {
                m_buffer.append(';');
            }
            m_buffer.append(field(row[i], header ? Kind::Text : m_columns.value(i).kind).toUtf8());
        }
        m_buffer.append("\r\n");
    }

    QString field(const QVariant &v, Kind kind) const
    {
        // Invalid and null values both give an empty field: a row of 1, null, 5 is written as
        // 1;;5.
        if (!v.isValid() || v.isNull()) {
            return {};
        }
        switch (kind) {
        case Kind::Integer:
            return QString::number(v.toLongLong());
        case Kind::Real:
            // One decimal with the Russian locale's comma, e.g. 4.5 becomes "4,5"; because ';'
            // separates the fields, that comma never splits one.
            return m_locale.toString(v.toDouble(), 'f', 1);
        case Kind::Date:
            return v.toDate().toString(u"dd.MM.yyyy"_s);
        case Kind::Text:
            break;
        }
        QString text = v.toString();
        // A name typed as "=..." must stay a name: spreadsheets run such a
        // field as a formula.
        if (!text.isEmpty() && QStringView(u"=+-@\t\r").contains(text.front())) {
            // Example: "=1+1" is written as "'=1+1"; a leading minus gets the quote too, so a text
            // "-5" stays text.
            text.prepend(u'\'');
        }
        // Quoting comes after the guard and doubles any inner quote: a"b;c becomes "a""b;c".
        if (text.contains(u';') || text.contains(u'"') || text.contains(u'\n') || text.contains(u'\r')) {
            text.replace(u'"', u"\"\""_s);
            text = u'"' + text + u'"';
        }
        return text;
    }

    void flush()
    {
        // A short write throws before the buffer is cleared; without a commit the target is left
        // as it was.
        if (m_file.write(m_buffer) != m_buffer.size()) {
            throw AppError(cannotWrite(m_file.fileName(), SystemReason::of(m_file)));
        }
        m_buffer.clear();
    }

    QSaveFile m_file;
    QList<ResultColumn> m_columns;
    // Fixed to Russian whatever the system's locale, so the file reads the same on every machine.
    QLocale m_locale;
    QByteArray m_buffer;
};

// libxlsxwriter in constant-memory mode: each row goes to a temporary file as
// soon as the next one begins. The workbook is written beside the target
// and renamed over it when complete.
class XlsxWriter final : public TableWriter {
public:
    // m_sheetName keeps at most 28 characters; addSheet appends " 2", " 3" and so on to it for
    // later sheets.
    XlsxWriter(const QString &path, const QString &sheetName, const QList<ResultColumn> &columns)
        : m_path(path)
        , m_sheetName(sheetName.left(28))
        , m_columns(columns)
    {
        // Created in the target's folder, so finish only has to rename it; opening the file
        // reserves a unique name.
        QTemporaryFile temp(QFileInfo(path).absolutePath() + u"/.korvent-XXXXXX.xlsx"_s);
        if (!temp.open()) {
            throw AppError(cannotWrite(path, SystemReason::of(temp)));
        }
        m_tempPath = temp.fileName();
        temp.close();
        // Auto-removal is switched off so that the QTemporaryFile destroyed at the end of the
        // constructor leaves the reserved file for libxlsxwriter. From here on the writer itself
        // removes the file on each failure path.
        temp.setAutoRemove(false);
        const QByteArray tempDir = QFile::encodeName(QDir::tempPath());
        lxw_workbook_options options {};
        // In constant-memory mode rows must come in increasing order; writeRow keeps to that,
        // since m_row only grows within a sheet.
        options.constant_memory = LXW_TRUE;
        options.tmpdir = const_cast<char *>(tempDir.constData());
        // ZIP64 lets the workbook grow past the 4 GiB limit of plain ZIP.
        options.use_zip64 = LXW_TRUE;
        const QByteArray name = QFile::encodeName(m_tempPath);
        m_book = workbook_new_opt(name.constData(), &options);
        if (!m_book) {
            QFile::remove(m_tempPath);
            throw AppError(cannotWrite(path, u"нет памяти"_s));
        }
        // The three formats are created once and shared by every sheet and cell.
        m_header = workbook_add_format(m_book);
        format_set_bold(m_header);
        format_set_text_wrap(m_header);
        m_date = workbook_add_format(m_book);
        format_set_num_format(m_date, "dd.mm.yyyy");
        m_real = workbook_add_format(m_book);
        format_set_num_format(m_real, "0.0");
        // The destructor does not run for a throwing constructor, so the workbook is closed and
        // the temporary file removed here before the error goes on.
        try {
            addSheet();
        } catch (...) {
            workbook_close(m_book);
            QFile::remove(m_tempPath);
            throw;
        }
    }

    ~XlsxWriter() override
    {
        if (m_book) {
            // Dropped before finish: write nothing where the user looks.
            workbook_close(m_book);
            QFile::remove(m_tempPath);
        }
    }

    void writeRow(const ResultRow &row) override
    {
        // Rows run from 0 to LXW_ROW_MAX − 1, so reaching LXW_ROW_MAX means the sheet is full;
        // addSheet puts the header in the new sheet's row 0 and data goes on at row 1.
        if (m_row >= LXW_ROW_MAX) {
            addSheet(); // a sheet holds 1,048,576 rows; the rest go on
        }
        // Cells past the last column are dropped and null cells are left blank, so a short row
        // simply ends early.
        for (qsizetype i = 0; i < row.size() && i < m_columns.size(); ++i) {
            const QVariant &v = row[i];
            if (!v.isValid() || v.isNull()) {
                continue;
            }
            const auto col = lxw_col_t(i);
            lxw_error error = LXW_NO_ERROR;
            switch (m_columns[i].kind) {
            case Kind::Integer:
                // Integers are written as numbers with no number format.
                error = worksheet_write_number(m_sheet, m_row, col, double(v.toLongLong()), nullptr);
                break;
            case Kind::Real:
                error = worksheet_write_number(m_sheet, m_row, col, v.toDouble(), m_real);
                break;
            case Kind::Date: {
                const QDate d = v.toDate();
                // The date at midnight; m_date shows it as dd.mm.yyyy.
                lxw_datetime when { d.year(), d.month(), d.day(), 0, 0, 0.0 };
                error = worksheet_write_datetime(m_sheet, m_row, col, &when, m_date);
                break;
            }
            case Kind::Text: {
                const QByteArray text = v.toString().toUtf8();
                // Written as text, never as a formula.
                error = worksheet_write_string(m_sheet, m_row, col, text.constData(), nullptr);
                break;
            }
            }
            // Any error throws at once; the destructor then closes the workbook and removes the
            // temporary file.
            check(error);
        }
        ++m_row;
    }

    void finish() override
    {
        const lxw_error error = workbook_close(m_book);
        // Cleared before the result is checked, so the destructor never closes the workbook a
        // second time, whichever way finish ends.
        m_book = nullptr;
        if (error != LXW_NO_ERROR) {
            QFile::remove(m_tempPath);
            throw AppError(cannotWrite(m_path, QString::fromUtf8(lxw_strerror(error))));
        }
        // QFile::rename will not replace an existing file, so the target is removed first.
        QFile::remove(m_path);
        if (!QFile::rename(m_tempPath, m_path)) {
            QFile::remove(m_tempPath);
            throw AppError(cannotWrite(m_path, u"не удаётся заменить файл"_s));
        }
    }

private:
    void addSheet()
    {
        ++m_sheets;
        // m_sheets counts from 1: the first sheet has the bare name and the third gets " 3"
        // appended.
        const QByteArray name = (m_sheets == 1 ? m_sheetName : m_sheetName + u' ' + QString::number(m_sheets)).toUtf8();
        m_sheet = workbook_add_worksheet(m_book, name.constData());
        if (!m_sheet) {
            throw AppError(cannotWrite(m_path, u"не удаётся добавить лист"_s));
        }
        for (qsizetype i = 0; i < m_columns.size(); ++i) {
            const ResultColumn &c = m_columns[i];
            // Each column gets its width and a bold, wrapped title in row 0; freezing one row
            // keeps the titles in view while the sheet scrolls.
            check(worksheet_set_column(m_sheet, lxw_col_t(i), lxw_col_t(i), c.width, nullptr));
            const QByteArray title = c.title.toUtf8();
            check(worksheet_write_string(m_sheet, 0, lxw_col_t(i), title.constData(), m_header));
        }
        worksheet_freeze_panes(m_sheet, 1, 0);
        m_row = 1;
    }

    void check(lxw_error error) const
    {
        if (error != LXW_NO_ERROR) {
            throw AppError(cannotWrite(m_path, QString::fromUtf8(lxw_strerror(error))));
        }
    }

    QString m_path;
    QString m_tempPath;
    QString m_sheetName;
    QList<ResultColumn> m_columns;
    lxw_workbook *m_book = nullptr;
    lxw_worksheet *m_sheet = nullptr;
    lxw_format *m_header = nullptr;
    lxw_format *m_date = nullptr;
    lxw_format *m_real = nullptr;
    lxw_row_t m_row = 0;
    int m_sheets = 0;
};

} // namespace

bool TableExport::isSupported(const QString &path)
{
    // Only the last extension counts, case ignored: "Marks.CSV" is accepted and "marks.csv.bak" is
    // not.
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == u"csv"_s || suffix == u"xlsx"_s;
}

std::unique_ptr<TableWriter> TableWriter::create(
    const QString &path, const QString &sheetName, const QList<ResultColumn> &columns)
{
    // Same extension rule as isSupported. The writers' constructors already open or create files,
    // so a failure there throws out of create.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"csv"_s) {
        return std::make_unique<CsvWriter>(path, columns);
    }
    if (suffix == u"xlsx"_s) {
        return std::make_unique<XlsxWriter>(path, sheetName, columns);
    }
    throw AppError(u"Файл \"%1\": выгрузка возможна в формате CSV или XLSX"_s.arg(QDir::toNativeSeparators(path)));
}
