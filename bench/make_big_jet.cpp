// Makes a Jet course with a big journal out of a small one, for timing the
// whole import (Korvent --import-mdb) on a journal of a classroom's years.
//
// mdbtools only reads Jet files, so the journal is grown at the page level:
// the data pages of table jurnal are appended again and again with every
// row's autonumber key moved past the keys before (gaps kept), the table's
// usage map is rewritten as a map of bitmap pages that names the copies too,
// and the table's row count is set to the new total. Everything else of the
// file, topics and password included, stays as it was.
//
// Usage: make_big_jet SOURCE.mdb TARGET.mdb [rows]   (rows: 200000)

#include <QCoreApplication>
#include <QFile>
#include <QtEndian>

#include <mdbtools.h>

#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int PageSize = 4096; // Jet 4
constexpr int RowCountOffset = 12; // data page: rows on the page, then their offsets
constexpr int NumRowsOffset = 16; // table definition: rows in the table
constexpr int UsageMapOffset = 55; // table definition: row of the usage map
constexpr int BitmapPageCoverage = (PageSize - 4) * 8;

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "make_big_jet: %s\n", what);
    std::exit(1);
}

quint32 get32(const QByteArray &page, int at)
{
    return qFromLittleEndian<quint32>(page.constData() + at);
}

void put32(QByteArray &page, int at, quint32 value)
{
    qToLittleEndian(value, page.data() + at);
}

quint16 get16(const QByteArray &page, int at)
{
    return qFromLittleEndian<quint16>(page.constData() + at);
}

struct Journal {
    quint32 tablePage = 0;
    int keyOffset = 0; // of the key within a row, after the column count
    quint32 rows = 0;
};

Journal describe(const QString &path)
{
    MdbHandle *mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
    if (!mdb || !mdb_read_catalog(mdb, MDB_TABLE)) {
        fail("not a Jet file");
    }
    if (mdb->fmt->pg_size != PageSize) {
        fail("not a Jet 4 file");
    }
    MdbCatalogEntry *entry = mdb_get_catalogentry_by_name(mdb, "jurnal");
    MdbTableDef *table = entry ? mdb_read_table(entry) : nullptr;
    if (!table || !mdb_read_columns(table)) {
        fail("no table jurnal");
    }
    Journal journal { quint32(entry->table_pg), -1, table->num_rows };
    for (unsigned i = 0; i < table->num_cols; ++i) {
        auto *column = static_cast<MdbColumn *>(g_ptr_array_index(table->columns, i));
        if (column->is_long_auto && column->is_fixed) {
            journal.keyOffset = column->fixed_offset;
        }
    }
    mdb_free_tabledef(table);
    mdb_close(mdb);
    if (journal.keyOffset < 0) {
        fail("table jurnal has no autonumber key");
    }
    return journal;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: make_big_jet SOURCE.mdb TARGET.mdb [rows]\n");
        return 2;
    }
    const qint64 wanted = args.size() > 3 ? args.at(3).toLongLong() : 200'000;
    const Journal journal = describe(args.at(1));

    QFile source(args.at(1));
    if (!source.open(QIODevice::ReadOnly)) {
        fail("cannot read the source");
    }
    QByteArray file = source.readAll();
    const qint64 pageCount = file.size() / PageSize;
    auto page = [&](qint64 n) { return file.mid(n * PageSize, PageSize); };

    // The journal's pages, and the largest key on them.
    std::vector<QByteArray> pages;
    std::vector<quint32> original;
    quint32 maxKey = 0;
    for (qint64 n = 1; n < pageCount; ++n) {
        const QByteArray p = page(n);
        if (p.at(0) != 0x01 || get32(p, 4) != journal.tablePage) {
            continue;
        }
        for (int row = 0; row < get16(p, RowCountOffset); ++row) {
            const quint16 start = get16(p, RowCountOffset + 2 + row * 2);
            if (start & 0x4000) {
                continue; // deleted
            }
            if (start & 0x8000) {
                fail("the journal has overflow rows; take a course without them");
            }
            maxKey = std::max(maxKey, get32(p, (start & 0x1fff) + 2 + journal.keyOffset));
        }
        pages.push_back(p);
        original.push_back(quint32(n));
    }
    if (pages.empty() || journal.rows == 0) {
        fail("the journal is empty");
    }

    // Copies with keys moved on by a round step each time.
    const quint32 step = (maxKey / 1000 + 1) * 1000;
    const qint64 copies = (wanted + journal.rows - 1) / journal.rows - 1;
    std::vector<quint32> journalPages = original;
    for (qint64 c = 1; c <= copies; ++c) {
        for (QByteArray p : pages) {
            for (int row = 0; row < get16(p, RowCountOffset); ++row) {
                const quint16 start = get16(p, RowCountOffset + 2 + row * 2);
                if (start & 0x4000) {
                    continue;
                }
                const int at = (start & 0x1fff) + 2 + journal.keyOffset;
                put32(p, at, get32(p, at) + quint32(c) * step);
            }
            journalPages.push_back(quint32(file.size() / PageSize));
            file.append(p);
        }
    }

    // The usage map: a list of bitmap pages, each naming the pages it covers.
    QByteArray tdef = page(journal.tablePage);
    const quint32 mapRow = get32(tdef, UsageMapOffset);
    const qint64 mapPage = mapRow >> 8;
    QByteArray mapHolder = page(mapPage);
    const int mapIndex = int(mapRow & 0xff);
    const int mapStart = get16(mapHolder, RowCountOffset + 2 + mapIndex * 2) & 0x1fff;
    const int mapEnd = mapIndex == 0 ? PageSize : get16(mapHolder, RowCountOffset + mapIndex * 2) & 0x1fff;
    const qint64 lastPage = file.size() / PageSize + (file.size() / PageSize) / BitmapPageCoverage + 1;
    const int bitmaps = int(lastPage / BitmapPageCoverage + 1);
    if (1 + 4 * bitmaps > mapEnd - mapStart) {
        fail("the usage map row is too short for so many pages");
    }
    std::vector<QByteArray> bitmapPages(bitmaps, QByteArray(PageSize, '\0'));
    for (QByteArray &b : bitmapPages) {
        b[0] = 0x05;
        b[1] = 0x01;
    }
    for (quint32 n : journalPages) {
        QByteArray &b = bitmapPages[n / BitmapPageCoverage];
        const quint32 bit = n % BitmapPageCoverage;
        b[4 + bit / 8] = char(b[4 + bit / 8] | (1 << (bit % 8)));
    }
    QByteArray map(mapEnd - mapStart, '\0');
    map[0] = 0x01;
    for (int i = 0; i < bitmaps; ++i) {
        put32(map, 1 + 4 * i, quint32(file.size() / PageSize));
        file.append(bitmapPages[i]);
    }
    mapHolder.replace(mapStart, map.size(), map);
    file.replace(mapPage * PageSize, PageSize, mapHolder);

    const quint32 rows = journal.rows * quint32(copies + 1);
    tdef = page(journal.tablePage);
    put32(tdef, NumRowsOffset, rows);
    file.replace(qint64(journal.tablePage) * PageSize, PageSize, tdef);

    QFile target(args.at(2));
    if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate) || target.write(file) != file.size()) {
        fail("cannot write the target");
    }
    std::printf("%s: %u journal rows on %zu pages, %lld MB\n", qPrintable(args.at(2)), rows, journalPages.size(),
        static_cast<long long>(file.size() >> 20));
    return 0;
}
