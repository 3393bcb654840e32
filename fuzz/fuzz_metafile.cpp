// The checks a metafile passes before a converter sees it.
#include "AppError.h"
#include "Metafile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    try {
        Metafile::checkFront(
            QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)), QStringLiteral("f.wmf"));
    } catch (const AppError &) { }
    return 0;
}
