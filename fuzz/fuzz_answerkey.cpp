// The answer key of a test folder: its lines and the letter of each.
#include "TestRun.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QStringList lines
        = TestRun::splitKeyLines(QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)));
    for (const QString &line : lines) {
        const AnswerCode code = TestRun::letterCode(line);
        if (code > 5) {
            __builtin_trap();
        }
    }
    return 0;
}
