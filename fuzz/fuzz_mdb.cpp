// The checks a Jet database passes before the library reads it.
#include "AppError.h"
#include "MdbImport.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    try {
        MdbImport::checkFront(bytes.left(64), bytes.size(), QStringLiteral("db1.mdb"));
    } catch (const AppError &) { }
    return 0;
}
