// Web archives: parsing, and the page rewritten as the page view gets it.
#include "AppError.h"
#include "MhtArchive.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    try {
        const MhtArchive archive
            = MhtArchive::parse(QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)));
        for (int i = 0; i < archive.parts().size(); ++i) {
            archive.linkedText(i, [](int part) { return QString::number(part); });
        }
    } catch (const AppError &) { }
    return 0;
}
