#pragma once

#include <QString>

class Table;

// The editing password, kept in field pas of the password table's current
// row as a salted slow hash (see PasswordHash), never as the text itself.
//
// A check is exact and case-sensitive; the empty text is a password like any
// other, and a row without a value (or no row) refuses every text. A value
// that is a plain text, as in a database set up by hand or brought over from
// an older course, is compared as it stands and replaced by its hash at the
// first successful check.
class PasswordStore {
public:
    explicit PasswordStore(Table &pas)
        : m_pas(pas)
    { }

    // Throws AppError when the row cannot be read or an upgrade cannot be
    // written; the row is then left as it was.
    bool check(const QString &typed);

    // Stores the hash of the new password (beginning the row when the table
    // has none). Throws AppError when it cannot be written; the row is then
    // left as it was.
    void change(const QString &password);

private:
    void store(const QString &password);

    Table &m_pas;
};
