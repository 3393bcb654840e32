// The topic tree file, read and written back.
#include "AppError.h"
#include "TreeFile.h"

#include <cstddef>
#include <cstdint>

// Encoding runs even when decoding threw, on whatever nodes holds afterwards, so a partly filled
// tree is written back as well.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    TreeNodes nodes;
    try {
        TreeFile::decode(QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)), nodes);
    } catch (const AppError &) { }
    try {
        TreeFile::encode(nodes);
    } catch (const AppError &) { }
    return 0;
}
