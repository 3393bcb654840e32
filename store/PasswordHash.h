#pragma once

#include <QString>

// Passwords are stored as salted Argon2id hashes (libsodium's password
// hashing), never as the text itself.
namespace PasswordHash {

QString hash(const QString &password);
// True when the stored value looks like one of our hashes.
bool isHash(const QString &stored);
// Exact, case-sensitive check of a typed text against a stored hash.
bool verify(const QString &stored, const QString &password);

} // namespace PasswordHash
