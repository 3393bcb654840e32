#pragma once

#include <QString>
#include <QVariant>

#include <array>
#include <climits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Rows of one table kept column by column. Texts are interned per column
// (id 0 is null), so the repetitive columns of a journal cost four bytes a row
// and compare as integers when filtering; dates are Julian days.
//
// A reader fills a row with beginRow() and then exactly one append call per
// column, in column order; it need not know how the columns are stored.
class ColumnStore {
public:
    enum class Kind { Integer, Real, Text, Date };
    static constexpr qint32 NullDay = INT32_MIN;

    struct ColumnInfo {
        QString name;
        Kind kind = Kind::Text;
        // The column is the row's own key, given by the database.
        bool rowKey = false;
    };

    struct Column {
        ColumnInfo info;
        std::vector<qint64> ints;
        std::vector<double> reals;
        std::vector<quint32> ids;
        std::vector<qint32> days;
        std::vector<bool> nulls;
        std::vector<QString> strings { QString() };

        // The id of a text, 0 when no row holds it.
        quint32 find(QStringView text) const;
        quint32 intern(QStringView text);
        quint32 internUtf8(std::string_view bytes);

    private:
        friend class ColumnStore;
        struct ViewHash {
            using is_transparent = void;
            size_t operator()(QStringView s) const noexcept { return qHash(s); }
            size_t operator()(std::string_view s) const noexcept { return qHashBits(s.data(), s.size()); }
        };
        struct ViewEqual {
            using is_transparent = void;
            bool operator()(QStringView a, QStringView b) const noexcept { return a == b; }
            bool operator()(std::string_view a, std::string_view b) const noexcept { return a == b; }
        };
        std::unordered_map<QString, quint32, ViewHash, ViewEqual> m_index;
        // The same texts keyed by their UTF-8 bytes as the database gives
        // them, so that reading repeats converts nothing.
        std::unordered_map<std::string, quint32, ViewHash, ViewEqual> m_byteIndex;
        // Texts met lately, found without the full hash: a slot is picked by
        // a cheap sum of the bytes and checked against the index's own key.
        // A copy starts empty, as its keys would be the other column's.
        struct Recent {
            struct Slot {
                const std::string *bytes = nullptr;
                quint32 id = 0;
            };
            static constexpr size_t Size = 1024;
            std::array<Slot, Size> slots {};

            Recent() = default;
            Recent(const Recent &) { }
            Recent(Recent &&other) noexcept
                : slots(other.slots)
            {
                other.clear();
            }
            Recent &operator=(const Recent &other)
            {
                if (this != &other) {
                    clear();
                }
                return *this;
            }
            Recent &operator=(Recent &&other) noexcept
            {
                if (this != &other) {
                    slots = other.slots;
                    other.clear();
                }
                return *this;
            }
            void clear() { slots.fill({}); }
        };
        Recent m_recent;
    };

    void setColumns(const std::vector<ColumnInfo> &infos);
    std::vector<ColumnInfo> infos() const;
    const std::vector<Column> &columns() const { return m_columns; }
    const Column &column(size_t index) const { return m_columns[index]; }
    size_t columnCount() const { return m_columns.size(); }
    // Case-insensitive; -1 when absent.
    int indexOf(QStringView name) const;

    size_t size() const { return m_keys.size(); }
    qint64 key(size_t row) const { return m_keys[row]; }
    bool isAlive(size_t row) const { return m_alive[row]; }
    void kill(size_t row) { m_alive[row] = false; }

    void clearRows();
    void reserve(size_t rows);

    void beginRow(qint64 key);
    void appendNull(size_t column);
    void appendInteger(size_t column, qint64 value);
    void appendReal(size_t column, double value);
    void appendText(size_t column, std::string_view utf8);
    // An ISO date ("2026-12-15"); a time of day after it is ignored, anything
    // unreadable is null.
    void appendIsoDate(size_t column, std::string_view text);
    void appendDay(size_t column, qint32 julianDay);

    // Null is an invalid QVariant; otherwise qint64, double, QString or QDate.
    QVariant value(size_t row, size_t column) const;
    // Stores a value already of the column's kind.
    void setValue(size_t row, size_t column, const QVariant &value);

private:
    std::vector<Column> m_columns;
    std::vector<qint64> m_keys;
    std::vector<bool> m_alive;
    // Journals repeat the same day over many rows.
    char m_lastDate[10] = {};
    qint32 m_lastDay = NullDay;
};
