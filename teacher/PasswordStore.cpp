/*
 * Checks and changes the editing password in one table field, always storing a hash, and upgrades
 * a matching plain-text value to its hash.
 */
#include "PasswordStore.h"

#include "PasswordHash.h"
#include "Table.h"

using namespace Qt::StringLiterals;

namespace {
const QString Field = u"pas"_s;
}

bool PasswordStore::check(const QString &typed)
{
    const QVariant stored = m_pas.value(Field);
    // No row or a null value refuses every typed text, the empty one included.
    if (!stored.isValid() || stored.isNull()) {
        return false;
    }
    const QString text = stored.toString();
    if (PasswordHash::isHash(text)) {
        return PasswordHash::verify(text, typed);
    }
    if (text != typed) {
        return false;
    }
    // After a plain-text match the value is rewritten as its hash, so later checks take the hash
    // branch.
    store(typed);
    return true;
}

void PasswordStore::change(const QString &password)
{
    store(password);
}

void PasswordStore::store(const QString &password)
{
    const QString hashed = PasswordHash::hash(password);
    m_pas.edit();
    try {
        m_pas.setValue(Field, hashed);
        m_pas.post();
    } catch (...) {
        // A row left pending would answer later checks with the unwritten value.
        m_pas.cancel();
        throw;
    }
}
