// Linked into the tests of sanitized builds only. Libraries that plugins load
// and later unload leave their leaks without a name: the leak checker runs at
// exit, when the library's code is gone. Keeping every library loaded to the
// end lets each report name the library it came from, so the suppressions can
// name libraries rather than hide unnamed frames.
#include <dlfcn.h>

extern "C" int dlclose(void *)
{
    return 0;
}
