#pragma once

// Allocations Qt makes and never frees, which the leak checker of a sanitized
// build would report against the test. Only for leaks reproduced outside
// Korvent; everything else stays checked.
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
using QtOwnLeaks = __lsan::ScopedDisabler;
#else
struct QtOwnLeaks {
    QtOwnLeaks() { } // user-provided, like the sanitizer's: a scope guard, not unused
    ~QtOwnLeaks() { }
    QtOwnLeaks(const QtOwnLeaks &) = delete;
    QtOwnLeaks &operator=(const QtOwnLeaks &) = delete;
};
#endif
