/*
 * Hashes and checks passwords in libsodium's crypto_pwhash string format, starting the library
 * once before either call and reporting any failure as AppError.
 */
#include "PasswordHash.h"

#include "AppError.h"

#include <sodium.h>

using namespace Qt::StringLiterals;

namespace {

void ensureSodium()
{
    // A function-local static, so sodium_init runs once per process; a failed start is remembered,
    // and every later call throws again.
    static const bool ready = sodium_init() >= 0;
    if (!ready) {
        throw AppError(u"Не удалось инициализировать библиотеку шифрования"_s);
    }
}

} // namespace

namespace PasswordHash {

QString hash(const QString &password)
{
    ensureSodium();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
            crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0) {
        throw AppError(u"Недостаточно памяти для вычисления хеша пароля"_s);
    }
    // The hash string is ASCII text that carries its own parameters and salt, so Latin-1 keeps it
    // byte for byte, and verify reads it back the same way.
    return QString::fromLatin1(out);
}

bool isHash(const QString &stored)
{
    return stored.startsWith(QLatin1StringView(crypto_pwhash_STRPREFIX));
}

bool verify(const QString &stored, const QString &password)
{
    ensureSodium();
    if (!isHash(stored)) {
        return false;
    }
    const QByteArray hashText = stored.toLatin1();
    const QByteArray utf8 = password.toUtf8();
    return crypto_pwhash_str_verify(
               hashText.constData(), utf8.constData(), static_cast<unsigned long long>(utf8.size()))
        == 0;
}

} // namespace PasswordHash
